/*
 * Turns a built mesh into the polygon object of the host, and reads material ids back from such an
 * object. `WriteBuiltMesh` first takes the old UVW tags out, then resizes and fills points and
 * polygons, then makes one UVW tag per texture channel, drawing on the removed tags, and ends with
 * the selection tags. Tag names are what links the steps: a channel's name finds its old tag
 * again, and a selection's name carries the material id that `ReadMaterialSelections` parses.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/HostMeshWriter.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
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
/// What the name of a face material's selection tag starts with; its id follows.
constexpr std::string_view MaterialSelectionPrefix = "Strand Selection.";
/// Above it an id would not survive the generators' 16 bits.
constexpr int MaxMaterialId = 0xffff;

int GetKeptCornerCount(const TriangleMeshAccess& mesh) {
    return std::min(mesh.GetFaceVertexCount(), HostCornerCount);
}

// The resize comes before the spans are fetched, as they must cover the new counts. Each parallel
// step writes only the element of its own index, so no locking is needed.
void WriteGeometry(const TriangleMeshAccess& mesh, PolygonObject& object) {
    object.ResizeObject(mesh.GetVertexCount(), mesh.GetFaceCount());
    const std::span<Vector> points = object.GetPointW();
    ParallelForEach(0, mesh.GetVertexCount(), [&](int vertex) { points[vertex] = mesh.GetVertex(vertex); });

    // The host's triangle is a quadrangle that repeats its last corner.
    const int lastCorner = GetKeptCornerCount(mesh) - 1;
    const std::span<CPolygon> polygons = object.GetPolygonW();
    ParallelForEach(0, mesh.GetFaceCount(), [&](int face) {
        // With three corners `lastCorner` is 2 and the polygon reads corners 0, 1, 2, 2; with four
        // or more it reads 0, 1, 2, 3.
        for (int corner = 0; corner < HostCornerCount; ++corner)
            polygons[face][corner] = mesh.GetPolygonPointIndex(face, std::min(corner, lastCorner));
    });
}

String GetChannelTagName(int channel) {
    return "channel" + String::IntToString(channel + 1);
}

/// The object's UVW tags, taken out of it.
std::vector<std::unique_ptr<UVWTag>> TakeUvwTags(PolygonObject& object) {
    // `Remove` is what ends the loop, since `GetTag` is asked for the first UVW tag each time. The
    // vector owns the tags from then on.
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
    // Erased so that no second channel can take the same tag; the entry is empty after the move
    // anyway.
    spares.erase(spare);
    *tag->GetDataInstance() = *UVWTag::Alloc(0)->GetDataInstance();
    // Going through zero drops the old coordinates. `MakeUvwTag` relies on it for the corners that
    // it does not write.
    tag->Resize(0);
    tag->Resize(count);
    return tag;
}

std::unique_ptr<UVWTag> MakeUvwTag(const TriangleMeshAccess& mesh, int channel,
                                   std::vector<std::unique_ptr<UVWTag>>& spares) {
    std::unique_ptr<UVWTag> tag = AllocUvwTag(spares, channel, mesh.GetFaceCount());
    // Set for new and reused tags alike, because a reused one has had its settings replaced by
    // those of a fresh tag. The name must stay the one that `AllocUvwTag` looks for, or the next
    // write finds no spare.
    tag->SetName(GetChannelTagName(channel));
    tag->SetParameter(UVWTAG_LOCK, true);
    const int cornerCount = GetKeptCornerCount(mesh);
    const std::span<UVWStruct> uvws = tag->GetDataAddressW();
    ParallelForEach(0, mesh.GetFaceCount(), [&](int face) {
        // For a triangle mesh the fourth corner is left at zero, unlike in `WriteGeometry`, which
        // repeats the third.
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
    // A single material needs no selection to tell faces apart, so nothing is written and
    // `ReadMaterialSelections` gives an empty list.
    if (selections.size() < 2) return;

    // The map is sorted, and each tag goes behind the last one, so the tags follow the UVW tags in
    // ascending order of id.
    for (auto& [id, selection] : selections) {
        BaseTag* tag = object.MakeTag(Tpolygonselection, object.GetLastTag());
        tag->SetName(String(MaterialSelectionPrefix) + String::IntToString(id));
        selection = tag->As<SelectionTag>()->GetBaseSelect();
    }
    for (int polygon = 0; polygon < std::min<int>(ids.size(), mesh.GetFaceCount()); ++polygon) {
        const int first = mesh.GetPolygonTriangleIndex(polygon, 0);
        selections[ids[polygon]]->SelectAll(first, first + mesh.GetPolygonTriangleCount(polygon) - 1);
    }
}

/// The id that names a material's selection tag, or nothing for a name of another form.
std::optional<int> ParseMaterialSelectionName(const std::string& name) {
    if (!name.starts_with(MaterialSelectionPrefix)) return std::nullopt;
    const std::string_view digits = std::string_view(name).substr(MaterialSelectionPrefix.size());
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole rest of the name has to be a number from 0 to 65535: "Strand Selection.12" gives
    // 12, while "Strand Selection.12b", "Strand Selection.-1" and "Strand Selection.70000" give
    // nothing. `from_chars` accepts a minus sign, hence the separate test, and reports a number
    // too large for an int as an error.
    if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
        id > MaxMaterialId)
        return std::nullopt;
    return id;
}

}  // namespace

std::vector<int> ReadMaterialSelections(const PolygonObject& object) {
    std::vector<int> ids;
    for (const BaseTag& tag : object.Tags()) {
        const SelectionTag* selection = tag.GetType() == Tpolygonselection ? tag.As<SelectionTag>() : nullptr;
        const std::optional<int> id = selection ? ParseMaterialSelectionName(tag.GetName().Utf8()) : std::nullopt;
        if (!id) continue;
        // The first matching tag fills the list with zeros; for later ones the size is already
        // right and the ids found so far stay.
        ids.resize(object.GetPolygonCount());
        for (int polygon = 0; polygon < object.GetPolygonCount(); ++polygon)
            if (selection->GetBaseSelect()->IsSelected(polygon)) ids[polygon] = *id;
    }
    return ids;
}

void WriteBuiltMesh(const TriangleMeshAccess& mesh, PolygonObject& object) {
    std::vector<std::unique_ptr<UVWTag>> spares = TakeUvwTags(object);
    WriteGeometry(mesh, object);
    // Inserted from the last channel to the first, because each tag goes to the front: three
    // channels end up as channel1, channel2, channel3. Spares that no channel claimed are freed
    // when this function returns.
    for (int channel = mesh.GetTextureChannelCount() - 1; channel >= 0; --channel)
        object.InsertTag(MakeUvwTag(mesh, channel, spares));
    WriteMaterialSelections(mesh, object);
    // Sent last, since the host has to refresh what it derived from the old points once all the
    // data is in place.
    object.Message(MSG_UPDATE);
}

}  // namespace Quorvel::Plugins
