#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// The largest of a point's finite coordinates, without their signs; 0 where it has none.
inline float GetFarthestCoordinate(const Vector3f& point) {
    float farthest = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (std::isfinite(point[axis])) farthest = std::max(farthest, std::abs(point[axis]));
    return farthest;
}

/// `steps` float steps of a coordinate as far out as `farthestCoordinate`: how far apart rounding alone may set two
/// points there. Nearer than that, the direction between them is rounding's, and another one when the scene is scaled
/// or moved.
inline float GetRoundingAt(float farthestCoordinate, float steps) {
    return steps * std::numeric_limits<float>::epsilon() * farthestCoordinate;
}

}  // namespace Quorvel::Geometry
