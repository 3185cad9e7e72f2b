/*
 * Answers the engine's mesh interface from a host mesh. Range reads mostly go through Fill, which
 * calls a host accessor once per element, while GetCommonValue and GetHostValue convert between
 * the host's vectors and the engine's. Nothing is cached in the class, so a read asks the host
 * again each time. Larger jobs, such as converting the mesh, copying faces or finding surface
 * positions, are handed to the host layer in one call.
 */
#include "Plugins/PolygonMeshSA.h"

#include <algorithm>

namespace Quorvel::Plugins {

namespace {

/// Writes `valueAt(i)` for `count` indices from `first` on.
template <class T, class ValueAt>
void Fill(int first, int count, T* out, ValueAt valueAt) {
    // The first index shifts what is read, not where it is written: first 10 and count 3 read 10,
    // 11 and 12 into out[0] to out[2]. A count of 0 or less writes nothing. The caller provides
    // room for count values.
    for (int i = 0; i < count; ++i) out[i] = valueAt(first + i);
}

}  // namespace

void PolygonMeshSA::GetVertices(int first, int count, Vector3f* out) const {
    Fill(first, count, out, [&](int vertex) { return GetCommonValue(Plugins::GetVertex(mesh_, vertex)); });
}

void PolygonMeshSA::GetVertices(int first, int count, Geometry::Vector3d* out) const {
    Fill(first, count, out, [&](int vertex) {
        // Takes the components one by one, since the conversion used by the float overload would
        // give the shorter type.
        const HostVector position = Plugins::GetVertex(mesh_, vertex);
        return Geometry::Vector3d(position.x, position.y, position.z);
    });
}

void PolygonMeshSA::SetVertices(int first, int count, const Vector3f* positions) {
    // The mirror of reading: positions[0] goes to vertex first, positions[1] to the one after.
    for (int i = 0; i < count; ++i) SetVertex(mesh_, first + i, GetHostValue(positions[i]));
}

void PolygonMeshSA::GetTriangleVerticesIndices(int first, int count, Vector3i* out) const {
    Fill(first, count, out, [&](int triangle) {
        return Vector3i::Generate([&](int corner) { return GetFaceVertex(mesh_, triangle, corner); });
    });
}

Geometry::Vector3i PolygonMeshSA::GetTriangleTextureCoordinateIndices(int channel, int triangle) const {
    return Vector3i::Generate(
        [&](int corner) { return GetFaceTextureCoordinateIndex(mesh_, channel, triangle, corner); });
}

void PolygonMeshSA::GetTrianglePolygonIndices(int first, int count, Geometry::Vector2i* out) const {
    // Fill does not fit here, as the host function gives two numbers per triangle through
    // references instead of returning one.
    for (int i = 0; i < count; ++i) GetPolygonIndex(mesh_, first + i, out[i][0], out[i][1]);
}

void PolygonMeshSA::GetPolygonVertexIndices(int polygon, int firstCorner, int count, int* out) const {
    Fill(firstCorner, count, out, [&](int corner) { return GetPolygonVertexIndex(mesh_, polygon, corner); });
}

void PolygonMeshSA::SetPolygonVertexIndices(int polygon, int firstIndex, int count, const int* indices) {
    QV_ASSERT(firstIndex == 0);
    // A negative count is passed on as an empty range.
    SetFaceVertices(mesh_, polygon, {indices, std::max(count, 0)});
}

void PolygonMeshSA::GetPolygonTriangleIndices(int polygon, int first, int count, int* out) const {
    Fill(first, count, out, [&](int triangle) { return GetPolygonTriangleIndex(mesh_, polygon, triangle); });
}

int PolygonMeshSA::GetTextureCoordinateCount(int channel) const {
    return Plugins::GetTextureCoordinateCount(mesh_, channel);
}

void PolygonMeshSA::SetTextureCoordinateCount(int channel, int count) {
    Plugins::SetTextureCoordinateCount(mesh_, channel, count);
}

void PolygonMeshSA::GetPolygonTextureCoordinateIndices(int channel, int polygon, int firstCorner, int count,
                                                       int* out) const {
    Fill(firstCorner, count, out,
         [&](int corner) { return GetPolygonTextureCoordinateIndex(mesh_, channel, polygon, corner); });
}

void PolygonMeshSA::SetPolygonTextureVertexIndices(int channel, int polygon, int firstPolygonVertexIndex, int count,
                                                   const int* indices) {
    QV_ASSERT(firstPolygonVertexIndex == 0);
    // As with the vertex indices, the corners count from 0 and the indices go over in one call.
    SetFaceTextureVertexIndices(mesh_, channel, polygon, {indices, std::max(count, 0)});
}

void PolygonMeshSA::GetTextureCoordinates(int channel, int first, int count, Vector3f* out) const {
    Fill(first, count, out, [&](int index) { return GetCommonValue(GetTextureCoordinate(mesh_, channel, index)); });
}

void PolygonMeshSA::SetTextureCoordinates(int channel, int first, int count, const Vector3f* values) {
    for (int i = 0; i < count; ++i) SetTextureCoordinate(mesh_, channel, first + i, GetHostValue(values[i]));
}

void PolygonMeshSA::GetVertexColors(int triangle, int channel, int firstCorner, int count, Vector3f* out) const {
    // The host wants the corner before the channel, the reverse of this method's own order; both
    // are integers, so a swap would still compile.
    Fill(firstCorner, count, out,
         [&](int corner) { return GetCommonValue(GetVertexColor(mesh_, triangle, corner, channel)); });
}

void PolygonMeshSA::GetVertexNormals(int first, int count, Vector3f* out) const {
    Fill(first, count, out, [&](int vertex) { return GetCommonValue(GetVertexNormalDirection(mesh_, vertex)); });
}

Geometry::Vector3f PolygonMeshSA::GetTriangleNormalDirection(int triangle) const {
    return GetCommonValue(Plugins::GetTriangleNormalDirection(mesh_, triangle));
}

void PolygonMeshSA::SetVertexNormal(int vertex, const Vector3f& normal) {
    Plugins::SetVertexNormal(mesh_, vertex, GetHostValue(normal));
}

void PolygonMeshSA::GetTriangleVertexNormals(int triangle, int firstCorner, int count, Vector3f* out) const {
    Fill(firstCorner, count, out,
         [&](int corner) { return GetCommonValue(GetVertexNormalDirection(mesh_, triangle, corner)); });
}

void PolygonMeshSA::GetPolygonVertexNormals(int polygon, int firstCorner, int count, Vector3f* out,
                                            GetPolygonVertexNormalsContext&) const {
    Fill(firstCorner, count, out, [&](int corner) {
        // Two steps: the corner gives a vertex, and the vertex its normal. If corner 2 of the
        // polygon is vertex 40, the result is the normal of vertex 40, the same in every polygon
        // that shares it.
        return GetCommonValue(GetVertexNormalDirection(mesh_, GetPolygonVertexIndex(mesh_, polygon, corner)));
    });
}

bool PolygonMeshSA::ConvertToNativeMesh(Geometry::IPolygonMesh& mesh, bool vertices, bool faces,
                                        bool textureCoordinates, bool vertexNormals, bool triangles) const {
    // The handle as first argument selects the host layer's overload. Passing the object itself
    // would select the overload below, which calls this method, and the two would recurse without
    // end.
    return GetCommonValue(mesh_, mesh, vertices, faces, textureCoordinates, vertexNormals, triangles);
}

void PolygonMeshSA::GetSurfaceDependenciesFromPositions(const std::vector<Vector3f>& positions,
                                                        std::vector<Geometry::MeshSurfacePosition>& result,
                                                        void*) const {
    Plugins::GetSurfaceDependenciesFromPositions(mesh_, positions, result);
}

void PolygonMeshSA::CopyFacesFromMesh(const IPolygonMeshSA& source, int firstPolygon) {
    // The cast runs before the copy starts, so a source of another kind leaves this mesh as it
    // was.
    Plugins::CopyFacesFromMesh(mesh_, dynamic_cast<const PolygonMeshSA&>(source).mesh_, firstPolygon);
}

bool GetCommonValue(const Geometry::IPolygonMeshSA& mesh, Geometry::IPolygonMesh& target, bool vertices, bool faces,
                    bool textureCoordinates, bool normals, bool triangles) {
    // A mesh of another class throws std::bad_cast here, before the target is touched. The five
    // flags are all bool, so their order must be kept by hand.
    return dynamic_cast<const PolygonMeshSA&>(mesh).ConvertToNativeMesh(target, vertices, faces, textureCoordinates,
                                                                        normals, triangles);
}

}  // namespace Quorvel::Plugins
