#pragma once

#include "NativeTools/Span.h"
#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo {

/// Finds the triangles of a collision mesh that a point is near or runs into. It is built before it is queried, and
/// then any number of threads may query it at once.
class PolygonMeshCollisionModel {
public:
    /// A new one says that nothing was found.
    struct MeshCollisionData {
        Vector3r point;        ///< On the mesh.
        Vector3r barycentric;  ///< (u, v, 1 - u - v), where a model provides it.
        Vector3r normal;       ///< Of any length, where a model provides it.
        Real distance = 0;     ///< To the mesh, or along the motion.
        int faceIndex = -1;
        bool isHit = false;         ///< The motion comes within reach of a face.
        bool isBehindFace = false;  ///< The motion starts behind the face that it meets.
    };

    virtual ~PolygonMeshCollisionModel() = default;

    /// The closest point of the mesh.
    virtual MeshCollisionData Distance(const Vector3r& point, Real radius) const = 0;

    /// The face that a point meets on its way from `start` to `radius` past `end`.
    virtual MeshCollisionData Intersect(const Vector3r& start, const Vector3r& end, Real radius) const = 0;

    /// Replaces the triangles by a copy of these. Each takes three indices, which must name vertices.
    virtual bool Build(Span<const Vector3r> vertices, Span<const unsigned> indices) = 0;
};

}  // namespace Quorvel::Ruvo
