/*
 * Gives access to a document's nodes and coordinates the work on them. The selection is not stored
 * as a list: it lives in a bit on each object and tag, and the getters walk the object tree to
 * collect it on each call. Undo is passed on to `UndoStack` and evaluation to `Evaluation`, with
 * `isEvaluating_` keeping an undo from starting while passes run.
 */
#include "Platform/Host/Documents/BaseDocument.h"

#include <algorithm>
#include <boost/scope_exit.hpp>
#include <utility>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Evaluation.h"
#include "Platform/Host/Documents/UndoStack.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Tools/ActiveTool.h"

namespace {

// Depth first, each parent before its children: A with a child B, followed by a sibling C, gives
// A, B, C. The name search and the order of equal selection counts depend on this.
void CollectObjects(BaseObject* first, std::vector<BaseObject*>& objects) {
    for (BaseObject& object : NodeRange(first)) {
        objects.push_back(&object);
        CollectObjects(object.GetDown(), objects);
    }
}

}  // namespace

std::unique_ptr<BaseDocument> BaseDocument::Alloc() {
    return NodeCast<BaseDocument>(BaseList2D::Alloc(Tbasedocument));
}

BaseDocument::BaseDocument() : undoStack_(std::make_unique<Host::UndoStack>()) {
    renderData_.Append(RenderData::Alloc(Rbase));
}

BaseDocument::~BaseDocument() {
    FreeNodeData();
    // The explicit calls fix the order, undo stack before scene hooks, however the members are
    // declared.
    undoStack_.reset();
    sceneHooks_.clear();
}

void BaseDocument::CopyContents(BaseList2D& destination) const {
    auto& doc = static_cast<BaseDocument&>(destination);
    doc.fileName_ = fileName_;
    doc.folder_ = folder_;
    doc.action_ = action_;
}

std::vector<BaseObject*> BaseDocument::GetAllObjects() const {
    std::vector<BaseObject*> objects;
    CollectObjects(GetFirstObject(), objects);
    return objects;
}

BaseObject* BaseDocument::SearchObject(const String& name) const {
    for (BaseObject* object : GetAllObjects())
        if (object->GetName() == name) return object;
    return nullptr;
}

BaseMaterial* BaseDocument::SearchMaterial(const String& name) const {
    for (BaseMaterial& material : Materials())
        if (material.GetName() == name) return &material;
    return nullptr;
}

BaseList2D* BaseDocument::FindSceneHook(int id) {
    const auto known = std::ranges::find(sceneHooks_, id, [](const auto& hook) { return hook->GetType(); });
    if (known != sceneHooks_.end()) return known->get();
    // A hook is created at its first request and kept, so later calls give the same node. An id
    // without a scene hook plugin gives null and adds nothing.
    std::unique_ptr<BaseList2D> hook = FindPlugin(id, PLUGINTYPE::SCENEHOOK) ? BaseList2D::Alloc(id) : nullptr;
    if (!hook) return nullptr;
    Own(*hook);
    return sceneHooks_.emplace_back(std::move(hook)).get();
}

std::vector<BaseList2D*> BaseDocument::GetSceneHooks() {
    std::vector<BaseList2D*> hooks;
    for (const auto& plugin : GetPlugins(PLUGINTYPE::SCENEHOOK))
        if (BaseList2D* hook = FindSceneHook(plugin->id)) hooks.push_back(hook);
    // Highest priority first; hooks of equal priority stay in the order in which `GetPlugins` gave
    // them.
    std::ranges::stable_sort(hooks, std::greater(), [](const BaseList2D* hook) { return hook->GetPlugin().priority; });
    return hooks;
}

AtomArray BaseDocument::GetActiveObjects() const {
    AtomArray selection;
    for (BaseObject* object : GetAllObjects())
        if (object->GetBit(BIT_ACTIVE)) selection.push_back(object);
    // Rising selection count, which `GetActiveObject` relies on when it takes the last entry as
    // the active one.
    std::ranges::stable_sort(selection, {}, [](const BaseList2D* node) { return node->GetDirty(DIRTYFLAGS::SELECT); });
    return selection;
}

BaseObject* BaseDocument::GetActiveObject() const {
    const AtomArray selection = GetActiveObjects();
    return selection.empty() ? nullptr : static_cast<BaseObject*>(selection.back());
}

void BaseDocument::SetActiveObject(BaseObject* object, int mode) {
    // A link and not the bare pointer, because clearing the old selection may delete this object
    // too; it is looked up again before its bit is set.
    const BaseLink chosen(object);
    if (mode == SELECTION_NEW) {
        // Listeners hear of each change at once, and may delete objects.
        const AtomArray selection = GetActiveObjects();
        // The chosen object is passed over, so it is not switched off and on again if it was
        // already selected.
        for (const BaseLink& link : BaseLinkArray(selection.begin(), selection.end()))
            if (link != chosen && link.ForceGetLink()) link.ForceGetLink()->DelBit(BIT_ACTIVE);
    }
    if (BaseList2D* node = chosen.ForceGetLink())
        mode == SELECTION_SUB ? node->DelBit(BIT_ACTIVE) : node->SetBit(BIT_ACTIVE);
}

BaseTag* BaseDocument::GetActiveTag() const {
    for (const BaseObject* object : GetAllObjects())
        for (BaseTag& tag : object->Tags())
            if (tag.GetBit(BIT_ACTIVE)) return &tag;
    return nullptr;
}

// Active tags are cleared on whichever objects carry them, as `GetActiveTag` reports just the
// first it finds. Null clears without choosing a new one.
void BaseDocument::SetActiveTag(BaseTag* tag) {
    while (BaseTag* active = GetActiveTag()) active->DelBit(BIT_ACTIVE);
    if (tag) tag->SetBit(BIT_ACTIVE);
}

void BaseDocument::SetAction(int tool) {
    // The exchange comes first, so a document that is not active still remembers its tool.
    // Choosing the present tool again starts nothing and sends no event.
    if (std::exchange(action_, tool) == tool || this != GetActiveDocument()) return;
    Host::StartTool(*this);
    SpecialEventAdd(EVMSG_TOOLCHANGED);
}

void BaseDocument::SetTime(const BaseTime& time) {
    SetParameter(DOCUMENT_TIME, time);
    if (this == GetActiveDocument()) EventAdd();
}

bool BaseDocument::StartUndo() {
    undoStack_->Start();
    return true;
}

bool BaseDocument::AddUndo(UNDOTYPE type, BaseList2D* node) {
    // Null and the document itself are turned away here, before the stack sees them.
    return node && node != this && undoStack_->Add(type, *node);
}

bool BaseDocument::EndUndo() {
    return undoStack_->End();
}

bool BaseDocument::DoUndo() {
    // An undo in the middle of `ExecutePasses` would change nodes that the passes are working on.
    if (isEvaluating_ || !undoStack_->Undo()) return false;
    EventAdd();
    return true;
}

int BaseDocument::GetUndoCount() const {
    return undoStack_->GetCount();
}

void BaseDocument::FreeUndoneNodes() {
    undoStack_->FreeRetired();
}

bool BaseDocument::ExecutePasses(BaseThread* thread, bool animation, bool expressions, bool caches, BUILDFLAGS flags) {
    // A nested call returns before the scope guard below exists, so it cannot clear the flag of
    // the outer call. The guard also resets the flag when `Run` throws.
    if (std::exchange(isEvaluating_, true)) return false;
    BOOST_SCOPE_EXIT_ALL(&) {
        isEvaluating_ = false;
    };
    EXECUTIONFLAGS passes = EXECUTIONFLAGS::NONE;
    if (animation) passes |= EXECUTIONFLAGS::ANIMATION;
    if (expressions) passes |= EXECUTIONFLAGS::EXPRESSION;
    if (caches) passes |= EXECUTIONFLAGS::CACHEBUILDING;
    if (flags != BUILDFLAGS::NONE) passes |= EXECUTIONFLAGS::RENDER;
    return Host::Evaluation(*this, thread, passes).Run();
}
