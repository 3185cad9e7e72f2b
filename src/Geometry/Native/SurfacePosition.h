#pragma once

#include <cstdint>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// A point on a triangle of a mesh: the form in which strand roots are stored.
struct MeshSurfacePosition {
    std::int32_t faceIndex = 0;

    /// The weights of the triangle's three corners.
    Vector3f barycentricCoordinate;

    /// The value at this point, from those at the triangle's corners.
    Vector3f Interpolate(const Vector3f* corners) const {
        const Vector3f& weights = barycentricCoordinate;
        return corners[0] * weights[0] + corners[1] * weights[1] + corners[2] * weights[2];
    }

    friend bool operator==(const MeshSurfacePosition&, const MeshSurfacePosition&) = default;
};

/// A point on a polygon of three or four corners.
struct SurfacePosition {
    std::int32_t faceIndex = 0;

    /// (u, v): on a triangle the weights of corners 1 and 2; on a quad the way from corner 0 to corners 1 and 3.
    /// A negative v marks a position that is not on the mesh.
    Vector2f coordinate;

    /// The value at this point, from those at the polygon's three or four corners.
    Vector3f Interpolate(const Vector3f* corners, int cornerCount) const {
        const float u = coordinate.x(), v = coordinate.y();
        if (cornerCount == 3) return corners[0] * (1 - u - v) + corners[1] * u + corners[2] * v;
        return Lerp(corners[0] + (corners[1] - corners[0]) * u, corners[3] + (corners[2] - corners[3]) * u, v);
    }

    friend bool operator==(const SurfacePosition&, const SurfacePosition&) = default;
};

static_assert(sizeof(MeshSurfacePosition) == 16 && sizeof(SurfacePosition) == 12);

}  // namespace Quorvel::Geometry
