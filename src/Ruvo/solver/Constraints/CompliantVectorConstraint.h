/*
 * Solves the three equations of a rod strain independently, so that each component can have its
 * own stiffness. A projection measures the strain against the rest state it is passed, sums the
 * inverse masses or inertias into one weight, and lets `StepMultipliers` advance `lambda_` and
 * return the correction to apply. The multipliers carry over from pass to pass, so they must be
 * reset before the first pass of a step.
 */
#pragma once

#include "Ruvo/solver/Constraints/CompliantScalarConstraint.h"
#include "Ruvo/solver/Constraints/RodMath.h"

namespace Quorvel::Ruvo::PBD {

/// An XPBD rod constraint, with a stiffness and a Lagrange multiplier for each of its three components.
template <ConstraintType Type, int OrientationCount>
class CompliantVectorConstraint : public Constraint<Type, OrientationCount> {
public:
    void SetStiffness(const Vector3r& stiffness, unsigned /*passCount*/) {
        stiffness_ = stiffness;
        // A stiffness of 2 becomes a compliance of 0.01. A component that is not positive gets the
        // huge inert compliance, which frees that axis alone.
        compliance_ = Vector3r::Generate([&](int i) { return GetCompliance(stiffness[i], ComplianceScale); });
    }

    Vector3r GetStiffness() const { return stiffness_; }
    void resetConstraint() { lambda_ = {}; }
    Real GetForce() const { return lambda_.length(); }

protected:
    /// Projects the segment from `a` to `b` and the constraint's orientation.
    void SolveStretchShearConstraint(Bodies& bodies, LocalId a, LocalId b, Real restLength) {
        const LocalId o = this->orientations[0];
        const Vector3r strain = GetStretchShearStrain(bodies, a, b, bodies.q(o), restLength);
        // The rest length must not be 0. It enters squared here and once more in the step below:
        // with a rest length of 0.5 and two inverse masses of 1, the particles add 2 / 0.25 = 8.
        const Real weight = 4 * (bodies.wq(o) / QuaternionInertiaRatio) +
                            (bodies.w(a) + bodies.w(b)) / (restLength * restLength) + Epsilon;
        ApplyStretchShear(bodies, a, b, o, restLength, StepMultipliers(strain, weight) / restLength);
    }

    /// Projects the constraint's two orientations.
    void SolveBendTwistConstraint(Bodies& bodies, const Quaternionr& restDarbouxVector) {
        const auto [o0, o1] = this->orientations;
        const Vector3r strain = DeltaDarbouxVector(bodies.q(o0), bodies.q(o1), restDarbouxVector).imag;
        ApplyBendTwist(bodies, o0, o1, StepMultipliers(strain, bodies.wq(o0) + bodies.wq(o1) + Epsilon));
    }

    // The same four at a time, each lane with the bits of the projection above.

    template <class C>
    static void SolveStretchShearConstraints(const Packet<C>& packet, int a, int b, Lanes restLength) {
        const LaneVector strain = GetStretchShearStrain(packet, a, b, packet.q(0), restLength);
        // Keep the order of operations as in the single version, since regrouping the terms could
        // change the rounded bits.
        const Lanes weight = 4 * (packet.wq(0) / QuaternionInertiaRatio) +
                             (packet.w(a) + packet.w(b)) / (restLength * restLength) + Epsilon;
        ApplyStretchShear(packet, a, b, restLength, StepMultipliers(packet, strain, weight) / restLength);
    }

    template <class C>
    static void SolveBendTwistConstraints(const Packet<C>& packet, const LaneQuaternion& restDarbouxVector) {
        const LaneVector strain = DeltaDarbouxVector(packet.q(0), packet.q(1), restDarbouxVector).imag;
        ApplyBendTwist(packet, StepMultipliers(packet, strain, packet.wq(0) + packet.wq(1) + Epsilon));
    }

private:
    static constexpr Real ComplianceScale = 0.02f;

    /// Advances the multipliers for a strain, and gives the correction.
    Vector3r StepMultipliers(const Vector3r& strain, Real weight) {
        // Here `lambda_` runs against the strain, unlike in the scalar constraints, hence the plus
        // sign. From 0, a strain of 0.1 with weight 2 and compliance 0.01 gives a step of 0.1 /
        // 2.01, about 0.0498, and `lambda_` becomes -0.0498. The step reaches 0 once the strain
        // equals -compliance * lambda.
        const Vector3r step = Vector3r::Generate(
            [&](int i) { return (strain[i] + compliance_[i] * lambda_[i]) / (weight + compliance_[i]); });
        lambda_ -= step;
        return step;
    }

    template <class C>
    static LaneVector StepMultipliers(const Packet<C>& packet, const LaneVector& strain, Lanes weight) {
        const LaneVector compliance = packet.Get(&CompliantVectorConstraint::compliance_);
        const LaneVector lambda = packet.Get(&CompliantVectorConstraint::lambda_);
        const LaneVector step = {(strain.x + compliance.x * lambda.x) / (weight + compliance.x),
                                 (strain.y + compliance.y * lambda.y) / (weight + compliance.y),
                                 (strain.z + compliance.z * lambda.z) / (weight + compliance.z)};
        packet.Set(&CompliantVectorConstraint::lambda_, lambda - step);
        return step;
    }

    Vector3r stiffness_;
    Vector3r compliance_;
    Vector3r lambda_;
};

}  // namespace Quorvel::Ruvo::PBD
