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

    // The same four at a time, each lane with the bits of the projection above.

    template <class C>
    static void SolveStretchShearConstraints(const Packet<C>& packet, int a, int b, Lanes restLength) {
        const LaneQuaternion frame = packet.q(0);
        const Lanes weight = (packet.w(a) + packet.w(b)) / restLength +
                             4 * (packet.wq(0) / QuaternionInertiaRatio) * restLength + Epsilon;
        const LaneVector strain = GetStretchShearStrain(packet, a, b, frame, restLength);
        ApplyStretchShear(packet, a, b, restLength, (packet.Get(&VectorConstraint::multiplier_) / weight) * strain);
    }

    template <class C>
    static void SolveBendTwistConstraints(const Packet<C>& packet, const LaneQuaternion& restDarbouxVector) {
        const LaneVector strain = DeltaDarbouxVector(packet.q(0), packet.q(1), restDarbouxVector).imag;
        ApplyBendTwist(packet,
                       packet.Get(&VectorConstraint::multiplier_) * strain / (packet.wq(0) + packet.wq(1) + Epsilon));
    }
};

}  // namespace Quorvel::Ruvo::PBD
