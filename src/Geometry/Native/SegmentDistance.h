#pragma once

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// Where two segments come closest.
struct ClosestSegmentPoints {
    Vector3f points[2];   ///< On the first and on the second segment.
    float parameters[2];  ///< Of those points, from 0 at a segment's start to 1 at its end.
    float distance;
};

/// The closest points of the segments from `p0` to `p1` and from `q0` to `q1`, which may be parallel or have no length.
/// After Ericson, "Real-Time Collision Detection", 5.1.9.
inline ClosestSegmentPoints GetClosestSegmentPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& q0,
                                                    const Vector3f& q1) {
    // Clamping before dividing makes a zero denominator harmless.
    const auto fraction = [](float part, float whole) {
        return part <= 0 ? 0.f : (part >= whole ? 1.f : part / whole);
    };
    const Vector3f u = p1 - p0, v = q1 - q0, offset = q0 - p0;

    // Cross products keep their digits for nearly parallel lines, where the usual differences of dot products do not.
    const Vector3f normal = Cross(u, v);
    float s = fraction(Dot(Cross(offset, v), normal), normal.lengthSquared());
    const float t = fraction(Dot(u * s - offset, v), v.lengthSquared());
    s = fraction(Dot(offset + v * t, u), u.lengthSquared());

    const Vector3f p = p0 + u * s, q = q0 + v * t;
    return {{p, q}, {s, t}, Distance(p, q)};
}

}  // namespace Quorvel::Geometry
