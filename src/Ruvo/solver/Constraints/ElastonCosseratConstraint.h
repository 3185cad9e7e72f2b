#pragma once

#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Experimental: stretch-shear, then bend-twist, between two elastons. Its frame is their relative rotation turned onto
/// the segment as it was at rest, so it holds the segment to that direction: a pair does not turn freely, only twist
/// about the segment.
class ElastonCosseratConstraint : public VectorConstraint<ConstraintType_PBD_ElastonCosserat, 2> {
public:
    bool initConstraint(const Bodies& bodies);
    bool solvePositionConstraint(Bodies& bodies) const;

private:
    Real restLength_ = 0;
    Quaternionr restDarbouxVector_;
    Quaternionr restRotation_;  ///< Takes the Z axis of the rest Darboux vector onto the segment at rest.
};

}  // namespace Quorvel::Ruvo::PBD
