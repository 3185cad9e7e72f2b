/*
 * Projects a distance with a compliance chosen anew in each pass by the sign of the stretch.
 * `SetStiffness` stores the raw components for `GetStiffness` and derives the two compliances,
 * while `initConstraint` records only the unscaled distance. Both regimes share `lambda_`, which
 * has to be reset before the first pass of a step.
 */
#pragma once

#include "Ruvo/solver/Constraints/CompliantScalarConstraint.h"
#include "Ruvo/solver/Constraints/EdgeMath.h"

namespace Quorvel::Ruvo::PBD {

/// A spring whose three stiffness components are its stiffness in tension, its stiffness in compression, and its rest
/// length as a multiple of the distance at which it was created.
class CompliantDistanceConstraintExtended : public Constraint<ConstraintType_XPBD_DistanceX, 0> {
    using Self = CompliantDistanceConstraintExtended;

public:
    void SetStiffness(const Vector3r& stiffness, unsigned /*passCount*/) {
        tensionStiffness_ = stiffness[0];
        compressionStiffness_ = stiffness[1];
        lengthFactor_ = stiffness[2];
        tensionCompliance_ = GetCompliance(stiffness[0]);
        compressionCompliance_ = GetCompliance(stiffness[1]);
    }

    Vector3r GetStiffness() const { return {tensionStiffness_, compressionStiffness_, lengthFactor_}; }
    void resetConstraint() { lambda_ = 0; }
    Real GetForce() const { return lambda_; }

    bool initConstraint(const Bodies& bodies) {
        initialLength_ = bodies.Offset(particles[0], particles[1]).length();
        return true;
    }

    static void solvePositionConstraints(Packet<Self> packet) {
        ProjectDistance(packet, [&](Lanes length, Lanes weight) {
            // The factor is applied here, so a new one takes effect without another
            // `initConstraint`. With an initial length of 2 and a factor of 1.5, a length of 2.5
            // gives a stretch of -0.5 and picks the compression compliance.
            const Lanes stretch = length - packet.Get(&Self::initialLength_) * packet.Get(&Self::lengthFactor_);
            const Lanes compliance =
                stretch > 0 ? packet.Get(&Self::tensionCompliance_) : packet.Get(&Self::compressionCompliance_);
            return StepCompliantMultipliers(packet, &Self::lambda_, compliance, stretch, weight);
        });
    }

private:
    Real tensionStiffness_ = 0;
    Real compressionStiffness_ = 0;
    Real lengthFactor_ = 0;
    Real tensionCompliance_ = 0;
    Real compressionCompliance_ = 0;
    Real lambda_ = 0;
    Real initialLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
