/*
 * Holds a mesh of the solver library, owned or merely referred to, and copies arrays in and out of
 * it, with each array read back sized by a count asked for first.
 */
#include "Ruvo/PolygonMeshHandle.h"

#include "Ruvo/SharedHandle.h"

namespace Quorvel::Ruvo {

PolygonMeshHandle::PolygonMeshHandle()
    : handle_(MakeSharedHandle(RuvoLibrary.CreateMesh, RuvoLibrary.DeleteMesh, "Mesh creation failed")) {}

// The deleter does nothing, so the caller must keep the mesh alive for as long as any copy uses
// it.
PolygonMeshHandle::PolygonMeshHandle(Ruvo_PolygonMesh* mesh) : handle_(mesh, [](Ruvo_PolygonMesh*) {}) {
    if (!mesh) throw std::runtime_error("Attempted mesh creation with null pointer");
    RuvoLibrary.CheckVersion();
}

void PolygonMeshHandle::SetVertices(Span<const Ruvo_Vector3> vertices) {
    RuvoLibrary.Mesh_SetVertices(Get(), vertices.data(), vertices.size());
}

void PolygonMeshHandle::SetTriangles(Span<const int> indices) {
    // Seven indices make 7 / 3 = 2 triangles.
    RuvoLibrary.Mesh_SetTriangles(Get(), indices.size() / 3, indices.data());
}

int PolygonMeshHandle::GetVertexCount() const {
    return RuvoLibrary.Mesh_GetVertexCount(Get());
}

int PolygonMeshHandle::GetFaceCount() const {
    return RuvoLibrary.Mesh_GetFaceCount(Get());
}

std::vector<Ruvo_Vector3> PolygonMeshHandle::GetVertices() const {
    const int count = GetVertexCount();
    std::vector<Ruvo_Vector3> vertices(count);
    if (count > 0) RuvoLibrary.Mesh_GetVertices(Get(), vertices.data(), count);
    return vertices;
}

std::vector<int> PolygonMeshHandle::GetTriangles() const {
    const int count = GetFaceCount();
    // In `int`, the product would overflow from 715827883 faces on.
    std::vector<int> indices(std::size_t{3} * count);
    // The limit counts triangles, not indices.
    if (count > 0) RuvoLibrary.Mesh_GetTriangles(Get(), indices.data(), count);
    return indices;
}

}  // namespace Quorvel::Ruvo
