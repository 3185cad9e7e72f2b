/*
 * Intersects two planar segments by solving for the parameter of the crossing on each with cross
 * products. Parallel segments go on to the `IntersectCollinear` overloads only when they lie on
 * one line, which those take for granted: they compare along a single axis.
 */
#include "Geometry/Native/LineSegment.h"

#include <algorithm>

namespace Quorvel::Geometry {
namespace {

using Segment = LineSegment<2, float>;

constexpr float ParallelTolerance = 1e-5f;

float PlanarCross(const Vector2f& u, const Vector2f& v) {
    return u.x() * v.y() - u.y() * v.x();
}

/// The axis on which to tell points of the segment's line apart: x, unless the segment is vertical.
int MeasuringAxis(const Segment& segment) {
    return segment.start.x() == segment.end.x() ? 1 : 0;
}

int IntersectCollinear(const Vector2f& point, const Segment& segment, Vector2f* first) {
    const int axis = MeasuringAxis(segment);
    const auto [low, high] = std::minmax(segment.start[axis], segment.end[axis]);
    // Two segments without length pass the caller's collinearity test wherever they lie, so here
    // the points themselves must be equal.
    const bool isPoint = segment.GetDirection().lengthSquared() == 0;
    if (!(isPoint ? point == segment.start : low <= point[axis] && point[axis] <= high)) return 0;
    *first = point;
    return 1;
}

int IntersectCollinear(const Segment& a, const Segment& b, Vector2f* first, Vector2f* second) {
    const Vector2f direction = b.GetDirection();
    if (a.GetDirection().lengthSquared() == 0) return IntersectCollinear(a.start, b, first);
    if (direction.lengthSquared() == 0) return IntersectCollinear(b.start, a, first);

    const int axis = MeasuringAxis(b);
    // Expresses the ends of `a` as parameters of `b`. For x from 1 to 5 against x from 4 to 0 they
    // are 0.75 and -0.25, clipped to 0 and 0.75: the overlap runs from x = 4 to x = 1.
    const float atStart = (a.start[axis] - b.start[axis]) / direction[axis];
    const float atEnd = (a.end[axis] - b.start[axis]) / direction[axis];
    const float low = std::max(std::min(atStart, atEnd), 0.0f);
    const float high = std::min(std::max(atStart, atEnd), 1.0f);
    if (low > high) return 0;
    *first = b.start + direction * low;
    if (low == high) return 1;
    *second = b.start + direction * high;
    return 2;
}

}  // namespace

template <>
int Segment::GetIntersection(const Segment& other, Vector2f* first, Vector2f* second) const {
    const Vector2f direction = GetDirection(), otherDirection = other.GetDirection(), offset = start - other.start;
    const float denominator = PlanarCross(direction, otherDirection);
    const float ownSide = PlanarCross(otherDirection, offset), otherSide = PlanarCross(direction, offset);
    if (std::abs(denominator) < ParallelTolerance)
        return ownSide == 0 && otherSide == 0 ? IntersectCollinear(*this, other, first, second) : 0;

    // For (0, 0) to (2, 2) against (0, 2) to (2, 0), the denominator is -8 and both sides are -4,
    // so s = u = 0.5 and the crossing is (1, 1).
    const float s = ownSide / denominator, u = otherSide / denominator;
    if (!(0 <= s && s <= 1 && 0 <= u && u <= 1)) return 0;
    *first = start + direction * s;
    return 1;
}

}  // namespace Quorvel::Geometry
