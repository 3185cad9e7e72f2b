#pragma once

#include "Ruvo/solver/Constraints/VectorConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Experimental: stretch-shear, then bend-twist, between two elastons.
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
