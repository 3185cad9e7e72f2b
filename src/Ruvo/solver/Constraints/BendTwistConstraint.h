#pragma once

#include "Ruvo/solver/Constraints/CompliantVectorConstraint.h"
#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Keeps the rotation between two orientations. `Base` says how, classic or compliant.
///
/// On a rod, they are those of the two segments among the last three of its four particles. Otherwise they are those
/// of its two elastons.
template <class Base, bool OnRod>
class BasicBendTwistConstraint : public Base {
public:
    static constexpr bool UsesRodSegments = OnRod;

    bool initConstraint(const Bodies& bodies) {
        if (!OnRod && !this->TakeElastonOrientations(bodies)) return false;
        restDarbouxVector_ = DarbouxVector(bodies.q(this->orientations[0]), bodies.q(this->orientations[1]));
        return true;
    }

    /// One at a time; the solver takes the lanes below, which give the same bits.
    bool solvePositionConstraint(Bodies& bodies) {
        this->SolveBendTwistConstraint(bodies, restDarbouxVector_);
        return true;
    }

    static void solvePositionConstraints(Packet<BasicBendTwistConstraint> packet) {
        Base::SolveBendTwistConstraints(packet, packet.Get(&BasicBendTwistConstraint::restDarbouxVector_));
    }

private:
    Quaternionr restDarbouxVector_;
};

using BendTwistConstraint = BasicBendTwistConstraint<VectorConstraint<ConstraintType_PBD_BendTwist, 2>, true>;
using CompliantBendTwistConstraint =
    BasicBendTwistConstraint<CompliantVectorConstraint<ConstraintType_XPBD_BendTwist, 2>, true>;
using ElastonBendTwistConstraint =
    BasicBendTwistConstraint<VectorConstraint<ConstraintType_PBD_ElastonBendTwist, 2>, false>;
using CompliantElastonBendTwistConstraint =
    BasicBendTwistConstraint<CompliantVectorConstraint<ConstraintType_XPBD_ElastonBendTwist, 2>, false>;

}  // namespace Quorvel::Ruvo::PBD
