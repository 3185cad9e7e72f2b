/*
 * Pulls or pushes two particles towards their initial distance, through the accumulated multiplier
 * of the scalar base.
 */
#pragma once

#include "Ruvo/solver/Constraints/CompliantScalarConstraint.h"
#include "Ruvo/solver/Constraints/EdgeMath.h"

namespace Quorvel::Ruvo::PBD {

/// A spring between two particles. Its force is negative while it pushes them apart.
class CompliantDistanceConstraint : public CompliantScalarConstraint<ConstraintType_XPBD_Distance> {
    using Self = CompliantDistanceConstraint;

public:
    // With scale 1 the compliance is just 1 / stiffness, so a stiffness of 4 gives 0.25.
    void SetStiffness(const Vector3r& stiffness, unsigned /*passCount*/) { SetScaledStiffness(stiffness[0], 1); }

    bool initConstraint(const Bodies& bodies) {
        restLength_ = bodies.Offset(particles[0], particles[1]).length();
        return true;
    }

    static void solvePositionConstraints(Packet<Self> packet) {
        // `ProjectDistance` has already marked lanes without inverse mass as skipped when it calls
        // this.
        ProjectDistance(packet, [&](Lanes length, Lanes weight) {
            return StepMultipliers(packet, length - packet.Get(&Self::restLength_), weight);
        });
    }

private:
    Real restLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
