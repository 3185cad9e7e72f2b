#pragma once

#include <vector>

#include "Geometry/Native/IPointCloud.h"

namespace Quorvel::Geometry {

/// A point cloud with faces of any number of corners, held in flat arrays.
class IPolygonMesh : public IPointCloud {
public:
    /// Null when there are none.
    virtual const Vector3f* GetVertices() const = 0;

    /// Null when there are none.
    virtual const Vector3f* GetVertexVelocities() const = 0;

    /// Copies one velocity for each vertex.
    virtual void SetVertexVelocities(const Vector3f* velocities) = 0;

    /// Replaces vertices, faces and texture coordinates, and computes the face normals; a null array stands for none.
    /// Vertex normals, velocities and material ids stay. False when a corner count is negative, or when one of the
    /// first three corners of a face names no vertex.
    virtual bool Set(const Vector3f* vertices, unsigned vertexCount, const int* faceVertexCounts, unsigned faceCount,
                     const int* faceVertexIndices, const Vector3f* textureCoordinates, unsigned textureCoordinateCount,
                     const int* textureCoordinateIndices) = 0;

    /// Appends the fan of triangles of every face.
    virtual void GetTriangles(std::vector<Vector3i>& triangles) const = 0;

    /// Appends the fan of quads of every face, and the triangle that an odd number of corners leaves over.
    virtual void GetTrianglesAndQuads(std::vector<Vector3i>& triangles, std::vector<Vector4i>& quads) const = 0;

    virtual unsigned GetTextureCoordinateCount() const = 0;
    virtual const Vector3f* GetTextureCoordinates() const = 0;

    /// The first corner of each face, and the vertex and texture coordinate of each corner. An empty array is null.
    virtual void GetFaces(unsigned& faceCount, const int*& faceStartIndices, const int*& faceVertexIndices,
                          const int*& textureCoordinateIndices, unsigned& faceVertexIndexCount) const = 0;

    virtual unsigned GetFaceCount() const = 0;

    /// True when no vertex lies in front of any face.
    virtual bool IsConvex() const = 0;

    /// The position of a corner of a face.
    virtual const Vector3f& GetFaceVertex(unsigned face, unsigned corner) const = 0;

    /// The unit normal of the face's first three corners, as they lay at the last `Set`.
    virtual const Vector3f& GetFaceNormal(unsigned face) const = 0;

    /// One normal a vertex, or none. The mesh only keeps them; whoever has them fills them in.
    virtual std::vector<Vector3f>& GetVertexNormals() const = 0;

    /// One id a face, or none. The mesh only keeps them; whoever has them fills them in.
    virtual std::vector<int>& GetFaceMaterialIds() const = 0;

protected:
    ~IPolygonMesh() = default;
};

/// Makes `mesh` one quad in the XY plane, centred on the origin and facing -Z.
void GeneratePlane(float width, float length, IPolygonMesh& mesh);

}  // namespace Quorvel::Geometry
