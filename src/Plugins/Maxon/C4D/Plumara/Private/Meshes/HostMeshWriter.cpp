#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/HostMeshWriter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"

namespace Quorvel::Plugins {

namespace {

constexpr int HostCornerCount = 4;

int GetKeptCornerCount(const TriangleMeshAccess& mesh) {
    return std::min(mesh.GetFaceVertexCount(), HostCornerCount);
}

void WriteGeometry(const TriangleMeshAccess& mesh, PolygonObject& object) {
    object.ResizeObject(mesh.GetVertexCount(), mesh.GetFaceCount());
    const std::span<Vector> points = object.GetPointW();
    ParallelForEach(0, mesh.GetVertexCount(), [&](int vertex) { points[vertex] = mesh.GetVertex(vertex); });

    // The host's triangle is a quadrangle that repeats its last corner.
    const int lastCorner = GetKeptCornerCount(mesh) - 1;
    const std::span<CPolygon> polygons = object.GetPolygonW();
    ParallelForEach(0, mesh.GetFaceCount(), [&](int face) {
        for (int corner = 0; corner < HostCornerCount; ++corner)
            polygons[face][corner] = mesh.GetPolygonPointIndex(face, std::min(corner, lastCorner));
    });
}

String GetChannelTagName(int channel) {
    return "channel" + String::IntToString(channel + 1);
}

/// The object's UVW tags, taken out of it.
std::vector<std::unique_ptr<UVWTag>> TakeUvwTags(PolygonObject& object) {
    std::vector<std::unique_ptr<UVWTag>> tags;
    while (BaseTag* tag = object.GetTag(Tuvw)) tags.push_back(NodeCast<UVWTag>(tag->Remove()));
    return tags;
}

/// A tag for the channel's coordinates, all of them zero. One that an earlier mesh wrote for the same channel is
/// reused, as if new, so that its memory is not handed out afresh: a mesh of many strands has hundreds of megabytes
/// of coordinates.
std::unique_ptr<UVWTag> AllocUvwTag(std::vector<std::unique_ptr<UVWTag>>& spares, int channel, int count) {
    const auto spare =
        std::ranges::find_if(spares, [&](const auto& tag) { return tag->GetName() == GetChannelTagName(channel); });
    if (spare == spares.end()) return UVWTag::Alloc(count);
    std::unique_ptr<UVWTag> tag = std::move(*spare);
    spares.erase(spare);
    *tag->GetDataInstance() = *UVWTag::Alloc(0)->GetDataInstance();
    tag->Resize(0);
    tag->Resize(count);
    return tag;
}

std::unique_ptr<UVWTag> MakeUvwTag(const TriangleMeshAccess& mesh, int channel,
                                   std::vector<std::unique_ptr<UVWTag>>& spares) {
    std::unique_ptr<UVWTag> tag = AllocUvwTag(spares, channel, mesh.GetFaceCount());
    tag->SetName(GetChannelTagName(channel));
    tag->SetParameter(UVWTAG_LOCK, true);
    const int cornerCount = GetKeptCornerCount(mesh);
    const std::span<UVWStruct> uvws = tag->GetDataAddressW();
    ParallelForEach(0, mesh.GetFaceCount(), [&](int face) {
        for (int corner = 0; corner < cornerCount; ++corner)
            uvws[face][corner] =
                mesh.GetTextureCoordinate(channel, mesh.GetFaceTextureCoordinateIndex(channel, face, corner));
    });
    return tag;
}

void WriteMaterialSelections(const TriangleMeshAccess& mesh, PolygonObject& object) {
    const std::vector<int>& ids = mesh.GetFaceMaterialIds();
    std::map<int, BaseSelect*> selections;
    for (const int id : ids) selections.try_emplace(id);
    if (selections.size() < 2) return;

    for (auto& [id, selection] : selections) {
        BaseTag* tag = object.MakeTag(Tpolygonselection, object.GetLastTag());
        tag->SetName("Strand Selection." + String::IntToString(id));
        selection = tag->As<SelectionTag>()->GetBaseSelect();
    }
    for (int polygon = 0; polygon < std::min<int>(ids.size(), mesh.GetFaceCount()); ++polygon) {
        const int first = mesh.GetPolygonTriangleIndex(polygon, 0);
        selections[ids[polygon]]->SelectAll(first, first + mesh.GetPolygonTriangleCount(polygon) - 1);
    }
}

}  // namespace

void WriteBuiltMesh(const TriangleMeshAccess& mesh, PolygonObject& object) {
    std::vector<std::unique_ptr<UVWTag>> spares = TakeUvwTags(object);
    WriteGeometry(mesh, object);
    for (int channel = mesh.GetTextureChannelCount() - 1; channel >= 0; --channel)
        object.InsertTag(MakeUvwTag(mesh, channel, spares));
    WriteMaterialSelections(mesh, object);
    object.Message(MSG_UPDATE);
}

}  // namespace Quorvel::Plugins
