#pragma once

#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Experimental: stretch-shear between two elastons, against the frame that is their relative rotation.
class ElastonStretchShearConstraint2 : public VectorConstraint<ConstraintType_PBD_ElastonStretchShear2, 2> {
public:
    bool initConstraint(const Bodies& bodies) {
        restLength_ = GetSegmentRestLength(bodies, particles[0], particles[1]);
        return TakeElastonOrientations(bodies);
    }

    bool solvePositionConstraint(Bodies& bodies) const {
        const auto [a, b] = particles;
        const auto [o0, o1] = orientations;
        const Quaternionr frame = DarbouxVector(bodies.q(o0), bodies.q(o1));
        const Vector3r correction =
            GetStretchShearCorrection(bodies, a, b, frame, bodies.wq(o0) + bodies.wq(o1), restLength_);
        bodies.Push(a, 1, correction);
        bodies.Push(b, -1, correction);

        // Both elastons turn the same way.
        const Quaternionr gradient = correction * TimesConjugateZ(frame);
        bodies.Turn(o0, 2 * restLength_, gradient);
        bodies.Turn(o1, 2 * restLength_, gradient);
        return true;
    }

private:
    Real restLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
