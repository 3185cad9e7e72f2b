#pragma once

#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Experimental: stretch-shear between two elastons, against the frame that is their relative rotation. Unlike the
/// segment's own frame, the relative rotation does not turn with the pair, so a pair that spins is not at rest with
/// respect to the constraint.
class ElastonStretchShearConstraint2 : public VectorConstraint<ConstraintType_PBD_ElastonStretchShear2, 2> {
public:
    bool initConstraint(const Bodies& bodies) {
        restLength_ = GetSegmentRestLength(bodies, particles[0], particles[1]);
        return TakeElastonOrientations(bodies);
    }

    bool solvePositionConstraint(Bodies& bodies) const {
        const auto [a, b] = particles;
        const auto [o0, o1] = orientations;
        const Quaternionr q0 = bodies.q(o0), q1 = bodies.q(o1);
        const Quaternionr frame = q0.Conjugate() * q1;
        const Vector3r correction =
            GetStretchShearCorrection(bodies, a, b, frame, bodies.wq(o0) + bodies.wq(o1), restLength_);
        bodies.Push(a, 1, correction);
        bodies.Push(b, -1, correction);

        // The frame is the second orientation seen from the first, so the two turn against each other. It keeps the
        // sign that the orientations give it: the other sign names the same frame, but would turn them the wrong way.
        const Quaternionr gradient = correction * TimesConjugateZ(frame);
        const Real scale = 2 * restLength_ / QuaternionInertiaRatio;
        bodies.Turn(o0, scale, q1 * gradient.Conjugate());
        bodies.Turn(o1, scale, q0 * gradient);
        return true;
    }

private:
    Real restLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
