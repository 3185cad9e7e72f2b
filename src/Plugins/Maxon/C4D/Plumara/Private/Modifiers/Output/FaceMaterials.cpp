#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/FaceMaterials.h"

#include <algorithm>

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Values/InExcludeData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// A texture tag after `predecessor`, or first, with the list's material; null when the entry is missing.
BaseTag* AddTextureTag(PolygonObject& mesh, BaseTag* predecessor, const BaseDocument* doc,
                       const InExcludeData& materials, int index) {
    BaseList2D* material = materials.ObjectFromIndex(doc, index);
    BaseTag* tag = material ? mesh.MakeTag(Ttexture, predecessor) : nullptr;
    if (tag) tag->SetParameter(TEXTURETAG_MATERIAL, BaseLink(material));
    return tag;
}

/// The selection that the mesh was given for a material id; null when it has none.
BaseTag* FindMaterialSelection(const PolygonObject& mesh, int id) {
    const String name = "Strand Selection." + String::IntToString(id);
    for (BaseTag& tag : mesh.Tags())
        if (tag.GetType() == Tpolygonselection && tag.GetName() == name) return &tag;
    return nullptr;
}

}  // namespace

void AssignMaterialsToFaces(PolygonObject& mesh, const BaseDocument* doc, const InExcludeData& materials,
                            const std::vector<int>& materialIds, const std::vector<int>& wholeIds) {
    const int count = materials.GetObjectCount();
    if (count == 0) return;
    const std::vector<int>& turns = wholeIds.empty() ? materialIds : wholeIds;
    const bool areIndices = std::ranges::all_of(turns, [&](int id) { return id >= 0 && id < count; }) && !turns.empty();
    // An id's turn is its place among the ids of the whole.
    const auto indexOf = [&](int id) {
        return areIndices ? id : static_cast<int>(std::ranges::lower_bound(turns, id) - turns.begin());
    };

    if (count == 1 || materialIds.size() < 2) {
        AddTextureTag(mesh, mesh.GetLastTag(), doc, materials,
                      count == 1 || materialIds.empty() ? 0 : indexOf(materialIds.front()));
        return;
    }
    // A turn passes also when its entry is missing.
    for (const int id : materialIds) {
        BaseTag* selection = FindMaterialSelection(mesh, id);
        BaseTag* tag = selection ? AddTextureTag(mesh, selection->GetPred(), doc, materials, indexOf(id)) : nullptr;
        if (tag) tag->SetParameter(TEXTURETAG_RESTRICTION, selection->GetName());
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
