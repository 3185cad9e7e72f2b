/*
 * Reads and edits the triangle mesh of a wrapper by index, and writes a built mesh into the
 * wrapper's polygon object on Commit or, failing that, on destruction. A mesh is built by sizing
 * its lists first, since the setters do not grow them, or by appending another access's faces with
 * CopyMeshData. Edits of positions and faces reset the closest-point tree, which the next
 * GetClosestPoint builds again. The ray collider reads the polygon object instead, so Commit drops
 * it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "NativeTools/Log.h"
#include "Platform/Host/Modeling/GeRayCollider.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/HostMeshWriter.h"

namespace Quorvel::Plugins {

using Maxon::C4D::PlPrintf;

namespace {

/// The texture coordinate index of a corner that has none.
constexpr int NoCoordinate = -1;

// A negative int index turns into a huge size, so the one comparison rejects it along with those
// past the end.
template <class T>
bool SetEntry(std::vector<T>& list, std::size_t index, const T& value) {
    if (index < list.size()) list[index] = value;
    return index < list.size();
}

// Without the clamp a negative count would turn into a huge size and make a resize throw.
std::size_t ToSize(int count) {
    return std::max(count, 0);
}

}  // namespace

// The number of errors in flight is noted at the start, so that an access made during the cleanup
// after an error still commits: it starts at 1 and ends at 1, and only a second error would raise
// the count to 2.
TriangleMeshAccess::TriangleMeshAccess(const PolygonObjectWrapper& wrapper, bool readOnly)
    : wrapper_(wrapper),
      mesh_(*wrapper.GetTriangleMesh()),
      readOnly_(readOnly),
      unwindingErrorCount_(std::uncaught_exceptions()) {}

TriangleMeshAccess::~TriangleMeshAccess() {
    // A mesh that an error leaves half-built is not handed to the host: its caller fails, and the error may be that
    // memory has run out, which writing the mesh needs.
    if (committed_ || readOnly_ || std::uncaught_exceptions() > unwindingErrorCount_) return;
    // An exception that left a destructor would end the program, so a failure is only logged here.
    // A caller that has to know of it calls Commit itself.
    try {
        Commit();
    } catch (const std::exception& error) {
        try {
            QV_LOG_ERROR("The mesh could not be handed to the host: {}", error.what());
        } catch (...) {
            // Without the memory to say so; the access ends all the same.
        }
    }
}

Matrix TriangleMeshAccess::GetLocalMatrix(const BaseDocument* doc) const {
    const BaseObject* object = wrapper_.GetSpaceObject(doc);
    return object ? object->GetMl() : Matrix();
}

GeRayCollider* TriangleMeshAccess::GetRayCollider() {
    if (!rayCollider_) {
        auto collider = std::make_unique<GeRayCollider>();
        // A collider that fails to initialise is not kept: this call returns null, and the next
        // one tries again. A kept one knows the polygon object as last written, not edits that
        // await Commit.
        if (collider->Init(GetPolygon(), true)) rayCollider_ = std::move(collider);
    }
    return rayCollider_.get();
}

bool TriangleMeshAccess::GetClosestPoint(const Vector& point, Vector& weights, int& triangle) const {
    // The first query after a reset pays for building the tree from all triangles; later ones
    // reuse it. Triangles go in by index, so the face index that the tree finds is the triangle's
    // own.
    const ClosestTriangleTree& tree = mesh_.closestTriangles_.GetValue([&](std::unique_ptr<ClosestTriangleTree>& slot) {
        std::vector<ClosestTriangleTree::Corners> triangles(GetTriangleFaceCount());
        for (int t = 0; t < GetTriangleFaceCount(); ++t)
            for (int corner = 0; corner < 3; ++corner)
                triangles[t][corner] = GetCommonValue(GetTriangleVertex(t, corner));
        slot = std::make_unique<ClosestTriangleTree>(std::move(triangles));
    });
    const std::optional<Geometry::MeshSurfacePosition> closest = tree.Find(GetCommonValue(point));
    // On failure the weights and the triangle keep what the caller had in them.
    if (!closest) return false;
    triangle = closest->faceIndex;
    weights = GetHostValue(closest->barycentricCoordinate);
    return true;
}

void TriangleMeshAccess::SetVertexCount(int count) {
    mesh_.closestTriangles_.Reset();
    mesh_.vertices_.resize(ToSize(count));
    // Added vertices get an upward normal until one is set, the same that parsing gives a vertex
    // without faces.
    mesh_.vertexNormals_.resize(ToSize(count), Vector(0, 1, 0));
}

void TriangleMeshAccess::SetVertex(int vertex, const Vector& position) {
    mesh_.closestTriangles_.Reset();
    if (SetEntry(mesh_.vertices_, vertex, position)) return;
    PlPrintf("TriangleMeshAccess::SetVertex() bad index [%d] to [%zu/%zu]", vertex, mesh_.vertices_.size(),
             mesh_.cornerVertexIndices_.size());
}

// The closest-point tree holds positions only, so it stays valid here. An index outside the list
// is ignored.
void TriangleMeshAccess::SetVertexNormal(int vertex, const Vector& normal) {
    SetEntry(mesh_.vertexNormals_, vertex, normal);
}

void TriangleMeshAccess::SetFaceCount(int count, int faceSize) {
    mesh_.closestTriangles_.Reset();
    // The product is taken in sizes, not ints: a billion triangles need three billion entries,
    // more than an int holds. Old entries keep their flat position, so after a change of face size
    // they belong to other faces and have to be written again.
    mesh_.triangleCorners_.resize(ToSize(count) * ToSize(faceSize));
    mesh_.faceMaterialIds_.resize(ToSize(count));
    faceCount_ = int(ToSize(count));
    faceVertexCount_ = int(ToSize(faceSize));
}

// Spreads the values of a polygon's corners over the slots of its triangles. A polygon that is not
// listed counts as one triangle with the same index, so plain faces pass through unchanged.
void TriangleMeshAccess::WriteCorners(int polygon, Span<const int> values, std::vector<int>& slots) const {
    if (polygon < 0) return;
    // The triangles of a polygon are a fan around its first corner.
    for (int part = 0; part < GetPolygonTriangleCount(polygon); ++part) {
        const int face = GetPolygonTriangleIndex(polygon, part);
        for (int corner = 0; corner < faceVertexCount_; ++corner) {
            // In a quad split into triangles, part 0 takes the corners 0, 1, 2 and part 1 takes 0,
            // 2, 3.
            const int polygonCorner = corner == 0 ? 0 : corner + part;
            // When fewer values than corners are given, the slots of the missing ones keep their
            // content.
            if (polygonCorner < values.size()) SetEntry(slots, GetSlot(face, corner), values[polygonCorner]);
        }
    }
}

void TriangleMeshAccess::SetFaceVertices(int face, Span<const int> vertices) {
    // In a parsed mesh the triangles hold corner numbers, not vertices, so writing vertices there
    // would corrupt it.
    if (!IsBuilt()) return;
    mesh_.closestTriangles_.Reset();
    WriteCorners(face, vertices, mesh_.triangleCorners_);
}

void TriangleMeshAccess::SetFaceVertex(int face, int corner, int vertex) {
    if (!IsBuilt()) return PlPrintf("TriangleMeshAccess::SetFaceVertex() NOT IMPLEMENTED for polygons");
    mesh_.closestTriangles_.Reset();
    // The face is taken as a triangle directly, whereas SetFaceVertices takes a polygon and fans
    // it out.
    SetEntry(mesh_.triangleCorners_, GetSlot(face, corner), vertex);
}

void TriangleMeshAccess::SetFaceMaterialId(int face, int id) {
    SetEntry(mesh_.faceMaterialIds_, face, id);
}

void TriangleMeshAccess::ListPolygon(int triangleCount) {
    // Both counts are read before the lists grow. Listing polygons of one and two triangles into
    // empty lists gives the first triangles 0 and 1 and the pairs (0,0), (1,0), (1,1).
    const int polygon = GetListedPolygonCount();
    mesh_.polygonFirstTriangles_.push_back(GetTriangleFaceCount());
    for (int part = 0; part < triangleCount; ++part) mesh_.trianglePolygons_.emplace_back(polygon, part);
}

// Appends the source's faces, material ids and texture channels, but not its vertices. The copied
// faces keep the source's vertex numbers unshifted, so the caller has to supply vertices that
// match them.
void TriangleMeshAccess::CopyMeshData(const TriangleMeshAccess& source, int firstFace) {
    // Copying a mesh into itself would read lists while they grow.
    if (!QV_VERIFY(&source.mesh_ != &mesh_)) return;
    if (IsBuilt() && faceVertexCount_ != source.GetFaceVertexCount())
        return PlPrintf("TriangleMeshAccess::CopyMeshData() Incompatible face vertex count");
    faceVertexCount_ = source.GetFaceVertexCount();
    const int addedFaceCount = source.IsBuilt() ? source.faceCount_ : source.GetTriangleFaceCount();

    while (GetListedPolygonCount() < firstFace) ListPolygon(1);
    // Faces before firstFace that were not listed have just become polygons of one triangle. With
    // nothing listed and a firstFace of 2, the copy starts at polygon 2 and triangle 2; if more
    // polygons were listed already, it follows the last of them.
    const int firstPolygon = GetListedPolygonCount(), firstTriangle = GetTriangleFaceCount();
    // Source faces past its own list count as one triangle each, so the loop reaches the total
    // even for a source that lists none.
    for (int polygon = 0; GetTriangleFaceCount() < firstTriangle + addedFaceCount; ++polygon)
        ListPolygon(source.GetPolygonTriangleCount(polygon));
    // Faces reserved by SetFaceCount beyond the copied ones stay.
    faceCount_ = std::max(faceCount_, GetTriangleFaceCount());

    // From here on the faces name vertices directly, so that the setters can overwrite what was copied.
    if (!mesh_.cornerVertexIndices_.empty())
        for (int& corner : mesh_.triangleCorners_) corner = GetFacePointIndex(corner);
    // Cleared only after the loop above has turned corners into vertices, since GetCornerVertex
    // takes a corner number for a vertex once this list is empty.
    mesh_.cornerVertexIndices_.clear();
    mesh_.triangleCorners_.resize(GetSlot(faceCount_, 0));
    const std::size_t firstSlot = GetSlot(firstTriangle, 0);
    for (std::size_t slot = 0; slot < source.mesh_.triangleCorners_.size(); ++slot)
        SetEntry(mesh_.triangleCorners_, firstSlot + slot,
                 source.GetFacePointIndex(source.mesh_.triangleCorners_[slot]));

    // Material ids go by polygon, so the triangles of a split quad share one. The list never
    // shrinks here, which keeps the ids of reserved faces.
    mesh_.faceMaterialIds_.resize(std::max<std::size_t>(mesh_.faceMaterialIds_.size(), GetListedPolygonCount()));
    for (int polygon = firstPolygon; polygon < GetListedPolygonCount(); ++polygon)
        mesh_.faceMaterialIds_[polygon] = source.GetFaceMaterialId(polygon - firstPolygon);

    CopyTextureChannels(source, firstSlot);
    mesh_.closestTriangles_.Reset();
    rayCollider_.reset();
}

// Joins channels by name, so that meshes whose channels are named alike end up sharing one
// channel.
void TriangleMeshAccess::CopyTextureChannels(const TriangleMeshAccess& source, std::size_t firstSlot) {
    std::vector<HostTextureChannel>& channels = mesh_.textureChannels_;
    const std::vector<int>& sourceCorners = source.mesh_.triangleCorners_;
    for (const HostTextureChannel& added : source.mesh_.textureChannels_) {
        auto channel = std::ranges::find(channels, added.name, &HostTextureChannel::name);
        // Inserting may move the list, so the iterator is taken anew from the insertion.
        if (channel == channels.end()) channel = channels.insert(channel, {added.name, {}, {}});
        // Channels may share a name; the first of them is the one that is taken.
        if (channel->faceIndices.size() == firstSlot + sourceCorners.size()) continue;

        // Taken before the append, which lengthens the coordinates. The resize must also come
        // first, so that the added indices start at firstSlot and earlier faces without this
        // channel have no coordinate.
        const int firstCoordinate = int(channel->coordinates.size());
        channel->faceIndices.resize(firstSlot, NoCoordinate);
        channel->AppendChannelData(added);
        // A parsed source has no indices of its own: its corner number is its coordinate number.
        // If the channel held 4 coordinates before, corner 2 becomes index 6; a corner past the
        // end of the source's coordinates gets none.
        for (std::size_t slot = added.faceIndices.size(); slot < sourceCorners.size(); ++slot) {
            const bool exists = sourceCorners[slot] < std::ssize(added.coordinates);
            channel->faceIndices.push_back(exists ? firstCoordinate + sourceCorners[slot] : NoCoordinate);
        }
    }
    // Also covers channels that the source lacks, so that each channel ends with the same number
    // of indices.
    for (HostTextureChannel& channel : channels)
        channel.faceIndices.resize(firstSlot + sourceCorners.size(), NoCoordinate);
}

void TriangleMeshAccess::Commit() {
    // A parsed mesh already came from the polygon object, so there is nothing to write back.
    if (!IsBuilt() || faceVertexCount_ < 1 || !GetPolygon()) return;
    WriteBuiltMesh(*this, *GetPolygon());
    rayCollider_.reset();
    // Set last, so that a write that throws does not count as done. The destructor then skips the
    // access, so edits made after a Commit need another one.
    committed_ = true;
}

void TriangleMeshAccess::GetTrianglePolygonIndex(int triangle, int& polygon, int& triangleInPolygon) const {
    std::tie(polygon, triangleInPolygon) = GetTrianglePolygon(triangle);
}

int TriangleMeshAccess::GetPolygonVertexIndex(int polygon, int corner) const {
    // Yields a vertex in a built mesh but a corner number in a parsed one: after a single quad,
    // corner 2 of the next polygon is 4 + 2 = 6.
    return IsBuilt() ? GetTriangleVertexIndex(polygon, corner) : EntryOr(mesh_.polygonFirstCorners_, polygon) + corner;
}

int TriangleMeshAccess::GetPolygonTriangleCount(int polygon) const {
    if (polygon < 0 || polygon >= GetListedPolygonCount()) return 1;
    const std::vector<int>& firsts = mesh_.polygonFirstTriangles_;
    // The last polygon ends where the triangles do: with first triangles 0 and 1 and three
    // triangles in all, the counts are 1 and 2.
    return EntryOr(firsts, polygon + 1, GetTriangleFaceCount()) - firsts[polygon];
}

int TriangleMeshAccess::GetPolygonTriangleIndex(int polygon, int triangleInPolygon) const {
    if (polygon < 0 || polygon >= GetListedPolygonCount()) return polygon;
    return mesh_.polygonFirstTriangles_[polygon] + triangleInPolygon;
}

// The pointer leads into the channel list, so it must not be kept across a change in the number of
// channels.
HostTextureChannel* TriangleMeshAccess::FindChannel(int channel) const {
    return channel >= 0 && channel < GetTextureChannelCount() ? &mesh_.textureChannels_[channel] : nullptr;
}

void TriangleMeshAccess::SetTextureChannelCount(int count) {
    mesh_.SetTextureChannelCount(ToSize(count));
}

std::string TriangleMeshAccess::GetTextureCoordinateName(int channel) const {
    const HostTextureChannel* found = FindChannel(channel);
    return found ? found->name : "Invalid";
}

int TriangleMeshAccess::GetTextureCoordinateCount(int channel) const {
    const HostTextureChannel* found = FindChannel(channel);
    return found ? int(found->coordinates.size()) : 0;
}

void TriangleMeshAccess::SetTextureCoordinateCount(int channel, int count) {
    HostTextureChannel* found = FindChannel(channel);
    if (!found) return;
    found->coordinates.resize(ToSize(count));
    // New indices are 0, so the corners share the first coordinate until they are set. The length
    // follows the faces, so SetFaceCount should come before this.
    found->faceIndices.resize(mesh_.triangleCorners_.size());
}

Vector TriangleMeshAccess::GetTextureCoordinate(int channel, int index) const {
    const HostTextureChannel* found = FindChannel(channel);
    return found ? EntryOr(found->coordinates, index) : Vector();
}

void TriangleMeshAccess::SetTextureCoordinate(int channel, int index, const Vector& uvw) {
    if (HostTextureChannel* found = FindChannel(channel)) SetEntry(found->coordinates, index, uvw);
}

int TriangleMeshAccess::GetFaceTextureCoordinateIndex(int channel, int face, int corner) const {
    const HostTextureChannel* found = FindChannel(channel);
    if (!found) return 0;
    const std::size_t slot = GetSlot(face, corner);
    // Without indices of its own a channel goes by the triangle's entry: the corner in a parsed
    // mesh, where coordinates are stored per corner, or the vertex in a built one.
    return IsBuilt() && slot < found->faceIndices.size() ? found->faceIndices[slot]
                                                         : EntryOr(mesh_.triangleCorners_, slot);
}

void TriangleMeshAccess::SetFaceTextureVertexIndices(int channel, int face, Span<const int> indices) {
    HostTextureChannel* found = FindChannel(channel);
    if (!found || !IsBuilt()) return;
    // Faces may have been added since the channel was sized, and WriteCorners drops values for
    // slots that do not exist.
    found->faceIndices.resize(mesh_.triangleCorners_.size());
    WriteCorners(face, indices, found->faceIndices);
}

void TriangleMeshAccess::ValidateVertexSelection() const {
    PlPrintf("TriangleMeshAccess::ValidateVertexSelection() NOT IMPLEMENTED!");
}

void TriangleMeshAccess::SetVertexSelection(int, bool) {
    // Ribbons select their roots, which would print two lines a strand.
    if (std::exchange(hasRefusedSelection_, true)) return;
    PlPrintf("TriangleMeshAccess::SetVertexSelection() NOT IMPLEMENTED!");
}

int TriangleMeshAccess::GetTriangleFaceIndex(int) const {
    PlPrintf("TriangleMeshAccess::GetTriangleFaceIndex() NOT IMPLEMENTED");
    return 0;
}

}  // namespace Quorvel::Plugins
