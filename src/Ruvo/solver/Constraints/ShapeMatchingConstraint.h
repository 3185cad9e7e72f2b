#pragma once

#include "Ruvo/solver/Constraints/RestShape.h"
#include "Ruvo/solver/Constraints/ScalarConstraint.h"

namespace Quorvel::Ruvo::PBD {

/// Keeps four particles in their shape. With orientations, those of the particles that are elastons take part in the
/// fit and turn with it. The masses are those at creation.
template <ConstraintType Type, int OrientationCount>
class ShapeMatchingConstraint : public ScalarConstraint<Type, OrientationCount> {
public:
    bool initConstraint(const Bodies& bodies) {
        this->TakeElastonOrientations(bodies);  // Plain particles may be among them.
        return shape_.Initialize(bodies, this->particles, this->orientations);
    }

    bool solvePositionConstraint(Bodies& bodies) const {
        shape_.Match(bodies, this->particles, this->orientations, this->multiplier_);
        return true;
    }

private:
    RestShape shape_;
};

using ShapeMatchingConstraint4 = ShapeMatchingConstraint<ConstraintType_PBD_ShapeMatching, 0>;
using ElastonShapeMatchingConstraint4 = ShapeMatchingConstraint<ConstraintType_PBD_ElastonShapeMatching, 4>;

}  // namespace Quorvel::Ruvo::PBD
