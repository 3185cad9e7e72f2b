/*
 * Projects a distance without any multiplier kept between passes, scaling each correction by the
 * base's `multiplier_`.
 */
#pragma once

#include "Ruvo/solver/Constraints/EdgeMath.h"
#include "Ruvo/solver/Constraints/ScalarConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Keeps two particles at their distance.
class DistanceConstraint : public ScalarConstraint<ConstraintType_PBD_Distance> {
    using Self = DistanceConstraint;

public:
    bool initConstraint(const Bodies& bodies) {
        restLength_ = bodies.Offset(particles[0], particles[1]).length();
        return true;
    }

    static void solvePositionConstraints(Packet<Self> packet) {
        ProjectDistance(packet, [&](Lanes length, Lanes weight) {
            // Where the weight is 0 this still divides by it; the result has no effect because
            // `ProjectDistance` skipped those lanes beforehand.
            return packet.Get(&Self::multiplier_) * (length - packet.Get(&Self::restLength_)) / weight;
        });
    }

private:
    Real restLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
