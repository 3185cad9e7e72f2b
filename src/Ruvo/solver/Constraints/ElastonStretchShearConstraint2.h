#pragma once

#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Experimental: stretch-shear between two elastons, against the frame that is their relative rotation. The segment is
/// seen from the first elaston, as the frame is, so a pair that turns as one is at rest with respect to the constraint.
class ElastonStretchShearConstraint2 : public VectorConstraint<ConstraintType_PBD_ElastonStretchShear2, 2> {
public:
    bool initConstraint(const Bodies& bodies) {
        restLength_ = GetSegmentRestLength(bodies, particles[0], particles[1]);
        return TakeElastonOrientations(bodies);
    }

    /// Everything is reckoned in the first elaston's frame and turned back into the world, so that the corrections
    /// keep the pair's momentum and angular momentum. Where the first elaston is unturned, the particles and the
    /// second elaston move as they would against the frame in the world.
    bool solvePositionConstraint(Bodies& bodies) const {
        const auto [a, b] = particles;
        const auto [o0, o1] = orientations;
        const Quaternionr q0 = bodies.q(o0), q1 = bodies.q(o1);
        const Quaternionr frame = q0.Conjugate() * q1;
        const Vector3r segment = q0.Conjugate().Rotate(bodies.Offset(a, b));
        const Real weight =
            (bodies.w(a) + bodies.w(b)) / restLength_ + (bodies.wq(o0) + bodies.wq(o1)) * restLength_ + Epsilon;
        const Vector3r correction = (segment / restLength_ - ThirdDirector(frame)) / weight * multiplier_;
        const Vector3r push = q0.Rotate(correction);
        bodies.Push(a, 1, push);
        bodies.Push(b, -1, push);

        // The frame is the second orientation seen from the first, so the two turn against each other. It keeps the
        // sign that the orientations give it: the other sign names the same frame, but would turn them the wrong way.
        // The first elaston also carries the segment, and takes the turn that balances the particles'. For a stiffness
        // that is the same on every axis the two turns of the first elaston cancel: what it measures is the world's
        // strain turned into its frame, which its own turn does not change.
        const Quaternionr gradient = correction * TimesConjugateZ(frame);
        const Real scale = 2 * restLength_ / QuaternionInertiaRatio;
        const Quaternionr turnOfSegment = q0 * Cross(segment, correction);
        bodies.Turn(o0, 1, scale * (q1 * gradient.Conjugate()) + Real(0.5) * turnOfSegment);
        bodies.Turn(o1, scale, q0 * gradient);
        return true;
    }

private:
    Real restLength_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
