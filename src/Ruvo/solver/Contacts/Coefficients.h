#pragma once

#include <cmath>

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo {

/// Which of a contact's coefficients is not a number ("restitution" or "friction"), or null. Each of the contact's
/// corrections would be not a number, so that the collider stopped nothing. Any other value has its meaning: an
/// infinite friction stops a slide wherever the contact pushes, and a bounce leaves at no more than the reach.
inline const char* FindCoefficientNotANumber(Real restitution, Real friction) {
    if (std::isnan(restitution)) return "restitution";
    return std::isnan(friction) ? "friction" : nullptr;
}

}  // namespace Quorvel::Ruvo
