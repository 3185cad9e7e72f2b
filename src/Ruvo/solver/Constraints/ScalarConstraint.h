#pragma once

#include <algorithm>
#include <cmath>

#include "Ruvo/solver/Constraints/Constraint.h"

namespace Quorvel::Ruvo::PBD {

/// The share of an error to remove in each of `passCount` passes, so that together they remove the share `stiffness`.
inline Real GetStiffnessMultiplier(Real stiffness, unsigned passCount) {
    const Real remainder = std::min<Real>(1, std::max<Real>(0, 1 - stiffness));
    return 1 - std::pow(remainder, 1 / static_cast<Real>(passCount));
}

/// A classic constraint: its stiffness, from 0 to 1, is the share of the error that a step removes.
template <ConstraintType Type, int OrientationCount = 0>
class ScalarConstraint : public Constraint<Type, OrientationCount> {
public:
    /// Only the first component counts.
    void SetStiffness(const Vector3r& stiffness, unsigned passCount) {
        stiffness_ = stiffness[0];
        multiplier_ = GetStiffnessMultiplier(stiffness_, passCount);
    }

    Vector3r GetStiffness() const { return Vector3r::Filled(stiffness_); }

protected:
    Real multiplier_ = 0;  ///< The share of the error that one pass removes.

private:
    Real stiffness_ = 0;
};

}  // namespace Quorvel::Ruvo::PBD
