#pragma once

#include "Ruvo/solver/Constraints/Constraint.h"
#include "Ruvo/solver/Constraints/Packet.h"

namespace Quorvel::Ruvo::PBD {

/// `scale` over the stiffness; a stiffness that is not positive leaves a constraint all but inert.
/// Compliances are used as they are, not divided by the squared time step.
constexpr Real GetCompliance(Real stiffness, Real scale = 1) {
    constexpr Real InertCompliance = 1e6f;
    return stiffness > 0 ? scale / stiffness : InertCompliance;
}

/// Advances the Lagrange multipliers of a packet for an error, and gives the step.
template <class C, class Owner>
Lanes StepCompliantMultipliers(const Packet<C>& packet, Real Owner::*multiplier, Lanes compliance, Lanes error,
                               Lanes weight) {
    const Lanes lambda = packet.Get(multiplier);
    const Lanes step = (error - compliance * lambda) / (weight + compliance);
    packet.Set(multiplier, lambda + step);
    return step;
}

/// An XPBD constraint of one equation: it accumulates a Lagrange multiplier over the passes of a step.
template <ConstraintType Type>
class CompliantScalarConstraint : public Constraint<Type, 0> {
public:
    Vector3r GetStiffness() const { return Vector3r::Filled(stiffness_); }
    void resetConstraint() { lambda_ = 0; }
    Real GetForce() const { return lambda_; }

protected:
    void SetScaledStiffness(Real stiffness, Real complianceScale) {
        stiffness_ = stiffness;
        compliance_ = GetCompliance(stiffness, complianceScale);
    }

    template <class C>
    static Lanes StepMultipliers(const Packet<C>& packet, Lanes error, Lanes weight) {
        const Lanes compliance = packet.Get(&CompliantScalarConstraint::compliance_);
        return StepCompliantMultipliers(packet, &CompliantScalarConstraint::lambda_, compliance, error, weight);
    }

private:
    Real stiffness_ = 0;
    Real compliance_ = 0;
    Real lambda_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
