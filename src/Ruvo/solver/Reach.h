#pragma once

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo {

/// The largest coordinate and speed that the solver holds. It squares the distances between particles in floats, which
/// overflow for particles some 1.8e19 apart: no two particles within this reach are, nor are they after a step of up to
/// a second.
constexpr Real Reach = 1e18f;

}  // namespace Quorvel::Ruvo
