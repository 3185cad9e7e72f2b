#pragma once

#include <optional>

#include "Platform/Host/Values/Vector.h"

namespace Host {

/// Where a line meets the plane of a triangle a, b, c.
struct TriangleHit {
    /// In multiples of the line's direction.
    double t;
    /// Those of a, b and c.
    Vector weights;

    /// Allows for rounding, so that no line slips between two triangles.
    bool IsInside() const { return weights.x >= -Slack && weights.y >= -Slack && weights.z >= -Slack; }

    static constexpr double Slack = 1e-9;
};

/// None for a line that is parallel to the plane (Möller and Trumbore).
inline std::optional<TriangleHit> IntersectPlane(const Vector& origin, const Vector& direction, const Vector& a,
                                                 const Vector& b, const Vector& c) {
    const Vector ab = b - a, ac = c - a, p = Cross(direction, ac);
    const double determinant = Dot(ab, p);
    if (determinant == 0) return std::nullopt;
    const Vector s = origin - a, q = Cross(s, ab);
    const double u = Dot(s, p) / determinant, v = Dot(direction, q) / determinant;
    return TriangleHit{Dot(ac, q) / determinant, {1 - u - v, u, v}};
}

}  // namespace Host
