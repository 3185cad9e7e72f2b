/*
 * Builds per-triangle and per-polygon lookups on top of the virtual accessors. Each one fetches
 * the corner indices first and then reads the elements one by one, because the corners of a face
 * need not be consecutive in the mesh.
 */
#include "Geometry/Native/IPolygonMeshSA.h"

namespace Quorvel::Geometry {

std::array<Vector3f, 3> IPolygonMeshSA::GetTriangleVertices(int triangle) const {
    const Vector3i indices = GetTriangleVertexIndices(triangle);
    std::array<Vector3f, 3> corners;
    for (int k = 0; k < 3; ++k) GetVertices(indices[k], 1, &corners[k]);
    return corners;
}

std::array<Vector3d, 3> IPolygonMeshSA::GetTriangleVerticesInDouble(int triangle) const {
    const Vector3i indices = GetTriangleVertexIndices(triangle);
    std::array<Vector3d, 3> corners;
    // The type of the output pointer selects the double overload, so the positions do not pass
    // through float.
    for (int k = 0; k < 3; ++k) GetVertices(indices[k], 1, &corners[k]);
    return corners;
}

std::array<Vector3f, 3> IPolygonMeshSA::GetTriangleTextureCoordinates(int channel, int triangle) const {
    const Vector3i indices = GetTriangleTextureCoordinateIndices(channel, triangle);
    std::array<Vector3f, 3> corners;
    for (int k = 0; k < 3; ++k) GetTextureCoordinates(channel, indices[k], 1, &corners[k]);
    return corners;
}

std::vector<Vector3f> IPolygonMeshSA::GetPolygonTextureCoordinates(int channel, int polygon) const {
    const int count = GetPolygonVertexCount(polygon);
    std::vector<int> indices(count);
    // Texture coordinates have their own indices for each channel; vertex indices would pick the
    // wrong elements.
    GetPolygonTextureCoordinateIndices(channel, polygon, 0, count, indices.data());
    std::vector<Vector3f> corners(count);
    for (int k = 0; k < count; ++k) GetTextureCoordinates(channel, indices[k], 1, &corners[k]);
    return corners;
}

Vector3f IPolygonMeshSA::GetVertexNormal(int triangle, const Vector3f& barycentric, bool normalize) const {
    const Vector3i indices = GetTriangleVertexIndices(triangle);
    Vector3f normals[3];
    for (int k = 0; k < 3; ++k) {
        GetVertexNormals(indices[k], 1, &normals[k]);
        // Gives each corner equal influence before weighting. The blend can still be shorter than
        // one: two perpendicular unit normals at half weight each give about 0.71.
        if (normalize) normals[k] = normals[k].normalized();
    }
    return MeshSurfacePosition{triangle, barycentric}.Interpolate(normals);
}

}  // namespace Quorvel::Geometry
