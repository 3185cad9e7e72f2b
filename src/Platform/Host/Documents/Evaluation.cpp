/*
 * Brings a document up to date in one pass: animation first, then the calls of objects and
 * expression tags up to generator priority, then the caches, then the remaining calls. The cache
 * walk goes from parents to children; a turn makes an object's cache and then lets its modifiers
 * deform copies of the resulting point objects. Code running inside a turn can pull another
 * object's turn forward through a pointer to the evaluation that its thread is running. The dirty
 * counts met on the way reach the objects only when the evaluation is destroyed.
 */
#include "Platform/Host/Documents/Evaluation.h"

#include <algorithm>
#include <utility>

#include "Platform/Host/Application/BaseThread.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Nodes/NodeCopier.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Plugins/TagData.h"

namespace Host {

namespace {

constexpr double FullDetail = 1;

// The innermost evaluation of this thread. Each evaluation keeps the one it displaced in `outer_`,
// so nested ones must end in the reverse order of their start.
thread_local Evaluation* currentEvaluation = nullptr;

// Plug-ins add and delete objects in their callbacks, so lists of objects are held as links.
BaseObject* Resolve(const BaseLink& link) {
    return static_cast<BaseObject*>(link.ForceGetLink());
}

// Adds the root itself and then its descendants, parents first. It follows children only and does
// not look into their caches.
void CollectPointObjects(BaseObject& root, std::vector<BaseObject*>& found) {
    if (root.IsInstanceOf(Opoint)) found.push_back(&root);
    for (BaseObject& child : root.Children()) CollectPointObjects(child, found);
}

}  // namespace

Evaluation::Evaluation(BaseDocument& doc, BaseThread* thread, EXECUTIONFLAGS passes)
    : doc_(doc), thread_(thread), passes_(passes), outer_(std::exchange(currentEvaluation, this)) {}

Evaluation::~Evaluation() {
    currentEvaluation = outer_;
    // The count stored is that of the turn, not the present one. If it was 7 then and a later call
    // raised it to 9, 7 is stored, so the later change is not taken for seen.
    for (const auto& [link, count] : seenCounts_)
        if (BaseObject* object = Resolve(link)) object->seenDirty_ = count;
}

bool Evaluation::IsStopped() const {
    return thread_ && thread_->TestBreak();
}

bool Evaluation::Run() {
    if (HasAny(passes_, EXECUTIONFLAGS::ANIMATION)) Animate(doc_);
    const bool buildsCaches = HasAny(passes_, EXECUTIONFLAGS::CACHEBUILDING);
    if (buildsCaches) CheckDirty();

    // Collected once, after animation and the dirty check, and used by both loops. An object that
    // a callback adds during the pass therefore gets no call before the next one.
    const std::vector<PriorityList::Call> calls = CollectCalls();
    for (const PriorityList::Call& call : calls)
        if (call.priority <= EXECUTIONPRIORITY_GENERATOR) Execute(call);

    // Set only around the cache walk, so that `CatchUp` does nothing when it is reached from one
    // of the calls before or after it.
    isBuildingCaches_ = buildsCaches;
    if (buildsCaches) BuildCaches(doc_.GetFirstObject());
    isBuildingCaches_ = false;

    for (const PriorityList::Call& call : calls)
        if (call.priority > EXECUTIONPRIORITY_GENERATOR) Execute(call);
    // A stop does not leave this method early; `Execute` and `TakeTurn` test for it themselves and
    // return without doing their work.
    return !IsStopped();
}

void Evaluation::CheckDirty() {
    const std::vector<BaseObject*> objects = doc_.GetAllObjects();
    // The links are made before the first callback, so an object that an earlier callback deleted
    // resolves to null here.
    for (const BaseLink& link : BaseLinkArray(objects.begin(), objects.end())) {
        BaseObject* object = Resolve(link);
        if (!object) continue;
        object->DelBit(BIT_CONTROLOBJECT);
        ObjectData* data = object->GetNodeData<ObjectData>();
        if (data && object->GetDeformMode()) data->CheckDirty(object, &doc_);
    }
}

std::vector<PriorityList::Call> Evaluation::CollectCalls() const {
    PriorityList list;
    const std::vector<BaseObject*> objects = doc_.GetAllObjects();
    for (BaseObject* object : objects) {
        ObjectData* data = object->GetNodeData<ObjectData>();
        if (data && (object->GetInfo() & OBJECT_CALL_ADDEXECUTION)) data->AddToExecution(object, &list);
    }
    for (const BaseObject* object : objects)
        for (const BaseTag& tag : object->Tags())
            if (tag.GetInfo() & TAG_EXPRESSION)
                list.Add(&tag, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS::EXPRESSION);

    std::vector<PriorityList::Call> calls = list.GetCalls();
    // The sort has to be stable: calls of equal priority keep the order in which the list gives
    // them.
    std::ranges::stable_sort(calls, {}, &PriorityList::Call::priority);
    return calls;
}

void Evaluation::Execute(const PriorityList::Call& call) {
    BaseList2D* node = call.node.GetLink(&doc_);
    // A call that names no pass runs in every one.
    const bool everyPass = call.flags == EXECUTIONFLAGS::NONE;
    if (!node || (!everyPass && !HasAny(passes_, call.flags)) || IsStopped()) return;
    // `RENDER` is let through even if the call did not name it, so that the plug-in can tell a
    // render. With passes EXPRESSION, CACHEBUILDING and RENDER, a call for EXPRESSION receives
    // EXPRESSION and RENDER.
    const EXECUTIONFLAGS flags = everyPass ? passes_ : passes_ & (call.flags | EXECUTIONFLAGS::RENDER);
    if (ObjectData* data = node->GetNodeData<ObjectData>()) {
        data->Execute(node->As<BaseObject>(), &doc_, thread_, call.priority, flags);
    } else if (TagData* tagData = node->GetNodeData<TagData>()) {
        BaseTag* tag = node->As<BaseTag>();
        tagData->Execute(tag, &doc_, tag->GetObject(), thread_, call.priority, flags);
    }
}

void Evaluation::CatchUp(BaseObject& object) {
    // Only the innermost evaluation is asked. Within a nested evaluation of another document,
    // objects of the outer one get no early turn.
    Evaluation* evaluation = currentEvaluation;
    if (evaluation && evaluation->isBuildingCaches_ && evaluation->doc_.Contains(object)) evaluation->TakeTurn(object);
}

void Evaluation::BuildCaches(BaseObject* first) {
    BaseLinkArray siblings;
    for (const BaseObject& object : NodeRange(first)) siblings.emplace_back(&object);
    // The link is resolved twice because the turn may delete the object. Its children are read
    // only after its turn, so those that the turn adds or removes are taken into account.
    for (const BaseLink& link : siblings) {
        if (BaseObject* object = Resolve(link)) TakeTurn(*object);
        if (BaseObject* object = Resolve(link)) BuildCaches(object->GetDown());
    }
}

void Evaluation::TakeTurn(BaseObject& object) {
    // The turn is recorded before its work starts. If A asks for B and B asks for A, the second
    // request for A returns at once instead of recursing without end.
    if (IsStopped() || !hadTurn_.insert(object.GetGUID()).second) return;
    if (object.GetInfo() & OBJECT_GENERATOR) {
        Generate(object);
    } else if (const SplineObject* spline = object.As<SplineObject>()) {
        if (!object.isCacheValid_ || object.IsDirty(DIRTYFLAGS::DATA)) SetCache(object, spline->GetLineObject());
    }
    // Taken between building and deforming: the changes that making the cache caused count as
    // seen, those that modifiers cause do not.
    seenCounts_.emplace_back(BaseLink(&object), object.PeekDirty(DIRTYFLAGS::ALL));
    Deform(object);
}

void Evaluation::Generate(BaseObject& generator) {
    ObjectData* data = generator.GetNodeData<ObjectData>();
    if (!data || !generator.GetDeformMode()) {
        generator.contour_.reset();
        // `SetCache` ends by marking the cache valid, even an empty one, so the invalidation has
        // to follow it.
        SetCache(generator, nullptr);
        generator.InvalidateCache();
        return;
    }

    HierarchyHelp help(&doc_, thread_);
    VirtualObjects answer = data->GetVirtualObjects(&generator, &help);
    // An answer to keep the cache counts only if there is one. Otherwise the generator goes on as
    // if it had not said so, and may still supply a contour.
    if (answer.keepsCache && generator.cache_) {
        generator.isCacheValid_ = true;
        return;
    }
    std::unique_ptr<SplineObject> contour;
    if (!answer.objects && (generator.GetInfo() & OBJECT_ISSPLINE))
        contour = data->GetContour(&generator, &doc_, FullDetail, thread_);
    if (contour) {
        generator.Own(*contour);
        answer.objects = contour->GetLineObject();
    }
    generator.contour_ = std::move(contour);
    SetCache(generator, std::move(answer.objects));
}

void Evaluation::SetCache(BaseObject& object, std::unique_ptr<BaseObject> cache) {
    // Replacing nothing by nothing is no change, so a generator that stays empty does not become
    // dirty in each pass.
    if (cache || object.cache_) object.SetDirty(DIRTYFLAGS::CACHE);
    if (cache) {
        object.Own(*cache);
        cache->SetDirty(DIRTYFLAGS::CACHE);
    }
    object.cache_ = std::move(cache);
    object.isCacheValid_ = true;
}

BaseLinkArray Evaluation::FindModifiers(const BaseObject& object) const {
    BaseLinkArray modifiers;
    for (const BaseObject& child : object.Children()) {
        // Only direct children count, and their order is the order in which they deform. A render
        // goes by the render mode, so a modifier hidden in the editor can still take part.
        const int mode = HasAny(passes_, EXECUTIONFLAGS::RENDER) ? child.GetRenderMode() : child.GetEditorMode();
        if ((child.GetInfo() & OBJECT_MODIFIER) && child.GetDeformMode() && mode != MODE_OFF)
            modifiers.emplace_back(&child);
    }
    return modifiers;
}

std::vector<BaseObject::Dependence> Evaluation::ListDeformInputs(const BaseObject& object,
                                                                 const std::vector<BaseObject*>& targets,
                                                                 const BaseLinkArray& modifiers) {
    // A fingerprint of what a deformation depends on. One target and one modifier give three
    // entries; if the modifier's count goes from 2 to 3, or modifiers swap places, the lists
    // differ and the deformation is redone.
    std::vector<BaseObject::Dependence> inputs;
    const auto add = [&](const BaseObject* input) {
        if (input) inputs.emplace_back(input->GetGUID(), input->PeekDirty(DIRTYFLAGS::DATA | DIRTYFLAGS::MATRIX));
    };
    add(&object);
    for (const BaseObject* target : targets) add(target);
    for (const BaseLink& modifier : modifiers) add(Resolve(modifier));
    return inputs;
}

void Evaluation::Deform(BaseObject& object) {
    const BaseLinkArray modifiers = FindModifiers(object);
    // Without modifiers there is still work if the last deformation left inputs behind: the
    // deformed copies must be removed.
    if (modifiers.empty() && object.deformInputs_.empty()) return;

    std::vector<BaseObject*> targets;
    if (object.cache_)
        CollectPointObjects(*object.cache_, targets);
    else if (object.IsInstanceOf(Opoint))
        targets.push_back(&object);
    if (ListDeformInputs(object, targets, modifiers) == object.deformInputs_) return;

    // Until the modifiers have run to their end, the inputs match nothing.
    object.deformInputs_ = {BaseObject::Dependence()};
    for (BaseObject* target : targets) ApplyModifiers(*target, modifiers);
    if (modifiers.empty())
        object.deformInputs_.clear();
    else if (!IsStopped())
        object.deformInputs_ = ListDeformInputs(object, targets, modifiers);
}

void Evaluation::ApplyModifiers(BaseObject& target, const BaseLinkArray& modifiers) {
    if (modifiers.empty()) return target.deformCache_.reset();
    // The deformed copy stays the same object to links, so that a plug-in can tell a deformation from a new mesh.
    constexpr COPYFLAGS Flags = COPYFLAGS::CACHE_BUILD | COPYFLAGS::NO_HIERARCHY | COPYFLAGS::NO_BITS;
    target.deformCache_ = NodeCast<BaseObject>(NodeCopier::Reclone(target, std::move(target.deformCache_), Flags));
    BaseObject* copy = target.deformCache_.get();
    if (!copy) return;
    target.Own(*copy);
    copy->SetMl({});
    copy->SetDirty(DIRTYFLAGS::CACHE);

    // The modifiers share one copy, so the second starts from the points that the first left.
    // After a stop the copy may be half deformed, and `Deform` then leaves inputs that make the
    // next pass start over.
    for (const BaseLink& link : modifiers) {
        BaseObject* modifier = Resolve(link);
        ObjectData* data = modifier ? modifier->GetNodeData<ObjectData>() : nullptr;
        if (data && !IsStopped())
            data->ModifyObject(modifier, &doc_, copy, target.GetMg(), modifier->GetMg(), FullDetail, 0, thread_);
    }
}

}  // namespace Host
