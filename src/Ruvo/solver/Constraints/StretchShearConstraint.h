#pragma once

#include "Ruvo/solver/Constraints/CompliantVectorConstraint.h"
#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Keeps a segment at its length and along the Z axis of an orientation. `Base` says how, classic or compliant.
///
/// On a rod, the segment is that of the last two particles and has its own orientation; the first particle only lends
/// the frame to start from. Otherwise the segment is that of the first two, and the third is the orienting elaston.
template <class Base, bool OnRod>
class BasicStretchShearConstraint : public Base {
public:
    static constexpr bool UsesRodSegments = OnRod;

    bool initConstraint(const Bodies& bodies) {
        restLength_ = GetSegmentRestLength(bodies, GetStart(), GetEnd());
        return OnRod || this->TakeElastonOrientations(bodies);
    }

    /// One at a time; the solver takes the lanes below, which give the same bits.
    bool solvePositionConstraint(Bodies& bodies) {
        this->SolveStretchShearConstraint(bodies, GetStart(), GetEnd(), restLength_);
        return true;
    }

    static void solvePositionConstraints(Packet<BasicStretchShearConstraint> packet) {
        Base::SolveStretchShearConstraints(packet, Start, End, packet.Get(&BasicStretchShearConstraint::restLength_));
    }

private:
    /// The particles of the segment.
    static constexpr int Start = OnRod ? 1 : 0, End = OnRod ? 2 : 1;

    LocalId GetStart() const { return this->particles[Start]; }
    LocalId GetEnd() const { return this->particles[End]; }

    Real restLength_ = 0;
};

using StretchShearConstraint = BasicStretchShearConstraint<VectorConstraint<ConstraintType_PBD_StretchShear, 1>, true>;
using CompliantStretchShearConstraint =
    BasicStretchShearConstraint<CompliantVectorConstraint<ConstraintType_XPBD_StretchShear, 1>, true>;
using ElastonStretchShearConstraint =
    BasicStretchShearConstraint<VectorConstraint<ConstraintType_PBD_ElastonStretchShear, 1>, false>;
using CompliantElastonStretchShearConstraint =
    BasicStretchShearConstraint<CompliantVectorConstraint<ConstraintType_XPBD_ElastonStretchShear, 1>, false>;

}  // namespace Quorvel::Ruvo::PBD
