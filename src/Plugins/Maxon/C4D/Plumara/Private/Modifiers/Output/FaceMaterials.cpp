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
                            const std::vector<int>& materialIds) {
    const int count = materials.GetObjectCount();
    if (count == 0) return;
    const bool areIndices =
        std::ranges::all_of(materialIds, [&](int id) { return id >= 0 && id < count; }) && !materialIds.empty();

    if (count == 1 || materialIds.size() < 2) {
        AddTextureTag(mesh, mesh.GetLastTag(), doc, materials, areIndices ? materialIds.front() : 0);
        return;
    }
    // A turn passes also when its entry is missing.
    for (int turn = 0; turn < std::ssize(materialIds); ++turn) {
        BaseTag* selection = FindMaterialSelection(mesh, materialIds[turn]);
        const int index = areIndices ? materialIds[turn] : turn;
        BaseTag* tag = selection ? AddTextureTag(mesh, selection->GetPred(), doc, materials, index) : nullptr;
        if (tag) tag->SetParameter(TEXTURETAG_RESTRICTION, selection->GetName());
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
