/*
 * Implements the host-generic mesh functions on top of `TriangleMeshAccess`. A handle is a raw
 * pointer that `BeginEditing` creates and `EndEditing` gives back; the functions between the two
 * mostly just forward to it, and unless they test for null they need a live handle. Whole meshes
 * are converted straight from the parsed `TriangleMesh`, whose corners index both vertices and
 * texture coordinates. What this host cannot do prints a console line and returns an empty value.
 */
#include "Plugins/HostMesh.h"

#include <algorithm>
#include <numeric>

#include "Geometry/Native/IPolygonMesh.h"
#include "NativeTools/ParallelFor.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"

namespace Quorvel::Plugins {

using Geometry::Vector3f;
using Handle = HostTriangleMeshAccessHandle;

namespace {

void ReportUnsupported(const char* signature) {
    Maxon::C4D::PlPrintf("NOT IMPLEMENTED::%s", signature);
}

// Adds to what `result` already holds, and converts the host's vectors to the common type one by
// one.
void AppendNarrowed(const std::vector<Vector>& values, std::vector<Vector3f>& result) {
    result.reserve(result.size() + values.size());
    for (const Vector& value : values) result.push_back(GetCommonValue(value));
}

/// The faces of a mesh as their sizes and the corners that they are made of.
struct FaceCorners {
    // The corners of all faces lie one after the other, and a size tells how many of them belong
    // to its face.
    std::vector<int> sizes, corners;
};

FaceCorners ListFaces(const TriangleMesh& mesh, bool triangles) {
    // Six entries in `triangleCorners_` make two triangles: sizes {3, 3}, with the entries
    // themselves as corners.
    if (triangles) return {std::vector<int>(mesh.triangleCorners_.size() / 3, 3), mesh.triangleCorners_};
    FaceCorners faces{mesh.polygonVertexCounts_, std::vector<int>(mesh.cornerVertexIndices_.size())};
    // Polygons use their corners in stored order, so the list is a plain count: sizes {4, 3} go
    // with corners 0 to 6.
    std::iota(faces.corners.begin(), faces.corners.end(), 0);
    return faces;
}

template <class T>
const T* DataOrNull(const std::vector<T>& values) {
    // `data()` of an empty vector need not be null, and the target is to get a null pointer for a
    // component that was not asked for.
    return values.empty() ? nullptr : values.data();
}

}  // namespace

// This host parses all of a mesh at once, whatever components are asked for.

void BeginEditing(Handle& mesh, HostTriangleMesh& source, bool readOnly, TriangleMeshComponents) {
    // Overwrites the handle without releasing what it held, so it must not be open already.
    mesh = new TriangleMeshAccess(source, readOnly);
}

void BeginEditing(Handle& mesh, const HostTriangleMesh& source, TriangleMeshComponents) {
    mesh = new TriangleMeshAccess(source, false);
}

void EndEditing(Handle& mesh) {
    // Deletes the access and clears the handle only when `Release` reports that no use is left;
    // otherwise the handle keeps pointing to it. A null handle is left alone.
    if (mesh && mesh->Release() == 0) delete std::exchange(mesh, nullptr);
}

bool GetCommonValue(const HostPolygonMesh& mesh, Geometry::IPolygonMesh& target, bool vertices, bool faces,
                    bool textureCoordinates, bool normals, bool triangles) {
    // Returns before anything is written, so the target keeps its old content.
    if (mesh.IsEmpty()) return false;
    const TriangleMesh& source = *mesh.GetTriangleMesh();

    const auto [faceSizes, corners] = faces ? ListFaces(source, triangles) : FaceCorners();
    std::vector<int> faceVertices(corners.size());
    // Faces are listed by corner; the target wants vertices, so each corner is looked up. The
    // corners are kept, as they serve again as the texture indices.
    std::ranges::transform(corners, faceVertices.begin(), [&](int corner) { return source.GetCornerVertex(corner); });

    std::vector<Vector3f> positions, coordinates;
    if (vertices) AppendNarrowed(source.vertices_, positions);
    // Normals go straight into the target's own list, whereas positions and coordinates are
    // gathered here and handed over by `Set`.
    if (normals) AppendNarrowed(source.vertexNormals_, target.GetVertexNormals());
    if (textureCoordinates && !source.textureChannels_.empty()) {
        AppendNarrowed(source.textureChannels_.front().coordinates, coordinates);
        // The corners are used as indices into the coordinates, so there must be at least one
        // coordinate for each corner. With 24 corners and 20 coordinates the list grows to 24; a
        // longer list is not cut.
        coordinates.resize(std::max(coordinates.size(), source.cornerVertexIndices_.size()));
    }
    // Without coordinates the texture indices are null as well, so that they never point into an
    // empty list.
    target.Set(DataOrNull(positions), unsigned(positions.size()), DataOrNull(faceSizes), unsigned(faceSizes.size()),
               DataOrNull(faceVertices), DataOrNull(coordinates), unsigned(coordinates.size()),
               coordinates.empty() ? nullptr : DataOrNull(corners));
    return true;
}

bool GetCommonValue(Handle mesh, Geometry::IPolygonMesh& target, bool vertices, bool faces, bool textureCoordinates,
                    bool normals, bool triangles) {
    return mesh && GetCommonValue(mesh->GetMesh(), target, vertices, faces, textureCoordinates, normals, triangles);
}

void GetSurfaceDependenciesFromPositions(Handle mesh, Span<const Vector3f> positions,
                                         std::vector<Geometry::MeshSurfacePosition>& result) {
    // Results are appended. Room is made before the loop, because growing the vector inside it
    // would move the slots under other threads. With 5 results present and 3 positions, the
    // threads fill slots 5 to 7, one each.
    const std::size_t first = result.size();
    result.resize(first + positions.size());
    ParallelForEach(0, positions.size(), [&](int i) {
        Vector weights;
        // Called from several threads on the same access, so `GetClosestPoint` has to allow that.
        mesh->GetClosestPoint(GetHostValue(positions[i]), weights, result[first + i].faceIndex);
        result[first + i].barycentricCoordinate = GetCommonValue(weights);
    });
}

int GetVertexCount(Handle mesh) {
    return mesh->GetVertexCount();
}

void SetVertexCount(Handle mesh, int count) {
    mesh->SetVertexCount(count);
}

HostVector GetVertex(Handle mesh, int vertex) {
    return mesh->GetVertex(vertex);
}

void SetVertex(Handle mesh, int vertex, const HostVector& position) {
    mesh->SetVertex(vertex, position);
}

void SelectVertex(Handle mesh, int vertex, bool on) {
    mesh->SetVertexSelection(vertex, on);
}

Geometry::Box3f GetBoundingBox(Handle mesh) {
    return mesh->GetBoundingBox();
}

int GetFaceCount(Handle mesh) {
    return mesh->GetFaceCount();
}

void SetFaceCount(Handle mesh, int count, int faceSize) {
    mesh->SetFaceCount(count, faceSize);
}

int GetSelectedFaceCount(Handle mesh) {
    return mesh->GetFaceCount();
}

// The face index is ignored, since the access has one size for all its faces.
int GetFaceVertexCount(Handle mesh, int) {
    return mesh->GetFaceVertexCount();
}

void SetFaceVertices(Handle mesh, int face, Span<const int> vertices) {
    mesh->SetFaceVertices(face, vertices);
}

void SetFaceVertex(Handle mesh, int face, int corner, int vertex) {
    mesh->SetFaceVertex(face, corner, vertex);
}

void CopyFacesFromMesh(Handle mesh, Handle source, int firstFace) {
    mesh->CopyMeshData(*source, firstFace);
}

std::uint16_t GetMaterialID(Handle mesh, int face) {
    // Keeps the low 16 bits: an id of 65537 comes back as 1, and -1 as 65535.
    return std::uint16_t(mesh->GetFaceMaterialId(face));
}

void SetFaceMaterialId(Handle mesh, int face, std::uint16_t id) {
    mesh->SetFaceMaterialId(face, id);
}

int GetPolygonVertexCount(Handle mesh, int polygon) {
    return mesh->GetPolygonVertexCount(polygon);
}

int GetPolygonVertexIndex(Handle mesh, int polygon, int corner) {
    return mesh->GetPolygonPointIndex(polygon, corner);
}

int GetPolygonTriangleCount(Handle mesh, int polygon) {
    return mesh->GetPolygonTriangleCount(polygon);
}

int GetPolygonTriangleIndex(Handle mesh, int polygon, int triangleInPolygon) {
    return mesh->GetPolygonTriangleIndex(polygon, triangleInPolygon);
}

int GetTriangleFaceCount(Handle mesh) {
    return mesh->GetTriangleFaceCount();
}

// `triangle` is an index among triangles, not among polygons; `GetPolygonTriangleIndex` leads from
// a polygon to its triangles.
int GetFaceVertex(Handle mesh, int triangle, int corner) {
    return mesh->GetTrianglePointIndex(triangle, corner);
}

void GetPolygonIndex(Handle mesh, int triangle, int& polygon, int& triangleInPolygon) {
    mesh->GetTrianglePolygonIndex(triangle, polygon, triangleInPolygon);
}

// Null is enough here, because the normal lookup that accepts a context ignores it.
std::shared_ptr<void> CreateVertexNormalContext(Handle) {
    return nullptr;
}

HostVector GetVertexNormalDirection(Handle mesh, int vertex) {
    return mesh->GetVertexNormal(vertex);
}

HostVector GetVertexNormalDirection(Handle mesh, int triangle, int corner, const void*) {
    // Goes through the corner's vertex, so triangles that share a vertex get the same normal
    // there.
    return mesh->GetVertexNormal(mesh->GetTrianglePointIndex(triangle, corner));
}

HostVector GetTriangleNormalDirection(Handle mesh, int triangle) {
    return mesh->GetTriangleNormal(triangle);
}

void SetVertexNormal(Handle mesh, int vertex, const HostVector& normal) {
    mesh->SetVertexNormal(vertex, normal);
}

bool HasTextureCoordinates(const HostTriangleMesh&) {
    // Does not look at the mesh. Whether a certain channel exists is answered by
    // `HasTextureChannel`, which needs an open handle.
    return true;
}

bool HasTextureChannel(Handle mesh, int channel) {
    // Channels count from 0: with two of them, 0 and 1 pass, while -1 and 2 do not.
    return channel >= 0 && channel < mesh->GetTextureChannelCount();
}

int GetTextureChannelCount(Handle mesh) {
    return mesh->GetTextureChannelCount();
}

void SetTextureChannelCount(Handle mesh, int count) {
    mesh->SetTextureChannelCount(count);
}

int GetTextureCoordinateCount(Handle mesh, int channel) {
    return mesh->GetTextureCoordinateCount(channel);
}

void SetTextureCoordinateCount(Handle mesh, int channel, int count) {
    mesh->SetTextureCoordinateCount(channel, count);
}

HostVector GetTextureCoordinate(Handle mesh, int channel, int index) {
    return mesh->GetTextureCoordinate(channel, index);
}

void SetTextureCoordinate(Handle mesh, int channel, int index, const HostVector& uvw) {
    mesh->SetTextureCoordinate(channel, index, uvw);
}

// The result indexes the coordinates of `channel`, not the vertices, so it belongs with
// `GetTextureCoordinate` for the same channel.
int GetPolygonTextureCoordinateIndex(Handle mesh, int channel, int polygon, int corner) {
    return mesh->GetPolygonTextureCoordinateIndex(channel, polygon, corner);
}

int GetFaceTextureCoordinateIndex(Handle mesh, int channel, int face, int corner) {
    return mesh->GetFaceTextureCoordinateIndex(channel, face, corner);
}

void SetFaceTextureVertexIndices(Handle mesh, int channel, int face, Span<const int> indices) {
    mesh->SetFaceTextureVertexIndices(channel, face, indices);
}

// What this host lacks

bool IsFaceSelected(Handle, int) {
    // Prints on every call, so a loop over the faces fills the console with one line for each.
    ReportUnsupported("IsFaceSelected( const HostTriangleMeshAccessHandle&, unsigned )");
    return false;
}

bool IsVertexSelected(Handle, int) {
    ReportUnsupported("IsVertexSelected( const HostTriangleMeshAccessHandle&, unsigned )");
    return false;
}

HostTextureAccessHandle GetTextureAccessHandle(const HostTriangleMesh&) {
    // Callers get null and have to cope without direct access to the coordinates; the functions
    // that take a handle work without it.
    ReportUnsupported("GetTextureAccessHandle( const HostTriangleMesh& )");
    return nullptr;
}

void ReleaseTextureAccessHandle(HostTextureAccessHandle textures) {
    // Silent for null, the one handle that `GetTextureAccessHandle` gives out, so a matching pair
    // of calls prints a single line.
    if (textures) ReportUnsupported("ReleaseTextureAccessHandle( HostTextureAccessHandle )");
}

const HostVector* GetTextureCoordinates(HostTextureAccessHandle, int) {
    ReportUnsupported("GetTextureCoordinates( const HostTextureAccessHandle, const int )");
    return nullptr;
}

const HostTriangleTextureFace* GetTextureFaces(HostTextureAccessHandle, int) {
    ReportUnsupported("GetTextureFaces( const HostTextureAccessHandle, const int )");
    return nullptr;
}

int GetTextureCoordinateIndex(const HostTriangleTextureFace&, int) {
    ReportUnsupported("GetTextureCoordinateIndex( const HostTriangleTextureFace&, unsigned  )");
    return 0;
}

void PrepareVertexColorChannel(Handle, int) {
    ReportUnsupported("PrepareVertexColorChannel( const HostTriangleMeshAccessHandle&, unsigned )");
}

HostVector GetVertexColor(Handle, int, int, int) {
    ReportUnsupported("HostTriangleMeshAccessHandle&, unsigned, unsigned, unsigned )");
    return {};
}

int GetVertexColorCount(Handle) {
    // A count of 0 keeps a caller that loops over the colours from asking for one.
    ReportUnsupported("GetVertexColorCount( const HostTriangleMeshAccessHandle& )");
    return 0;
}

void TransferVertexNormals(Handle, std::vector<Handle>&, int) {
    ReportUnsupported(
        "TransferVertexNormals( HostTriangleMeshAccessHandle&, std::vector<HostTriangleMeshAccessHandle>&, int )");
}

bool GetHostValue(const Geometry::IPolygonMesh&, HostPolygonMesh&, const Geometry::Xform3f*) {
    // The target mesh is left untouched, and false tells the caller so.
    ReportUnsupported("GetHostValue( const IPolygonMesh&, HostPolygonMesh&, const Xform3* )");
    return false;
}

}  // namespace Quorvel::Plugins
