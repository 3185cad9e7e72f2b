/*
 * Tells whether a mesh carries texture coordinates, normals per vertex and material ids per face,
 * and turns a corner into a checked texture index.
 */
#pragma once

#include "Geometry/Native/PolygonMesh.h"

namespace Quorvel::Plumara::StripMeshData {

/// Every corner names a texture coordinate slot.
inline bool HasTextureCoordinates(const Geometry::PolygonMesh& mesh) {
    unsigned faceCount = 0, cornerCount = 0;
    const int *starts = nullptr, *vertices = nullptr, *textureIndices = nullptr;
    mesh.GetFaces(faceCount, starts, vertices, textureIndices, cornerCount);
    return mesh.GetTextureCoordinateCount() > 0 && textureIndices != nullptr;
}

/// A corner's texture coordinate index, or -1 when it names none.
inline int GetCornerTextureIndex(const Geometry::PolygonMesh& mesh, int face, int corner) {
    if (face < 0 || corner < 0) return -1;
    // Held as unsigned, a negative index becomes huge and fails the same comparison as one past
    // the end.
    const unsigned index = mesh.GetTextureCoordinateIndex(face, corner);
    return index < mesh.GetTextureCoordinateCount() ? int(index) : -1;
}

inline bool HasVertexNormals(const Geometry::PolygonMesh& mesh) {
    // A mesh without vertices has no normals, though both sizes are then zero and match.
    return !mesh.GetVertexNormals().empty() && mesh.GetVertexNormals().size() == mesh.GetVertexCount();
}

inline bool HasMaterialIds(const Geometry::PolygonMesh& mesh) {
    return !mesh.GetFaceMaterialIds().empty() && mesh.GetFaceMaterialIds().size() == mesh.GetFaceCount();
}

}  // namespace Quorvel::Plumara::StripMeshData
