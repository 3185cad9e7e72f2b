#pragma once

#include "Ruvo/solver/Constraints/EdgeMath.h"
#include "Ruvo/solver/Constraints/ScalarConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Keeps the angle at the middle one of three particles. It projects the square of the cosine's error.
class BendingConstraint : public ScalarConstraint<ConstraintType_PBD_Bending> {
    using Self = BendingConstraint;

public:
    bool initConstraint(const Bodies& bodies) {
        restCosine_ = GetRestCosine(bodies, particles);
        return !std::isnan(restCosine_);
    }

    static void solvePositionConstraints(Packet<Self> packet) {
        const Corners corners(packet);
        const Lanes error = corners.GetCosine() - packet.Get(&Self::restCosine_);
        corners.Project(packet, 2 * error, [&](Lanes weight) {
            return -packet.Get(&Self::multiplier_) * (error * error) / (weight + corners.GetWeightFloor());
        });
    }

private:
    Real restCosine_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
