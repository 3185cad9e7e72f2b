/*
 * Wraps `PolygonMesh` for clients, who hold a handle instead of a `shared_ptr`. A mesh is created
 * empty-handed, filled through the setters and read back by copying into the caller's arrays.
 */
#include "Ruvo/RuvoApi.h"
#include "Ruvo/solver/Mesh/PolygonMesh.h"

using Quorvel::Ruvo::PolygonMesh;

Ruvo_PolygonMesh* Ruvo_CreateMesh() {
    // The temporary `shared_ptr` ends with this statement, so `AcquireHandle` has to keep the mesh
    // alive until `ReleaseHandle`.
    return std::make_shared<PolygonMesh>()->AcquireHandle();
}

void Ruvo_DeleteMesh(Ruvo_PolygonMesh* mesh) {
    // Releases the handle instead of deleting the mesh, which other `shared_ptr` owners may still
    // use.
    if (mesh) PolygonMesh::FromHandle(mesh).ReleaseHandle();
}

void Ruvo_Mesh_SetVertices(Ruvo_PolygonMesh* mesh, const Ruvo_Vector3* vertices, int count) {
    PolygonMesh::FromHandle(mesh).SetVertices(vertices, count);
}

// No length is passed for `vertexIndices`; it follows from the counts. A triangle and a quad, with
// counts 3 and 4, take 7 indices.
void Ruvo_Mesh_SetFaces(Ruvo_PolygonMesh* mesh, const int* faceVertexCounts, int faceCount, const int* vertexIndices) {
    PolygonMesh::FromHandle(mesh).SetFaces(faceVertexCounts, faceCount, vertexIndices);
}

void Ruvo_Mesh_SetTriangles(Ruvo_PolygonMesh* mesh, int triangleCount, const int* indices) {
    PolygonMesh::FromHandle(mesh).SetTriangles(triangleCount, indices, false);
}

int Ruvo_Mesh_GetVertexCount(const Ruvo_PolygonMesh* mesh) {
    return PolygonMesh::FromHandle(mesh).GetVertexCount();
}

int Ruvo_Mesh_GetFaceCount(const Ruvo_PolygonMesh* mesh) {
    return PolygonMesh::FromHandle(mesh).GetFaceCount();
}

int Ruvo_Mesh_GetVertices(const Ruvo_PolygonMesh* mesh, Ruvo_Vector3* out, int maxCount) {
    return PolygonMesh::FromHandle(mesh).CopyVertices(out, maxCount);
}

// The limit counts triangles, not integers: for `maxTriangles` 2, `out` needs room for 6.
int Ruvo_Mesh_GetTriangles(const Ruvo_PolygonMesh* mesh, int* out, int maxTriangles) {
    return PolygonMesh::FromHandle(mesh).CopyTriangles(out, maxTriangles);
}
