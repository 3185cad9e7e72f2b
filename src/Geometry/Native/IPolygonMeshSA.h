#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry/Native/Box.h"
#include "Geometry/Native/SurfacePosition.h"

namespace Quorvel::Geometry {

class IPolygonMesh;

/// The door through which the engine reads and writes a mesh that it does not own. Implement it by deriving from
/// `PolygonMeshBase`.
///
/// It shows one mesh both as polygons and as the triangles that they split into. An operation that takes `first` and
/// `count` works on that many consecutive elements, and on none when the count is not positive. Indices are trusted.
/// Many threads may call the const operations at once; the others run alone.
class IPolygonMeshSA {
public:
    /// Scratch space that one thread keeps across calls, so that they need not allocate.
    struct GetPolygonVertexNormalsContext {
        std::vector<int> cornerVertexIndices;
    };

    /// Scratch space that one thread keeps across calls, so that they need not allocate.
    struct GetSurfaceTransformationContext {
        GetPolygonVertexNormalsContext normalsContext;
    };

    virtual int GetVertexCount() const = 0;
    virtual void SetVertexCount(int count) = 0;
    virtual void GetVertices(int first, int count, Vector3f* out) const = 0;
    /// The positions in the precision in which the mesh holds them, for a caller that compares differences far
    /// smaller than the mesh.
    virtual void GetVertices(int first, int count, Vector3d* out) const = 0;
    virtual void SetVertices(int first, int count, const Vector3f* positions) = 0;
    virtual bool IsVertexSelected(int vertex) const = 0;
    virtual void SelectVertex(int vertex, bool select) = 0;

    virtual int GetTriangleCount() const = 0;
    virtual void GetTriangleVerticesIndices(int first, int count, Vector3i* out) const = 0;
    virtual Vector3i GetTriangleTextureCoordinateIndices(int channel, int triangle) const = 0;

    /// For each triangle: its polygon, and its place among that polygon's triangles.
    virtual void GetTrianglePolygonIndices(int first, int count, Vector2i* out) const = 0;

    virtual int GetPolygonCount() const = 0;

    /// Sizes the mesh to `polygonCount` polygons of `polygonVertexCount` corners each.
    virtual void SetPolygonCount(int polygonCount, int polygonVertexCount) = 0;

    virtual int GetPolygonVertexCount(int polygon) const = 0;
    virtual void GetPolygonVertexIndices(int polygon, int firstCorner, int count, int* out) const = 0;
    virtual void SetPolygonVertexIndices(int polygon, int firstCorner, int count, const int* indices) = 0;
    virtual int GetPolygonTriangleCount(int polygon) const = 0;
    virtual void GetPolygonTriangleIndices(int polygon, int first, int count, int* out) const = 0;

    virtual int GetTextureChannelCount() const = 0;
    virtual void SetTextureChannelCount(int count) = 0;
    virtual bool HasTextureChannel(int channel) const = 0;
    virtual int GetTextureCoordinateCount(int channel) const = 0;
    virtual void SetTextureCoordinateCount(int channel, int count) = 0;
    virtual void GetPolygonTextureCoordinateIndices(int channel, int polygon, int firstCorner, int count,
                                                    int* out) const = 0;
    virtual void SetPolygonTextureVertexIndices(int channel, int polygon, int firstCorner, int count,
                                                const int* indices) = 0;
    virtual void GetTextureCoordinates(int channel, int first, int count, Vector3f* out) const = 0;
    virtual void SetTextureCoordinates(int channel, int first, int count, const Vector3f* values) = 0;

    // Selections and materials belong to polygons, not to triangles.
    virtual int GetSelectedFaceCount() const = 0;
    virtual bool IsFaceSelected(int face) const = 0;
    virtual int GetFaceMaterialId(int face) const = 0;
    virtual void SetFaceMaterialId(int face, int id) = 0;

    virtual int GetVertexColorChannelCount() const = 0;

    /// The colours at the corners of a triangle. Call `PrepareVertexColorChannel` first.
    virtual void GetVertexColors(int triangle, int channel, int firstCorner, int count, Vector3f* out) const = 0;

    virtual void GetVertexNormals(int first, int count, Vector3f* out) const = 0;
    virtual void PrepareVertexColorChannel(int channel) const = 0;

    /// Whatever keeps vertex normals at hand, for a caller that reads many to hold meanwhile. It may be empty.
    virtual std::shared_ptr<void> CreateVertexNormalContext() const = 0;

    virtual Vector3f GetTriangleNormalDirection(int triangle) const = 0;
    virtual void SetVertexNormal(int vertex, const Vector3f& normal) = 0;

    /// Call before `GetTriangleVertexNormals` and before frames on triangles, outside any parallel loop.
    virtual void ValidateTriangleVertexNormals() const = 0;
    virtual void GetTriangleVertexNormals(int triangle, int firstCorner, int count, Vector3f* out) const = 0;

    /// Call before `GetPolygonVertexNormals` and before frames on polygons, outside any parallel loop.
    virtual void ValidatePolygonVertexNormals() const = 0;
    virtual void GetPolygonVertexNormals(int polygon, int firstCorner, int count, Vector3f* out,
                                         GetPolygonVertexNormalsContext& context) const = 0;

    virtual Box3f GetBoundingBox() const = 0;

    /// Copies the chosen parts into a mesh of the library's own, whose faces are the triangles or the polygons.
    virtual bool ConvertToNativeMesh(IPolygonMesh& mesh, bool vertices, bool faces, bool textureCoordinates,
                                     bool vertexNormals, bool triangles) const = 0;

    /// Appends, for each position, the closest point of the mesh. `context` is the implementation's and may be null.
    virtual void GetSurfaceDependenciesFromPositions(const std::vector<Vector3f>& positions,
                                                     std::vector<MeshSurfacePosition>& result, void* context) const = 0;

    /// Copies the faces of a mesh of the same implementation to the polygons from `firstPolygon` on.
    virtual void CopyFacesFromMesh(const IPolygonMeshSA& source, int firstPolygon) = 0;

    /// The frame at a point of a triangle, lifted by `*normalOffset` when that is given. Z is the smooth normal; Y
    /// leans towards the triangle's first edge with `useEdgeDirection`, else towards the X axis.
    virtual Xform3f GetSurfaceTransformation(const MeshSurfacePosition& position, const float* normalOffset,
                                             bool useEdgeDirection) const = 0;

    /// The frame at a point of a triangle or a quad; any other polygon throws. With `useEdgeDirection`, Y leans the
    /// way that the normal turns along the first edge, and towards the X axis where it does not turn.
    virtual Xform3f GetSurfaceTransformation(const SurfacePosition& position, const float* normalOffset,
                                             bool useEdgeDirection, GetSurfaceTransformationContext& context) const = 0;

    /// A hash of the vertex indices of all polygons.
    virtual std::int64_t GetTopologyHash() const = 0;

    virtual ~IPolygonMeshSA() = default;

    Vector3f GetVertex(int vertex) const {
        Vector3f position;
        GetVertices(vertex, 1, &position);
        return position;
    }

    Vector3i GetTriangleVertexIndices(int triangle) const {
        Vector3i indices;
        GetTriangleVerticesIndices(triangle, 1, &indices);
        return indices;
    }

    /// The positions of the corners of a triangle.
    std::array<Vector3f, 3> GetTriangleVertices(int triangle) const;
    std::array<Vector3d, 3> GetTriangleVerticesInDouble(int triangle) const;

    /// The texture coordinates of the corners of a triangle.
    std::array<Vector3f, 3> GetTriangleTextureCoordinates(int channel, int triangle) const;

    /// The texture coordinates of the corners of a polygon.
    std::vector<Vector3f> GetPolygonTextureCoordinates(int channel, int polygon) const;

    /// The blend of the normals of a triangle's vertices. `normalize` applies to those, not to the blend.
    Vector3f GetVertexNormal(int triangle, const Vector3f& barycentric, bool normalize) const;
};

}  // namespace Quorvel::Geometry
