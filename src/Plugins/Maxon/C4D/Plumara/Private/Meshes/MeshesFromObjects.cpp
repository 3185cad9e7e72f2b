#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"

#include <vector>

#include "Platform/Host/Modeling/ModelingCommand.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Joins the object and what hangs below it in the object's own space, and places the result at `placement`.
/// The object's own points stay as they are: baked into the world they would be rounded by the size of its offset.
std::unique_ptr<PolygonObject> JoinInOwnSpace(BaseDocument* doc, const BaseObject& source, const Matrix& placement) {
    const std::unique_ptr<BaseObject> clone = source.GetClone();
    if (!clone) return nullptr;
    clone->SetMg(Matrix());
    clone->Message(MSG_UPDATE);
    ModelingCommandData join{doc, clone.get()};
    if (!SendModelingCommand(MCOMMAND_JOIN, join) || join.result.empty()) return nullptr;
    std::unique_ptr<PolygonObject> joined = NodeCast<PolygonObject>(std::move(join.result.front()));
    if (joined) joined->SetMg(placement);
    return joined;
}

/// The tags of a hair object that a joined mesh of it takes, as they are in a render: its texture tags, and its UVW
/// tags with the coordinates of the render's mesh in place of those of the mesh that the viewport shows.
std::unique_ptr<PolygonObject> GetRenderTextureTags(const BaseObject& hairObject, const BaseObject& renderMesh) {
    std::unique_ptr<PolygonObject> holder = PolygonObject::Alloc(0, 0);
    if (!holder) return nullptr;
    for (const BaseTag& tag : hairObject.Tags())
        if (tag.GetType() == Tuvw || tag.GetType() == Ttexture) holder->InsertTag(tag.GetClone(), holder->GetLastTag());
    ShareUvwTags(renderMesh, *holder);
    return holder;
}

void KeepSelectedPolygons(BaseDocument* doc, PolygonObject& mesh, const BaseSelect& kept) {
    BaseSelect& doomed = *mesh.GetPolygonS();
    doomed.SelectAll(0, mesh.GetPolygonCount() - 1);
    for (int polygon = 0; polygon < mesh.GetPolygonCount(); ++polygon)
        if (kept.IsSelected(polygon)) doomed.Deselect(polygon);
    ModelingCommandData deletion{doc, &mesh, MODELINGCOMMANDMODE::POLYGONSELECTION};
    if (!SendModelingCommand(MCOMMAND_DELETE, deletion)) PlPrintfNull("MakePolygon() Delete polygons error");
}

/// A texture tag that projects its material takes precedence over the coordinates that a generator made.
void AdoptCachedUvwTags(const BaseObject& source, PolygonObject& polygon) {
    if (!polygon.GetTag(Tuvw)) return;
    const BaseTag* texture = source.GetTag(Ttexture);
    const int projection = texture ? GetNodeInt32(texture, TEXTURETAG_PROJECTION) : TEXTURETAG_PROJECTION_UVW;
    if (projection != TEXTURETAG_PROJECTION_UVW) {
        polygon.KillTag(Tuvw);
        GetOrMakeUvwTag(&polygon, projection);
        return;
    }
    for (BaseTag& tag : polygon.Tags())
        if (tag.GetType() == Tuvw) tag.SetName("Cached");
}

}  // namespace

bool MakePolygon(BaseDocument* doc, BaseObject* object, PolygonObject* polygon, int selectionIndex) {
    if (!doc || !object || !polygon) return false;
    if (!ValidateDistributionMeshObjectType(object)) {
        PlPrintf("MakePolygon:: Invalid object type");
        return false;
    }
    const BaseObject& shown = GetEvaluatedState(*object);
    const BaseObject& source = GetLinkedState(*object);
    const std::unique_ptr<PolygonObject> joined = JoinInOwnSpace(doc, source, shown.GetMg());
    if (!joined) {
        PlPrintfNull("MakePolygon() Join error");
        return false;
    }
    if (&source == &shown) {
        MakeUvwTags(object, joined.get(), &source != object);
    } else {
        const std::unique_ptr<PolygonObject> tags = GetRenderTextureTags(*object, source);
        if (!tags) return false;
        MakeUvwTags(tags.get(), joined.get(), true);
    }

    if (selectionIndex >= 0 && object->IsInstanceOf(Opolygon))
        if (const BaseTag* selection = object->GetTag(Tpolygonselection, selectionIndex))
            KeepSelectedPolygons(doc, *joined, *selection->As<SelectionTag>()->GetBaseSelect());

    if (!joined->CopyTo(polygon)) return false;
    polygon->SetName(object->GetName() + "_joined");
    return true;
}

void MakeUvwTags(const BaseObject* source, PolygonObject* polygon, bool fromCache) {
    if (!source || !polygon) return;
    if (fromCache) {
        AdoptCachedUvwTags(*source, *polygon);
    } else {
        while (polygon->GetTag(Tuvw)) polygon->KillTag(Tuvw);
    }
    for (const BaseTag& tag : source->Tags())
        if (tag.GetType() == Tuvw) polygon->InsertTag(tag.GetClone(), polygon->GetLastTag());
    GetOrMakeUvwTag(polygon, TEXTURETAG_PROJECTION_UVW);
}

void ShareUvwTags(const BaseObject& mesh, BaseObject& object) {
    std::vector<const BaseTag*> tags;
    for (const BaseTag& tag : mesh.Tags())
        if (tag.GetType() == Tuvw) tags.push_back(&tag);
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        BaseTag* namesake = nullptr;
        for (BaseTag& own : object.Tags())
            if (own.GetType() == Tuvw && own.GetName() == (*tag)->GetName()) namesake = &own;
        if (namesake) {
            (*tag)->CopyTo(namesake);
        } else {
            object.InsertTag((*tag)->GetClone());
        }
    }
}

const BaseObject& GetLinkedState(const BaseObject& object) {
    // Asking for the evaluated state first has the host evaluate the object, and its converter make both meshes.
    const BaseObject& shown = GetEvaluatedState(object);
    const HairObject* hairObject = object.GetNodeData<HairObject>();
    const PolygonObject* renderMesh = hairObject ? hairObject->GetRenderMesh() : nullptr;
    return renderMesh ? *renderMesh : shown;
}

void GetLinkedMeshesWithTransform(const GeListNode* node, int listId, LinkedMeshes& result, const Matrix& transform,
                                  BaseDocument* doc, int flagMask) {
    GeData data;
    const InExcludeData* list = GetNodeInExcludeData(node, listId, data);
    for (int entry = 0; list && entry < list->GetObjectCount(); ++entry) {
        if (flagMask != 0 && !(list->GetFlags(entry) & flagMask)) continue;
        auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, entry));
        const std::unique_ptr<PolygonObject> polygon = PolygonObject::Alloc(0, 0);
        if (!MakePolygon(doc, object, polygon.get())) continue;

        // Made before it is listed: a mesh that is refused leaves the lists in step.
        auto made = std::make_unique<PolygonObjectWrapper>();
        made->Make(polygon.get(), object);
        PolygonObjectWrapper& wrapper = *result.wrappers.emplace_back(std::move(made));
        const auto& access = result.accesses.emplace_back(std::make_unique<HostTriangleMeshAccess>(wrapper));
        const auto& mesh = result.meshes.emplace_back(std::make_unique<PolygonMeshC4D>(*access->GetAccessHandle()));
        AddMeshWithTransform(result.meshesWithTransform, mesh.get(),
                             GetCommonValue(transform * wrapper.GetMatrix(doc)));
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
