#pragma once

#include "Ruvo/solver/Constraints/CompliantScalarConstraint.h"
#include "Ruvo/solver/Constraints/EdgeMath.h"

namespace Quorvel::Ruvo::PBD {

/// A spring on the cosine of the angle at the middle one of three particles.
class CompliantBendingConstraint : public CompliantScalarConstraint<ConstraintType_XPBD_Bending> {
    using Self = CompliantBendingConstraint;

public:
    void SetStiffness(const Vector3r& stiffness, unsigned /*passCount*/) {
        SetScaledStiffness(stiffness[0], ComplianceScale);
    }

    bool initConstraint(const Bodies& bodies) {
        restCosine_ = GetRestCosine(bodies, particles);
        return !std::isnan(restCosine_);
    }

    static void solvePositionConstraints(Packet<Self> packet) {
        const Corners corners(packet);
        const Lanes error = corners.GetCosine() - packet.Get(&Self::restCosine_);
        // The compliance is in fixed units, so that this bends alike at one size only: the floor is fixed too.
        corners.Project(packet, Real{1},
                        [&](Lanes weight) { return StepMultipliers(packet, -error, weight + Epsilon); });
    }

private:
    static constexpr Real ComplianceScale = 0.01f;

    Real restCosine_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
