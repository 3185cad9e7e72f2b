#pragma once

// What the host-generic layer asks of the host's meshes. Each host integration defines these.
// A mesh is reached through a handle, which `BeginEditing` opens; all functions from `GetVertexCount` on need it open.

#include <memory>
#include <vector>

#include "Geometry/Native/Box.h"
#include "Geometry/Native/SurfacePosition.h"
#include "NativeTools/Span.h"
#include "Plugins/HostVector.h"

namespace Quorvel::Geometry {
class IPolygonMesh;
}

namespace Quorvel::Plugins {

class PolygonObjectWrapper;
class TriangleMeshAccess;
struct HostTextureAccess;
struct HostTriangleTextureFace;

using HostTriangleMesh = PolygonObjectWrapper;
using HostPolygonMesh = PolygonObjectWrapper;
using HostTriangleMeshAccessHandle = TriangleMeshAccess*;
using HostTextureAccessHandle = HostTextureAccess*;

/// What a caller needs of a mesh, for hosts that prepare its parts on demand.
enum class TriangleMeshComponents { None = 0, All = 0x7fffffff };

// Opening and closing

inline void Initialize(HostTriangleMeshAccessHandle& mesh) {
    mesh = nullptr;
}

inline bool IsBeingEdited(HostTriangleMeshAccessHandle mesh) {
    return mesh != nullptr;
}

/// Opens a handle that is not open. Unless it is read-only, a mesh built through it reaches the host when it is closed.
void BeginEditing(HostTriangleMeshAccessHandle& mesh, HostTriangleMesh& source, bool readOnly,
                  TriangleMeshComponents components = {});
void BeginEditing(HostTriangleMeshAccessHandle& mesh, const HostTriangleMesh& source,
                  TriangleMeshComponents components = {});

/// Gives up one reference. The last one closes the mesh and makes the handle null.
void EndEditing(HostTriangleMeshAccessHandle& mesh);

// Conversion. False, and `target` unchanged, for a closed handle or a mesh without vertices.
// Only the first texture channel is taken, and the normals are appended to those that `target` has.

bool GetCommonValue(const HostPolygonMesh& mesh, Geometry::IPolygonMesh& target, bool vertices, bool faces,
                    bool textureCoordinates, bool normals, bool triangles);
bool GetCommonValue(HostTriangleMeshAccessHandle mesh, Geometry::IPolygonMesh& target, bool vertices, bool faces,
                    bool textureCoordinates, bool normals, bool triangles);

// Vertices

int GetVertexCount(HostTriangleMeshAccessHandle mesh);
void SetVertexCount(HostTriangleMeshAccessHandle mesh, int count);
HostVector GetVertex(HostTriangleMeshAccessHandle mesh, int vertex);
void SetVertex(HostTriangleMeshAccessHandle mesh, int vertex, const HostVector& position);
Geometry::Box3f GetBoundingBox(HostTriangleMeshAccessHandle mesh);

// Faces

int GetFaceCount(HostTriangleMeshAccessHandle mesh);
void SetFaceCount(HostTriangleMeshAccessHandle mesh, int count, int faceSize);
int GetSelectedFaceCount(HostTriangleMeshAccessHandle mesh);
int GetFaceVertexCount(HostTriangleMeshAccessHandle mesh, int face);
void SetFaceVertices(HostTriangleMeshAccessHandle mesh, int face, Span<const int> vertices);
void SetFaceVertex(HostTriangleMeshAccessHandle mesh, int face, int corner, int vertex);
void CopyFacesFromMesh(HostTriangleMeshAccessHandle mesh, HostTriangleMeshAccessHandle source, int firstFace);
std::uint16_t GetMaterialID(HostTriangleMeshAccessHandle mesh, int face);
void SetFaceMaterialId(HostTriangleMeshAccessHandle mesh, int face, std::uint16_t id);

// Polygons and the triangles that they split into

int GetPolygonVertexCount(HostTriangleMeshAccessHandle mesh, int polygon);
int GetPolygonVertexIndex(HostTriangleMeshAccessHandle mesh, int polygon, int corner);
int GetPolygonTriangleCount(HostTriangleMeshAccessHandle mesh, int polygon);
int GetPolygonTriangleIndex(HostTriangleMeshAccessHandle mesh, int polygon, int triangleInPolygon);
int GetTriangleFaceCount(HostTriangleMeshAccessHandle mesh);
int GetFaceVertex(HostTriangleMeshAccessHandle mesh, int triangle, int corner);
void GetPolygonIndex(HostTriangleMeshAccessHandle mesh, int triangle, int& polygon, int& triangleInPolygon);

/// Appends the closest point of the mesh for each position.
void GetSurfaceDependenciesFromPositions(HostTriangleMeshAccessHandle mesh, Span<const Geometry::Vector3f> positions,
                                         std::vector<Geometry::MeshSurfacePosition>& result);

// Normals

std::shared_ptr<void> CreateVertexNormalContext(HostTriangleMeshAccessHandle mesh);
HostVector GetVertexNormalDirection(HostTriangleMeshAccessHandle mesh, int vertex);
HostVector GetVertexNormalDirection(HostTriangleMeshAccessHandle mesh, int triangle, int corner,
                                    const void* context = nullptr);
HostVector GetTriangleNormalDirection(HostTriangleMeshAccessHandle mesh, int triangle);
void SetVertexNormal(HostTriangleMeshAccessHandle mesh, int vertex, const HostVector& normal);

// Texture coordinates

bool HasTextureCoordinates(const HostTriangleMesh& mesh);
bool HasTextureChannel(HostTriangleMeshAccessHandle mesh, int channel);
int GetTextureChannelCount(HostTriangleMeshAccessHandle mesh);
void SetTextureChannelCount(HostTriangleMeshAccessHandle mesh, int count);
int GetTextureCoordinateCount(HostTriangleMeshAccessHandle mesh, int channel);
void SetTextureCoordinateCount(HostTriangleMeshAccessHandle mesh, int channel, int count);
HostVector GetTextureCoordinate(HostTriangleMeshAccessHandle mesh, int channel, int index);
void SetTextureCoordinate(HostTriangleMeshAccessHandle mesh, int channel, int index, const HostVector& uvw);
int GetPolygonTextureCoordinateIndex(HostTriangleMeshAccessHandle mesh, int channel, int polygon, int corner);
int GetFaceTextureCoordinateIndex(HostTriangleMeshAccessHandle mesh, int channel, int face, int corner);
void SetFaceTextureVertexIndices(HostTriangleMeshAccessHandle mesh, int channel, int face, Span<const int> indices);

// Optional: a host that lacks one of these says so on its console and answers with zero.

bool IsFaceSelected(HostTriangleMeshAccessHandle mesh, int face);
bool IsVertexSelected(HostTriangleMeshAccessHandle mesh, int vertex);
void SelectVertex(HostTriangleMeshAccessHandle mesh, int vertex, bool on);
HostTextureAccessHandle GetTextureAccessHandle(const HostTriangleMesh& mesh);
void ReleaseTextureAccessHandle(HostTextureAccessHandle textures);
const HostVector* GetTextureCoordinates(HostTextureAccessHandle textures, int channel);
const HostTriangleTextureFace* GetTextureFaces(HostTextureAccessHandle textures, int channel);
int GetTextureCoordinateIndex(const HostTriangleTextureFace& face, int corner);
int GetVertexColorCount(HostTriangleMeshAccessHandle mesh);
void PrepareVertexColorChannel(HostTriangleMeshAccessHandle mesh, int channel);
HostVector GetVertexColor(HostTriangleMeshAccessHandle mesh, int triangle, int corner, int channel);
void TransferVertexNormals(HostTriangleMeshAccessHandle mesh, std::vector<HostTriangleMeshAccessHandle>& sources,
                           int offset);
bool GetHostValue(const Geometry::IPolygonMesh& mesh, HostPolygonMesh& target, const Geometry::Xform3f* transform);

/// The value at a point of a triangle, from `valueAt(corner)`.
template <class ValueAt>
HostVector BlendCorners(const HostVector& weights, ValueAt valueAt) {
    const HostVector a = valueAt(0), b = valueAt(1), c = valueAt(2);
    const auto blend = [&](double HostVector::*axis) {
        return weights.x * a.*axis + weights.y * b.*axis + weights.z * c.*axis;
    };
    return {blend(&HostVector::x), blend(&HostVector::y), blend(&HostVector::z)};
}

/// The vertex colour at a point of a triangle.
inline HostVector GetVertexColor(HostTriangleMeshAccessHandle mesh, int triangle, const HostVector& weights,
                                 int channel) {
    return BlendCorners(weights, [&](int corner) { return GetVertexColor(mesh, triangle, corner, channel); });
}

}  // namespace Quorvel::Plugins
