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
        const Quaternionr q0 = bodies.q(o0), q1 = bodies.q(o1);
        const Quaternionr frame = q0.Conjugate() * q1;
        const Vector3r correction = GetStretchShearCorrection(
            bodies, a, b, frame, (bodies.wq(o0) + bodies.wq(o1)) / QuaternionInertiaRatio, restLength_);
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
    /// A change of a unit quaternion turns it by twice as much, so as a quaternion an orientation weighs four times its
    /// inertia. Weighed so, the correction costs the least motion there is, and the constraint never makes the pair
    /// faster: unlike the segment's own frame, the relative rotation does not turn with the pair, so a pair that
    /// spins is not at rest with respect to the constraint.
    static constexpr Real QuaternionInertiaRatio = 4;

    Real restLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
