#pragma once

#include <vector>

#include "Geometry/Native/Interpolation.h"

namespace Quorvel::Plumara {

/// The knots of a ramp that one side of the propagated strands uses in place of the operator's.
using KnotsVector = std::vector<Geometry::ControlPoint>;

/// What one side of the propagated strands does differently from the others. An empty knot array leaves that side
/// with the operator's ramp.
struct PerStrandSideParameters {
    float twist = 0;
    float twistRandomness = 0;
    float fanning = 0;
    float fanningRandomness = 0;
    float length = 0;
    float lengthRandomness = 0;
    KnotsVector twistKnots;
    KnotsVector fanningKnots;
    KnotsVector lengthKnots;
    KnotsVector distributionKnots;

    friend bool operator==(const PerStrandSideParameters&, const PerStrandSideParameters&) = default;
};

}  // namespace Quorvel::Plumara
