#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/Native/IPolygonMesh.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// A polygon mesh in memory. Queries over the whole mesh try every face; `PointDistanceMesh` is for many queries.
class PolygonMesh : public IPolygonMesh {
public:
    struct GeometryEvaluationContext final : IGeometryEvaluationContext {
        /// The face that answered the last coordinate query.
        int lastFaceIndex_ = -1;
    };

    /// What `GetFaceVertex` gives for a corner that names no vertex. It is told by its address.
    static const Vector3f InvalidVertex;

    PolygonMesh() = default;
    PolygonMesh(const PolygonMesh&) = default;
    PolygonMesh(PolygonMesh&&) = default;
    PolygonMesh& operator=(const PolygonMesh&) = default;
    PolygonMesh& operator=(PolygonMesh&&) = default;
    /// Meshes that carry more, such as their place in the scene, are kept and let go as meshes.
    virtual ~PolygonMesh() = default;

    OwnerPtr<IGeometry> Clone() const override;
    GeometryType GetType() const override { return GeometryType_PolygonMesh; }
    Box3f GetBoundingBox() const override { return GetBoundsOfPoints(vertices_); }

    /// Zero when no face holds the point.
    Vector3f GetSurfaceCoordinate(const Vector3f& point, IGeometryEvaluationContext* context) const override;

    /// Zero when no face holds the texture coordinate.
    Vector3f GetObjectCoordinate(const Vector3f& point, IGeometryEvaluationContext* context) const override;

    /// Zero when there are no faces.
    Vector3f GetClosestPoint(const Vector3f& point, IGeometryEvaluationContext* context) const override;

    std::unique_ptr<IGeometryEvaluationContext> CreateEvaluationContext() const override;

    unsigned GetVertexCount() const override { return unsigned(vertices_.size()); }
    void SetVertexCount(unsigned count) override { vertices_.resize(count); }
    const Vector3f& GetVertex(unsigned index) const override { return vertices_[index]; }
    void SetVertex(unsigned index, const Vector3f& position) override { vertices_[index] = position; }

    const Vector3f* GetVertices() const override;
    const Vector3f* GetVertexVelocities() const override;
    void SetVertexVelocities(const Vector3f* velocities) override;
    bool Set(const Vector3f* vertices, unsigned vertexCount, const int* faceVertexCounts, unsigned faceCount,
             const int* faceVertexIndices, const Vector3f* textureCoordinates, unsigned textureCoordinateCount,
             const int* textureCoordinateIndices) override;
    void GetTriangles(std::vector<Vector3i>& triangles) const override;
    void GetTrianglesAndQuads(std::vector<Vector3i>& triangles, std::vector<Vector4i>& quads) const override;
    unsigned GetTextureCoordinateCount() const override { return unsigned(textureCoordinates_.size()); }
    const Vector3f* GetTextureCoordinates() const override { return textureCoordinates_.data(); }
    void GetFaces(unsigned& faceCount, const int*& faceStartIndices, const int*& faceVertexIndices,
                  const int*& textureCoordinateIndices, unsigned& faceVertexIndexCount) const override;
    unsigned GetFaceCount() const override { return unsigned(faceStartIndices_.size()); }
    bool IsConvex() const override;
    const Vector3f& GetFaceVertex(unsigned face, unsigned corner) const override;
    const Vector3f& GetFaceNormal(unsigned face) const override { return faceNormals_[face]; }
    std::vector<Vector3f>& GetVertexNormals() const override { return vertexNormals_; }
    std::vector<int>& GetFaceMaterialIds() const override { return faceMaterialIds_; }

    /// Brings the face normals up to date with the vertices. False when a corner that it needs names no vertex.
    bool CalculateFaceNormals();

    unsigned GetFaceVertexCount(unsigned face) const;

    /// The vertices of the corners of a face.
    Span<const int> GetFaceVertexIndices(unsigned face) const;

    /// 0, with an assertion, for a corner past the last one of the mesh.
    unsigned GetFaceVertexIndex(unsigned face, unsigned corner) const;

    /// The first corner of the face that lies at the vertex, or -1.
    int GetVertexIndexOnFace(unsigned face, unsigned vertexIndex) const;

    unsigned GetTextureCoordinateIndex(unsigned face, unsigned corner) const {
        return faceTextureCoordinateIndices_[faceStartIndices_[face] + corner];
    }
    const Vector3f& GetTextureCoordinate(unsigned face, unsigned corner) const {
        return textureCoordinates_[GetTextureCoordinateIndex(face, corner)];
    }

    /// The texture coordinate of a point of one face. False when the face does not hold it or has no texture.
    bool GetSurfaceCoordinate(const Vector3f& point, unsigned face, Vector3f& result) const;

    /// The point of one face that has a texture coordinate. False when the face does not hold it or has no texture.
    bool GetObjectCoordinate(const Vector3f& point, unsigned face, Vector3f& result) const;

    /// Removes vertices, faces and texture coordinates. Vertex normals, velocities and material ids stay.
    void Clear();

    /// A hash of the faces and their vertex indices.
    std::uint32_t GetTopologyHash() const;

private:
    bool SetFaces(const int* vertexCounts, unsigned faceCount, const int* vertexIndices, const int* textureIndices);
    void SetTextureCoordinates(const Vector3f* textureCoordinates, unsigned textureCoordinateCount);

    std::vector<Vector3f> faceNormals_;
    std::vector<Vector3f> vertices_;
    mutable std::vector<Vector3f> vertexNormals_;
    std::vector<Vector3f> vertexVelocities_;
    std::vector<Vector3f> textureCoordinates_;
    std::vector<int> faceStartIndices_;
    std::vector<int> faceVertexIndices_;
    std::vector<int> faceTextureCoordinateIndices_;
    mutable std::vector<int> faceMaterialIds_;
};

}  // namespace Quorvel::Geometry
