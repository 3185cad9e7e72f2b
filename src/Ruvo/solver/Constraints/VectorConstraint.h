#pragma once

#include "Ruvo/solver/Constraints/RodMath.h"
#include "Ruvo/solver/Constraints/ScalarConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// A classic rod constraint. Its three components are all equally stiff.
template <ConstraintType Type, int OrientationCount>
class VectorConstraint : public ScalarConstraint<Type, OrientationCount> {
protected:
    /// The correction for the segment from `a` to `b` against a frame whose inverse inertia is `wq`. The frame's share
    /// is that of its quaternion, which weighs `QuaternionInertiaRatio` times its inertia.
    Vector3r GetStretchShearCorrection(const Bodies& bodies, LocalId a, LocalId b, const Quaternionr& frame, Real wq,
                                       Real restLength) const {
        const Real weight =
            (bodies.w(a) + bodies.w(b)) / restLength + 4 * (wq / QuaternionInertiaRatio) * restLength + Epsilon;
        return GetStretchShearStrain(bodies, a, b, frame, restLength) * (this->multiplier_ / weight);
    }

    /// Projects the segment from `a` to `b` and the constraint's orientation.
    void SolveStretchShearConstraint(Bodies& bodies, LocalId a, LocalId b, Real restLength) const {
        const LocalId o = this->orientations[0];
        const Vector3r correction = GetStretchShearCorrection(bodies, a, b, bodies.q(o), bodies.wq(o), restLength);
        ApplyStretchShear(bodies, a, b, o, restLength, correction);
    }

    /// Projects the constraint's two orientations.
    void SolveBendTwistConstraint(Bodies& bodies, const Quaternionr& restDarbouxVector) const {
        const auto [o0, o1] = this->orientations;
        const Vector3r strain = DeltaDarbouxVector(bodies.q(o0), bodies.q(o1), restDarbouxVector).imag;
        ApplyBendTwist(bodies, o0, o1, this->multiplier_ * strain / (bodies.wq(o0) + bodies.wq(o1) + Epsilon));
    }
};

}  // namespace Quorvel::Ruvo::PBD
