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

/// `steps` float steps of each coordinate in which two points differ: how far apart rounding alone may set them. A
/// coordinate in which they differ by less than its rounding counts for twice that difference at most, as in
/// `IsLeanWithinRounding`: so one that they share exactly adds nothing, and one that they share but for a float step or
/// two, as they may at one scale and not at another, adds about as little, so that two points in a plane of the axes
/// far from the origin are told apart at any scale as near it. Nearer than that, the way between them is rounding's,
/// and another one when the scene is scaled.
inline float GetRoundingBetween(const Vector3f& a, const Vector3f& b, float steps) {
    const auto magnitude = [](float coordinate) { return std::isfinite(coordinate) ? std::abs(coordinate) : 0.0f; };
    float squared = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (a[axis] == b[axis]) continue;
        const float own = GetRoundingAt(std::max(magnitude(a[axis]), magnitude(b[axis])), steps);
        const float apart = std::abs(b[axis] - a[axis]);
        const float rounding = std::isfinite(apart) ? std::min(own, 2 * apart) : own;
        squared += rounding * rounding;
    }
    return std::sqrt(squared);
}

/// Whether two points `distance` apart lie farther apart than `GetRoundingBetween` them: the same answer, told at once
/// for the many points that lie well apart. No coordinate counts for more than the rounding of the farthest one, and
/// three of them add up to less than twice it; a bound that is not a number leaves the answer to the full measure.
inline bool IsBeyondRoundingBetween(float distance, const Vector3f& a, const Vector3f& b, float steps) {
    const auto farthest = [&](int axis) { return std::max(std::abs(a[axis]), std::abs(b[axis])); };
    if (distance > 2 * GetRoundingAt(std::max(std::max(farthest(0), farthest(1)), farthest(2)), steps)) return true;
    return distance > GetRoundingBetween(a, b, steps);
}

/// Whether a segment from `start` to `end` that strays by `lean` from a line strays only within `steps` float steps of
/// its ends' coordinates. The way of so small a lean is rounding's, and another one when the scene is scaled, so such
/// a segment counts as along the line. A coordinate in which the ends differ by less than its rounding can lean the
/// segment by no more than that difference, and counts for twice it at most (the lean's own rounding besides): so a
/// coordinate that both ends share adds nothing, as for `GetRoundingBetween`, and one that they share but for a float
/// step or two, as they may at another scale, adds about as little. A segment in a plane of the axes far from the
/// origin, as of a strand that lies across a thin part along an axis, is judged by the coordinates that it runs
/// through, so that a lean some hundred times their rounding counts as a lean at any scale rather than as rounding of
/// that plane's distance from the origin.
inline bool IsLeanWithinRounding(float lean, const Vector3f& start, const Vector3f& end, float steps) {
    const auto magnitude = [](float coordinate) { return std::isfinite(coordinate) ? std::abs(coordinate) : 0.0f; };
    float rounding = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float own = GetRoundingAt(std::max(magnitude(start[axis]), magnitude(end[axis])), steps);
        const float apart = std::abs(end[axis] - start[axis]);
        rounding = std::max(rounding, std::isfinite(apart) ? std::min(own, 2 * apart) : own);
    }
    return !(lean > rounding);
}

}  // namespace Quorvel::Geometry
