#pragma once

// A strand's surface dependency puts its root on a face of the distribution mesh, on another strand, or nowhere.

#include <cmath>
#include <limits>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The face index of a strand without a root.
inline constexpr int NoRootFace = -1;

/// True when the face index is that of a base strand, not of a triangle.
inline bool IsRootedOnStrand(const MeshSurfacePosition& root) {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const Vector3f& weights = root.barycentricCoordinate;
    return weights.z() < -0.5f && weights.x() < Infinity && weights.y() < Infinity;
}

/// True when the face index is that of a base strand, not of a polygon.
inline bool IsRootedOnStrand(const SurfacePosition& root) {
    return root.coordinate.y() < 0;
}

/// True when the root lies on one of a mesh's triangles.
inline bool IsRootedOnMesh(const MeshSurfacePosition& root, int triangleCount) {
    return root.faceIndex >= 0 && root.faceIndex < triangleCount && !IsRootedOnStrand(root);
}

/// Where a root sits on its base strand: 0 at that strand's root, 1 at its tip.
inline float GetPositionOnBaseStrand(const MeshSurfacePosition& root) {
    return root.barycentricCoordinate.x();
}

inline float GetPositionOnBaseStrand(const SurfacePosition& root) {
    return root.coordinate.x() - std::floor(root.coordinate.x());
}

/// A root on another strand, at a position from 0 to 1 along it.
inline MeshSurfacePosition MakeRootOnStrand(int baseStrandIndex, float position) {
    return {baseStrandIndex, Vector3f(position, 0, -1)};
}

}  // namespace Quorvel::Plumara
