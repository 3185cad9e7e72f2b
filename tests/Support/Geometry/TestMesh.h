#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/PolygonMeshBase.h"
#include "NativeTools/Lazy.h"

namespace Quorvel::Testing {

/// A writable mesh in memory, standing in for one of the host's. It can be copied.
///
/// Polygons split into fans from their first corner. Vertex normals are the area-weighted means of the faces around
/// them, unless set. Unlike the host's meshes, it throws `std::out_of_range` for any index that is out of range.
class TestMesh : public Geometry::PolygonMeshBase {
public:
    using Vector2i = Geometry::Vector2i;
    using Vector3i = Geometry::Vector3i;
    using Vector3f = Geometry::Vector3f;

    static constexpr int MaxCornerCount = 6;

    // The shapes have texture channel 0, and their faces wind counter-clockwise seen from outside.

    /// Quads in the XY plane, centred on the origin and facing +Z, row after row. U runs along X and V along Y.
    static TestMesh Plane(float width = 1, float height = 1, int columns = 1, int rows = 1);

    /// Eight vertices and six quads, facing -X, +X, -Y, +Y, -Z and +Z, centred on the origin. Each face is a texture
    /// island, in a grid of three by two.
    static TestMesh Box(const Vector3f& size = {1, 1, 1});

    /// A closed sphere around the origin with its poles on Y: `segments` x `rings` polygons, of which those at the
    /// poles are triangles. U runs around it and V from the bottom to the top.
    static TestMesh Sphere(float radius = 1, int segments = 16, int rings = 8);

    /// The vertices, texture coordinates and faces of a Wavefront file. Throws when it cannot be read.
    static TestMesh ReadObj(const std::string& path);

    TestMesh() = default;
    TestMesh(std::vector<Vector3f> vertices, const std::vector<std::vector<int>>& polygons);

    void AddPolygon(Span<const int> vertexIndices);

    /// Adds a texture channel from one coordinate for each vertex, and returns its number.
    int AddTextureChannel(std::vector<Vector3f> vertexCoordinates);

    /// Adds a colour channel from one colour for each vertex, and returns its number.
    int AddVertexColorChannel(std::vector<Vector3f> vertexColors);

    void SelectFace(int face, bool select = true);

    /// Moves every vertex.
    void Transform(const Geometry::Xform3f& transform);

    /// The same mesh with each triangle as a polygon of its own.
    TestMesh Triangulated() const;

    /// The vertices, polygons and first texture channel as a mesh of the library's own.
    Geometry::PolygonMesh ToPolygonMesh() const;

    const std::vector<Vector3f>& GetPositions() const { return vertices_; }

    using PolygonMeshBase::GetTextureCoordinates;
    using PolygonMeshBase::GetVertexNormals;
    using PolygonMeshBase::GetVertices;

    int GetVertexCount() const override { return int(vertices_.size()); }
    void SetVertexCount(int count) override;
    void GetVertices(int first, int count, Vector3f* out) const override;
    void SetVertices(int first, int count, const Vector3f* positions) override;
    bool IsVertexSelected(int vertex) const override { return selectedVertices_.contains(vertex); }
    void SelectVertex(int vertex, bool select) override;

    int GetTriangleCount() const override;
    void GetTriangleVerticesIndices(int first, int count, Vector3i* out) const override;
    Vector3i GetTriangleTextureCoordinateIndices(int channel, int triangle) const override;
    void GetTrianglePolygonIndices(int first, int count, Vector2i* out) const override;

    int GetPolygonCount() const override { return int(polygons_.size()); }
    void SetPolygonCount(int polygonCount, int polygonVertexCount) override;
    int GetPolygonVertexCount(int polygon) const override { return polygons_.at(polygon).cornerCount; }
    void GetPolygonVertexIndices(int polygon, int firstCorner, int count, int* out) const override;
    void SetPolygonVertexIndices(int polygon, int firstCorner, int count, const int* indices) override;
    int GetPolygonTriangleCount(int polygon) const override;
    void GetPolygonTriangleIndices(int polygon, int first, int count, int* out) const override;

    int GetTextureChannelCount() const override { return int(textureChannels_.size()); }
    void SetTextureChannelCount(int count) override;
    bool HasTextureChannel(int channel) const override { return 0 <= channel && channel < GetTextureChannelCount(); }
    int GetTextureCoordinateCount(int channel) const override;
    void SetTextureCoordinateCount(int channel, int count) override;
    void GetPolygonTextureCoordinateIndices(int channel, int polygon, int firstCorner, int count,
                                            int* out) const override;
    void SetPolygonTextureVertexIndices(int channel, int polygon, int firstCorner, int count,
                                        const int* indices) override;
    void GetTextureCoordinates(int channel, int first, int count, Vector3f* out) const override;
    void SetTextureCoordinates(int channel, int first, int count, const Vector3f* values) override;

    int GetSelectedFaceCount() const override;
    bool IsFaceSelected(int face) const override { return polygons_.at(face).isSelected; }
    int GetFaceMaterialId(int face) const override { return polygons_.at(face).materialId; }
    void SetFaceMaterialId(int face, int id) override { polygons_.at(face).materialId = id; }

    int GetVertexColorChannelCount() const override { return int(colorChannels_.size()); }
    void GetVertexColors(int triangle, int channel, int firstCorner, int count, Vector3f* out) const override;
    void PrepareVertexColorChannel(int) const override {}

    void GetVertexNormals(int first, int count, Vector3f* out) const override;
    std::shared_ptr<void> CreateVertexNormalContext() const override { return nullptr; }
    Vector3f GetTriangleNormalDirection(int triangle) const override;
    void SetVertexNormal(int vertex, const Vector3f& normal) override;
    void ValidateTriangleVertexNormals() const override { GetNormals(); }
    void GetTriangleVertexNormals(int triangle, int firstCorner, int count, Vector3f* out) const override;
    void ValidatePolygonVertexNormals() const override { GetNormals(); }
    void GetPolygonVertexNormals(int polygon, int firstCorner, int count, Vector3f* out,
                                 GetPolygonVertexNormalsContext& context) const override;

    Geometry::Box3f GetBoundingBox() const override { return Geometry::GetBoundsOfPoints(vertices_); }
    bool ConvertToNativeMesh(Geometry::IPolygonMesh& mesh, bool vertices, bool faces, bool textureCoordinates,
                             bool vertexNormals, bool triangles) const override;

    /// Exact, by trying every triangle.
    void GetSurfaceDependenciesFromPositions(const std::vector<Vector3f>& positions,
                                             std::vector<Geometry::MeshSurfacePosition>& result,
                                             void* context) const override;

    /// Copies the vertex indices as they are in the source, and adds polygons where there are too few.
    void CopyFacesFromMesh(const IPolygonMeshSA& source, int firstPolygon) override;

private:
    using CornerIndices = std::array<int, MaxCornerCount>;

    struct Polygon {
        CornerIndices vertices{};
        int cornerCount = 0;
        int materialId = 0;
        bool isSelected = false;
    };

    struct TextureChannel {
        std::vector<Vector3f> coordinates;
        std::vector<CornerIndices> polygons;
    };

    struct Triangulation {
        std::vector<Vector3i> vertices;
        std::vector<Vector2i> polygons;
        std::vector<int> firstTriangleOfPolygon;
    };

    const Triangulation& GetTriangulation() const;
    const std::vector<Vector3f>& GetNormals() const;
    void ResizePolygons(int count);
    void OnTopologyChanged();

    std::vector<Vector3f> vertices_;
    std::vector<Polygon> polygons_;
    std::vector<TextureChannel> textureChannels_;
    std::vector<std::vector<Vector3f>> colorChannels_;
    std::vector<std::optional<Vector3f>> givenNormals_;
    std::set<int> selectedVertices_;
    Lazy<Triangulation> triangulation_;
    Lazy<std::vector<Vector3f>> normals_;
};

}  // namespace Quorvel::Testing
