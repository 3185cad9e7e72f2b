#pragma once

#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Experimental: stretch-shear, then bend-twist, between two elastons. Its frame is their relative rotation turned onto
/// the segment as the first elaston saw it at rest, so the pair keeps its shape but turns freely.
class ElastonCosseratConstraint : public VectorConstraint<ConstraintType_PBD_ElastonCosserat, 2> {
public:
    bool initConstraint(const Bodies& bodies);
    bool solvePositionConstraint(Bodies& bodies) const;

private:
    Real restLength_ = 0;
    Quaternionr restDarbouxVector_;
    /// Takes the Z axis of the rest Darboux vector onto the segment at rest, seen from the first elaston.
    Quaternionr restRotation_;
};

}  // namespace Quorvel::Ruvo::PBD
