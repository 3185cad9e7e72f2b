#pragma once

#include <vector>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// What all implementations of `IPolygonMeshSA` share: surface frames, the topology hash, and lookups of many surface
/// positions at once, which run in parallel.
class PolygonMeshBase : public IPolygonMeshSA {
public:
    /// Every mesh is one of these.
    static const PolygonMeshBase& From(const IPolygonMeshSA& mesh) {
        return dynamic_cast<const PolygonMeshBase&>(mesh);
    }

    Xform3f GetSurfaceTransformation(const MeshSurfacePosition& position, const float* normalOffset,
                                     bool useEdgeDirection) const override;
    Xform3f GetSurfaceTransformation(const SurfacePosition& position, const float* normalOffset, bool useEdgeDirection,
                                     GetSurfaceTransformationContext& context) const override;
    std::int64_t GetTopologyHash() const override;
    /// The float positions, widened: for meshes that hold no more.
    void GetVertices(int first, int count, Vector3d* out) const override;

    /// The vertex indices of the corners, polygon after polygon.
    std::vector<int> GetFlatVertexIndices() const;

    using IPolygonMeshSA::GetTextureCoordinates;
    using IPolygonMeshSA::GetVertexNormals;
    using IPolygonMeshSA::GetVertices;

    // Values at points of triangles. A position that names no triangle gives zero, or with `skipInvalid` no entry.
    // Normals are blends of unit normals, and so a little shorter than those.
    std::vector<Vector3f> GetVertices(Span<const MeshSurfacePosition> positions, bool skipInvalid) const;
    std::vector<Vector3f> GetTextureCoordinates(Span<const MeshSurfacePosition> positions, int channel,
                                                bool skipInvalid) const;
    std::vector<Vector3f> GetVertexNormals(Span<const MeshSurfacePosition> positions, bool skipInvalid) const;

    // Values at points of polygons, one in `out` for each. A position that names no polygon, or whose v is negative,
    // leaves its entry as it was. A polygon that is neither a triangle nor a quad throws.
    void GetVertices(Span<const SurfacePosition> positions, Vector3f* out) const;
    void GetTextureCoordinates(Span<const SurfacePosition> positions, int channel, Vector3f* out) const;
    void GetVertexNormals(Span<const SurfacePosition> positions, Vector3f* out) const;
};

}  // namespace Quorvel::Geometry
