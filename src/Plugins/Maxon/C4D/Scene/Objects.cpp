/*
 * Answers questions about scene objects and their caches, searches the object tree and edits it.
 * The searches share one stackless walk, `WalkDownObject`, which finds its way by the tree's own
 * links, so the tree must not change during a search. The cache tests build on `ObjectHasCache`,
 * which also takes care of null.
 */
#include "Plugins/Maxon/C4D/Scene/Objects.h"

#include "Platform/Host/Application/Application.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

constexpr int RenderRegionSceneHook = 430000000;
constexpr int RenderRegionEnabled = 2001;

}  // namespace

bool ObjectIsSpline(const BaseList2D* node) {
    return node && (node->GetInfo() & OBJECT_ISSPLINE);
}

bool ObjectHasSplineCache(const BaseList2D* node) {
    const BaseObject* object = node ? node->As<BaseObject>() : nullptr;
    return ObjectHasCache(object) && object->GetCache()->GetType() == Oline;
}

bool ObjectHasCache(const BaseObject* object) {
    return object && object->GetCache();
}

bool ObjectHasDeformCache(const BaseObject* object) {
    return ObjectHasCache(object) && object->GetCache()->GetDeformCache();
}

const BaseObject& GetEvaluatedState(const BaseObject& object) {
    // The object's own deform cache comes first, then the deformed form of its generator's cache,
    // then that cache, then the object itself. The result refers to one of these and is no copy,
    // so it must not be kept once the caches are rebuilt.
    if (const BaseObject* deformed = object.GetDeformCache()) return *deformed;
    const BaseObject* cache = object.GetCache();
    if (!cache) return object;
    return cache->GetDeformCache() ? *cache->GetDeformCache() : *cache;
}

bool IsInteractiveRenderRegionEnabled(BaseDocument* doc) {
    if (!doc) doc = GetActiveDocument();
    const BaseList2D* hook = doc ? doc->FindSceneHook(RenderRegionSceneHook) : nullptr;
    return hook && hook->GetDataInstance()->GetBool(RenderRegionEnabled);
}

BaseObject* WalkDownObject(const BaseObject* root, const BaseObject* current) {
    if (current && current->GetDown()) return current->GetDown();
    // Climbs until an ancestor has a next sibling, and stops at `root` so that its siblings stay
    // out. With A holding B and D, and B holding C, the walk from A gives B, C, D and null. A null
    // `root` never stops the climb, so the walk goes on through all top-level objects.
    for (; current && current != root; current = current->GetUp())
        if (current->GetNext()) return current->GetNext();
    return nullptr;
}

BaseObject* FindFirstObjectByType(BaseObject* root, int type, bool includeRoot) {
    // Without the root the search starts at its first child.
    BaseObject* object = includeRoot ? root : WalkDownObject(root, root);
    while (object && object->GetType() != type) object = WalkDownObject(root, object);
    return object;
}

BaseObject* FindFirstObjectByType(const BaseDocument* doc, int type) {
    BaseObject* object = doc ? doc->GetFirstObject() : nullptr;
    while (object && object->GetType() != type) object = WalkDownObject(nullptr, object);
    return object;
}

int FindAllObjectsByType(const BaseDocument* doc, int type, AtomArray& result) {
    if (!doc) return 0;
    for (BaseObject* object = doc->GetFirstObject(); object; object = WalkDownObject(nullptr, object))
        if (object->GetType() == type) result.push_back(object);
    return int(result.size());
}

int GetChildrenCount(const BaseObject* object) {
    int count = 0;
    // Counts direct children only, not their descendants.
    for (const BaseObject* child = object ? object->GetDown() : nullptr; child; child = child->GetNext()) ++count;
    return count;
}

// Asks for the first child anew each time, because deleting it makes its next sibling the first.
void DeleteAllChildren(BaseObject* object) {
    while (object && object->GetDown()) object->GetDown()->Delete();
}

BaseObject* InsertObjectHidden(BaseDocument* doc, std::unique_ptr<BaseObject> object, BaseObject* parent,
                               BaseObject* predecessor) {
    // An object that cannot be inserted is destroyed here, since this function owns it.
    if (!doc || !object) return nullptr;
    // Must come before the insertion, after which the parent has a child in any case. A parent
    // that already has children keeps its fold state.
    if (parent && !parent->GetDown()) parent->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::SET);
    BaseObject* inserted = doc->InsertObject(std::move(object), parent, predecessor);
    inserted->ChangeNBit(NBIT::OHIDE, NBITCONTROL::SET);
    return inserted;
}

void SetObjectVisible(BaseObject* object, bool visible) {
    if (object) object->SetEditorMode(visible ? MODE_UNDEF : MODE_OFF);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
