/*
 * Declares the adapter through which engine code reads and edits a mesh that the host application
 * holds. Its only state of its own is the host handle: counts, selection and materials are asked
 * of the host on each call, and setters write to the host mesh at once. Simple forwards stand
 * here, while loops and conversions are in the source file. Ranges are given as a first index and
 * a count, and the caller provides the output array.
 */
#pragma once

#include "Geometry/Native/PolygonMeshBase.h"
#include "Plugins/HostMesh.h"

namespace Quorvel::Plugins {

/// Shows the engine a host mesh. It borrows the handle, which must stay open for as long as it is used.
class PolygonMeshSA : public Geometry::PolygonMeshBase {
public:
    using Vector3f = Geometry::Vector3f;
    using Vector3i = Geometry::Vector3i;

    // Stores the handle and does nothing more; closing it is left to whoever opened it, after the
    // last use of this object.
    explicit PolygonMeshSA(HostTriangleMeshAccessHandle mesh) : mesh_(mesh) {}

    // Lends the handle for direct host calls; ownership does not pass to the caller.
    HostTriangleMeshAccessHandle GetHandle() const { return mesh_; }

    using PolygonMeshBase::GetTextureCoordinates;
    using PolygonMeshBase::GetVertexNormals;
    using PolygonMeshBase::GetVertices;

    // The Plugins:: prefix is needed because the member hides the host function of the same name.
    // Where the names differ, as with GetTriangleFaceCount, the plain name is enough.
    int GetVertexCount() const override { return Plugins::GetVertexCount(mesh_); }
    void SetVertexCount(int count) override { Plugins::SetVertexCount(mesh_, count); }
    // An override hides the base class's overloads of its name, which the using-declarations above
    // bring back.
    void GetVertices(int first, int count, Vector3f* out) const override;
    /// The host's own points, unrounded.
    void GetVertices(int first, int count, Geometry::Vector3d* out) const override;
    void SetVertices(int first, int count, const Vector3f* positions) override;
    bool IsVertexSelected(int vertex) const override { return Plugins::IsVertexSelected(mesh_, vertex); }
    void SelectVertex(int vertex, bool select) override { Plugins::SelectVertex(mesh_, vertex, select); }

    int GetTriangleCount() const override { return GetTriangleFaceCount(mesh_); }
    void GetTriangleVerticesIndices(int first, int count, Vector3i* out) const override;
    Vector3i GetTriangleTextureCoordinateIndices(int channel, int triangle) const override;
    void GetTrianglePolygonIndices(int first, int count, Geometry::Vector2i* out) const override;

    // The host's faces are the engine's polygons, which are counted apart from the triangles of
    // GetTriangleCount.
    int GetPolygonCount() const override { return GetFaceCount(mesh_); }
    void SetPolygonCount(int count, int cornerCount) override { SetFaceCount(mesh_, count, cornerCount); }
    int GetPolygonVertexCount(int polygon) const override { return Plugins::GetPolygonVertexCount(mesh_, polygon); }
    void GetPolygonVertexIndices(int polygon, int firstCorner, int count, int* out) const override;
    /// The host writes from corner 0; any other `firstIndex` fails a check and counts as 0.
    void SetPolygonVertexIndices(int polygon, int firstIndex, int count, const int* indices) override;
    int GetPolygonTriangleCount(int polygon) const override { return Plugins::GetPolygonTriangleCount(mesh_, polygon); }
    // Leads from a polygon to its triangles; GetTrianglePolygonIndices goes the other way.
    void GetPolygonTriangleIndices(int polygon, int first, int count, int* out) const override;

    int GetTextureChannelCount() const override { return Plugins::GetTextureChannelCount(mesh_); }
    void SetTextureChannelCount(int count) override { Plugins::SetTextureChannelCount(mesh_, count); }
    bool HasTextureChannel(int channel) const override { return Plugins::HasTextureChannel(mesh_, channel); }
    int GetTextureCoordinateCount(int channel) const override;
    void SetTextureCoordinateCount(int channel, int count) override;
    // Texture coordinates are indexed per channel, apart from the vertices, so a corner's
    // coordinate is found through these indices and then GetTextureCoordinates.
    void GetPolygonTextureCoordinateIndices(int channel, int polygon, int firstCorner, int count,
                                            int* out) const override;
    /// From corner 0 too.
    void SetPolygonTextureVertexIndices(int channel, int polygon, int firstPolygonVertexIndex, int count,
                                        const int* indices) override;
    void GetTextureCoordinates(int channel, int first, int count, Vector3f* out) const override;
    void SetTextureCoordinates(int channel, int first, int count, const Vector3f* values) override;

    int GetSelectedFaceCount() const override { return Plugins::GetSelectedFaceCount(mesh_); }
    bool IsFaceSelected(int face) const override { return Plugins::IsFaceSelected(mesh_, face); }
    int GetFaceMaterialId(int face) const override { return GetMaterialID(mesh_, face); }
    // The cast keeps only the low 16 bits: 65537 would become 1, and -1 would become 65535. Pass
    // ids from 0 to 65535.
    void SetFaceMaterialId(int face, int id) override { Plugins::SetFaceMaterialId(mesh_, face, std::uint16_t(id)); }

    int GetVertexColorChannelCount() const override { return GetVertexColorCount(mesh_); }
    // Const covers the handle held here, not the host mesh behind it, so this can be called
    // through a const mesh.
    void PrepareVertexColorChannel(int channel) const override { Plugins::PrepareVertexColorChannel(mesh_, channel); }
    void GetVertexColors(int triangle, int channel, int firstCorner, int count, Vector3f* out) const override;

    // A corner has the normal of its vertex, so there is nothing to validate.
    void GetVertexNormals(int first, int count, Vector3f* out) const override;
    // The pointer hides the type of the context, but still knows how to destroy it when the last
    // owner lets go.
    std::shared_ptr<void> CreateVertexNormalContext() const override {
        return Plugins::CreateVertexNormalContext(mesh_);
    }
    Vector3f GetTriangleNormalDirection(int triangle) const override;
    void SetVertexNormal(int vertex, const Vector3f& normal) override;
    void ValidateTriangleVertexNormals() const override {}
    void GetTriangleVertexNormals(int triangle, int firstCorner, int count, Vector3f* out) const override;
    void ValidatePolygonVertexNormals() const override {}
    // The interface passes a context here and in GetSurfaceDependenciesFromPositions; this class
    // reads neither.
    void GetPolygonVertexNormals(int polygon, int firstCorner, int count, Vector3f* out,
                                 GetPolygonVertexNormalsContext& context) const override;

    Geometry::Box3f GetBoundingBox() const override { return Plugins::GetBoundingBox(mesh_); }
    bool ConvertToNativeMesh(Geometry::IPolygonMesh& mesh, bool vertices, bool faces, bool textureCoordinates,
                             bool vertexNormals, bool triangles) const override;
    void GetSurfaceDependenciesFromPositions(const std::vector<Vector3f>& positions,
                                             std::vector<Geometry::MeshSurfacePosition>& result,
                                             void* context) const override;
    /// Throws `std::bad_cast` unless the source is a host mesh too.
    void CopyFacesFromMesh(const IPolygonMeshSA& source, int firstPolygon) override;

private:
    // Set by the constructor; no method here replaces it and no destructor closes it.
    HostTriangleMeshAccessHandle mesh_;
};

/// Converts a mesh that must be a `PolygonMeshSA`, as its handle is converted.
bool GetCommonValue(const Geometry::IPolygonMeshSA& mesh, Geometry::IPolygonMesh& target, bool vertices, bool faces,
                    bool textureCoordinates, bool normals, bool triangles);

}  // namespace Quorvel::Plugins
