/*
 * Weighs the corners of a polygon for a point, and tells whether a point lies in a polygon. The
 * weights come from the areas of triangles in a fan around corner 0, while the inside test counts
 * the edges that a ray crosses and needs no fan.
 */
#include "Geometry/Native/Polygon.h"

#include <algorithm>

namespace Quorvel::Geometry {
namespace {

/// Twice the signed area of a triangle.
float DoubleArea(const Vector2f& a, const Vector2f& b, const Vector2f& c) {
    // Positive where a, b, c run counterclockwise: (0, 0), (1, 0), (0, 1) gives 1.
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

float Area(const Vector2f& a, const Vector2f& b, const Vector2f& c) {
    return std::abs(DoubleArea(a, b, c)) / 2;
}

float Area(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    return Cross(b - a, c - a).length() / 2;
}

/// Edges count as inside. Both that meet at `a` are measured from there, so the triangles of a fan around it round
/// alike and no point slips between two of them.
bool TriangleContains(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& point) {
    const float ab = DoubleArea(a, b, point), bc = DoubleArea(b, c, point), ca = -DoubleArea(a, c, point);
    // All three signs may be positive or negative, so either winding works. A triangle without
    // area holds no point, though all its signs may be 0.
    return DoubleArea(a, b, c) != 0 && ((ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0));
}

bool TriangleContains(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& point) {
    const auto isOnSideOf = [&](const Vector3f& corner, const Vector3f& from, const Vector3f& to) {
        // The point must lie on the same side of each edge as the corner opposite. Its height off
        // the plane drops out, as that part of the first product is at right angles to the second.
        return Dot(Cross(to - from, point - from), Cross(to - from, corner - from)) >= 0;
    };
    return isOnSideOf(a, b, c) && isOnSideOf(b, a, c) && isOnSideOf(c, a, b);
}

}  // namespace

template <int N, class T>
void GetBarycentricCoordinateFromCartesian(const Matrix<N, 1, T>* polygon, unsigned count, const Matrix<N, 1, T>& point,
                                           T* weights) {
    std::fill_n(weights, count, T(0));
    for (unsigned i = 1; i + 1 < count; ++i) {
        const auto &a = polygon[0], &b = polygon[i], &c = polygon[i + 1];
        if (count > 3 && !TriangleContains(a, b, c, point)) continue;
        const T areaA = Area(point, b, c), areaB = Area(point, c, a), areaC = Area(point, a, b);
        // Dividing by this sum, not by the triangle's own area, makes the weights add up to 1 even
        // for a point outside a lone triangle. In (0, 0), (1, 0), (0, 1), the point (0.25, 0.25)
        // has areas 0.25, 0.125, 0.125 and so weights 0.5, 0.25, 0.25.
        const T sum = areaA + areaB + areaC;
        if (sum == 0) continue;
        weights[0] = areaA / sum;
        weights[i] = areaB / sum;
        weights[i + 1] = areaC / sum;
        return;
    }
}

template void GetBarycentricCoordinateFromCartesian(const Vector2f*, unsigned, const Vector2f&, float*);
template void GetBarycentricCoordinateFromCartesian(const Vector3f*, unsigned, const Vector3f&, float*);

bool IsPointInsidePolygon(Span<const Vector2f> polygon, const Vector2f& point, float tolerance) {
    const auto crossesRayAlongX = [&](const Vector2f& from, const Vector2f& to) {
        const Vector2f low = MinElements(from, to), high = MaxElements(from, to), edge = to - from;
        // Open below and closed above, so a corner between a rising pair of edges counts once: at
        // y = 1, the edge from 0 to 1 is crossed and the one from 1 to 2 is not.
        if (!(low.y() < point.y() && point.y() <= high.y() && point.x() <= high.x())) return false;
        if (std::abs(edge.y()) <= tolerance) return false;
        // For the edge from (0, 0) to (2, 2) and the point (0.5, 1), the crossing is at x = 1, to
        // the right of the point, so it counts.
        return std::abs(edge.x()) <= tolerance || point.x() <= edge.x() * (point.y() - from.y()) / edge.y() + from.x();
    };
    bool isInside = false;
    // Starting from the last corner takes in the closing edge. An empty polygon skips the loop and
    // holds nothing.
    for (int k = 0, previous = polygon.size() - 1; k < polygon.size(); previous = k++)
        isInside ^= crossesRayAlongX(polygon[previous], polygon[k]);
    return isInside;
}

}  // namespace Quorvel::Geometry
