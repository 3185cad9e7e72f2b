// The hair object's part in an evaluation: finding out what has changed, and making the placeholder.

#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/ParameterTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/FailureStatus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Renderers.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// For a request of an evaluation: every kind.
constexpr int AllEventFlags = -1;

/// The second turn of a hair object in the expression pass, after every hair object's first: its operators ask other
/// hair objects for their hair only once each of those knows what its stack is, whichever comes first in the document.
constexpr int AskingPriority = EXECUTIONPRIORITY_EXPRESSION + 1;

/// What the strands grow on.
struct Distribution {
    BaseObject* object = nullptr;
    /// The object as its generator and its deformers leave it.
    const BaseObject* mesh = nullptr;
    /// What the strands grow on of it: for a hair object that shows a share of its strands, the mesh of a render's.
    const BaseObject* surface = nullptr;
};

/// Lists for the host what the whole stack is built from, and in `inputs` the input objects of the operators. The last
/// operator that has an input object decides the result.
Distribution ListDependences(BaseObject& hairObject, std::vector<const BaseObject*>& inputs) {
    Distribution distribution;
    inputs.clear();
    hairObject.NewDependenceList();
    for (BaseObject& child : hairObject.Children()) {
        const PlOperator* op = PlOperator::FromObject(&child);
        if (!op && ValidateDistributionMeshObjectType(&child)) hairObject.AddDependence(&child, DIRTYFLAGS::DATA);

        BaseObject* input = op && PlOperator::IsEnabled(&child) ? op->GetInputObject() : nullptr;
        if (!input) continue;
        // An input in the hair object's own stack would change with each evaluation of it, and never let it rest. A
        // mesh that lies below the hair object is not followed, but its strands are carried from wherever it stands.
        if (PlOperator::GetHairObject(input) == &hairObject) {
            if (PlOperator::FromObject(input) || input == &hairObject) continue;
            inputs.push_back(input);
            hairObject.AddDependence(input, DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE);
            continue;
        }
        distribution = {input, &GetEvaluatedState(*input), &GetLinkedState(*input)};
        inputs.push_back(input);
        hairObject.AddDependence(input, DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE | DIRTYFLAGS::CHILDREN);
        if (distribution.mesh != input)
            hairObject.AddDependence(distribution.mesh, DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE);
    }
    return distribution;
}

/// Where each input object but the followed one stands relative to it, in `placements`; true when that differs from
/// what `placements` held. The hair object moves with the object that it follows, and the strands with it; strands
/// grown or grounded on another object are carried from that object's space into the followed one's, and so go stale
/// when either moves alone.
bool UpdateInputPlacements(const std::vector<const BaseObject*>& inputs, const BaseObject* followed,
                           std::vector<Matrix>& placements) {
    std::size_t count = 0;
    bool isChanged = false;
    const Matrix toFollowed = followed ? followed->GetMg().GetInverse() : Matrix();
    for (const BaseObject* input : inputs) {
        if (input == followed) continue;
        const Matrix placement = toFollowed * input->GetMg();
        if (count == placements.size()) {
            placements.push_back(placement);
            isChanged = true;
        } else if (placements[count] != placement) {
            placements[count] = placement;
            isChanged = true;
        }
        ++count;
    }
    isChanged |= count != placements.size();
    placements.resize(count);
    return isChanged;
}

/// One triangle without extent, for the mesh converter to replace.
std::unique_ptr<PolygonObject> MakePolygonPlaceholder() {
    std::unique_ptr<PolygonObject> placeholder = PolygonObject::Alloc(3, 1);
    if (!placeholder) return nullptr;
    placeholder->GetPolygonW()[0] = {0, 1, 2, 2};
    placeholder->Message(MSG_UPDATE);
    return placeholder;
}

}  // namespace

void HairObject::InvalidateStack(bool setDirty) {
    if (setDirty) Get()->SetDirty(DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE);
    isEvaluated_ = false;
}

const BaseObject* HairObject::GetLastNeedingEveryStrand() const {
    return static_cast<const BaseObject*>(lastNeedingEveryStrand_.ForceGetLink());
}

bool HairObject::GrowsEveryStrandFor(const BaseObject* op) const {
    const BaseObject* needing = GetLastNeedingEveryStrand();
    if (!needing || !op || op->GetUp() != GetObject()) return false;
    for (const BaseObject* later = op; later; later = later->GetNext())
        if (later == needing) return true;
    return false;
}

bool HairObject::UpdateLastNeedingEveryStrand() {
    // The output comes after every other operator that needs every strand.
    const OperatorStack::Roles& roles = stack_.GetRoles();
    const BaseLink& needing =
        renderHairWanted_ && roles.output.ForceGetLink() ? roles.output : roles.lastNeedingEveryStrand;
    // Told by the node rather than by what the link finds: one that was deleted finds nothing, as no operator does.
    const bool isNew = needing != lastNeedingEveryStrand_;
    lastNeedingEveryStrand_ = needing;
    if (!renderHairWanted_) {
        renderHair_.reset();
        renderMesh_ = {};
    }
    return isNew;
}

void HairObject::WantRenderHair(bool withMesh) {
    renderHairAsked_ = true;
    renderMeshAsked_ = renderMeshAsked_ || withMesh;
    // The converter makes the mesh of a render's hair when it computes, which it does again for a new ask.
    const bool isMeshNew = withMesh && !std::exchange(renderMeshWanted_, true);
    if (std::exchange(renderHairWanted_, true) && !isMeshNew) return;
    UpdateLastNeedingEveryStrand();
    // A render grows every strand anyway. Otherwise the output kept no render hair at its last compute: the stack
    // computes again, in an evaluation of its own where it has had its turn in this one.
    if (IsUsingRenderCount()) return;
    InvalidateStack(true);
    PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::RequestEvaluation, AllEventFlags);
}

std::shared_ptr<const Hair> HairObject::GetRenderHair(bool* isPending) const {
    if (isPending) *isPending = false;
    GeData holder;
    const HairData* output = GetOutputHairData(holder);
    if (!output) return nullptr;
    // A stack that the host does not evaluate keeps what it made last.
    if (IsUsingRenderCount() || !GetObject()->GetDeformMode()) return output->GetSharedHair();
    if (renderHair_ && output->GetHair().GetDirty() == renderHairShareStamp_) return renderHair_;
    if (isPending) *isPending = true;
    return nullptr;
}

void HairObject::KeepRenderHair(std::shared_ptr<const Hair> whole, std::uint32_t shareStamp) {
    renderHair_ = std::move(whole);
    renderHairShareStamp_ = shareStamp;
    // Until the converter has made the mesh of this hair.
    renderMesh_ = {};
}

void HairObject::KeepRenderMesh(const PolygonObject* mesh) {
    renderMesh_.SetLink(mesh);
}

const PolygonObject* HairObject::GetRenderMesh() const {
    // A mesh that nothing asks for any more is stale: the converter drops it at its next compute.
    if (!IsRenderMeshWanted() || !makesMesh_.IsOn() || IsUsingRenderCount() || !GetObject()->GetDeformMode())
        return nullptr;
    const BaseList2D* mesh = renderMesh_.ForceGetLink();
    return mesh ? mesh->As<PolygonObject>() : nullptr;
}

void HairObject::SetUsingRenderCount(bool on) {
    useRenderCount_ = on;
    InvalidateStack(true);
}

void HairObject::SetUsingRenderCount(const AtomArray& objects, bool on) {
    for (const BaseList2D* object : objects)
        if (HairObject* hairObject = object ? object->GetNodeData<HairObject>() : nullptr)
            hairObject->SetUsingRenderCount(on);
}

bool HairObject::AddToExecution(BaseObject* op, PriorityList* list) {
    list->Add(op, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS::EXPRESSION);
    list->Add(op, AskingPriority, EXECUTIONFLAGS::EXPRESSION);
    return true;
}

EXECUTIONRESULT HairObject::Execute(BaseObject* op, BaseDocument* doc, BaseThread*, int priority, EXECUTIONFLAGS) {
    if (priority == AskingPriority) {
        CatchUpWithLockTarget(*op);
        AskForInputs(*op);
        return EXECUTIONRESULT::OK;
    }
    executeFailure_.clear();
    CheckIfOperatorsChanged(*op);
    // After the animation pass: a keyed hair object has taken the place that its keys give it at a new time.
    const BaseTime time = doc ? doc->GetTime() : BaseTime();
    const bool isTimeChanged = seenTime_ && seenTime_ != time;
    if (isTimeChanged) ++timeChanges_;
    seenTime_ = time;
    SeeKeyedParts(isTimeChanged);

    const BaseObject* target = GetFollowedObject();
    if (target && (op->IsDirty(DIRTYFLAGS::MATRIX) || target->IsDirty(DIRTYFLAGS::MATRIX))) ResetTransform(op);

    // The host does not ask a hair object that is switched off for its placeholder.
    if (!op->GetDeformMode()) dependencies_.ShowAll(doc);
    ClearFailureStatus(std::exchange(shownExecuteFailure_, {}));
    return EXECUTIONRESULT::OK;
}

void HairObject::AskForInputs(BaseObject& op) {
    // Every expression pass comes before the first stack grows: a hair object that an operator asks for its render hair
    // here grows it in this evaluation, whichever comes first in the document.
    if (!op.GetDeformMode()) return;
    for (BaseObject& child : op.Children())
        if (PlModifier* modifier = PlModifier::FromObject(&child); modifier && PlOperator::IsEnabled(&child))
            modifier->AskForInputs();
}

void HairObject::CheckIfOperatorsChanged(BaseObject& op) {
    const bool hadMeshConverter = stack_.GetMode() == OperatorStack::Mode::Mesh;
    if (stack_.Update(op)) InvalidateInterfaceHairData();
    SetNodeInt32(&op, StackMode, ToBits(stack_.GetMode()));

    // The operators before the last that needs every strand grow as many strands as a render; those before a new
    // one, or before one that is gone, grow again. A hair object that takes the render hair asks for it again in each
    // of its evaluations, and one that has stopped leaves the stack to grow its share alone.
    renderHairWanted_ = std::exchange(renderHairAsked_, false);
    renderMeshWanted_ = std::exchange(renderMeshAsked_, false);
    if (UpdateLastNeedingEveryStrand() && !IsUsingRenderCount()) InvalidateStack(true);

    // A mesh needs another kind of placeholder.
    makesMesh_.Set(stack_.GetMode() == OperatorStack::Mode::Mesh);
    if (hadMeshConverter != makesMesh_.IsOn()) InvalidateStack(true);
}

bool HairObject::IsRedshiftDirty(const BaseObject* op, const BaseDocument* doc) {
    const bool isActive = IsRedshiftRendererActive(doc);
    const bool hasCurveMode = isActive && GetRedshiftCurveMode(op) != 0;
    const bool isDirty = isActive != redshiftActive_ || hasCurveMode != redshiftCurveMode_;
    redshiftActive_ = isActive;
    redshiftCurveMode_ = hasCurveMode;
    return isDirty;
}

OperatorDependencies::Purpose HairObject::GetPurpose() const {
    using enum OperatorDependencies::Purpose;
    return !isRendering_ ? Viewport : isInternalRender_ ? InternalRender : ExternalRender;
}

VirtualObjects HairObject::GetVirtualObjects(BaseObject* op, HierarchyHelp* help) {
    cacheFailure_.clear();
    ConformParameterTypes(*op);
    const BaseDocument* doc = op->GetDocument();
    const bool isCacheStale = op->CheckCache(help) || op->IsDirty(DIRTYFLAGS::CACHE);
    const bool isRendererChanged = IsRedshiftDirty(op, doc);
    const Distribution distribution = ListDependences(*op, inputs_);
    const bool isPlacementChanged = UpdateInputPlacements(inputs_, distribution.object, inputPlacements_);
    dependencies_.Update(*op, GetPurpose());

    // The converter copies the hair object's tags to its output.
    if (op->IsDirty(DIRTYFLAGS::DATA) && !std::exchange(converterRefreshed_, false))
        if (PlOperator* converter = GetCurrentGeneratorOperator(doc))
            converter->InvalidateOperator(Invalidation::KeepCacheClosed);

    // A target that was deleted reads as none, but its constraint is still there. One that went below the hair object
    // keeps its lock while an operator still takes it: the hair object stands where it is, and keeps where it would
    // stand without the lock, until that object comes out again; taking up an earlier operator's object instead would
    // carry the one below along.
    SettleHeldTarget();
    if (!HoldsLockBelow(inputs_) &&
        (distribution.object != GetLockTarget() || (!distribution.object && GetLockTag()))) {
        LockTransform(distribution.object);
        SetNodeLink(op, LockTarget, distribution.object);
    }
    KeepHeldPlace();
    KeepEvaluatedParts();

    const bool wasEvaluated = std::exchange(isEvaluated_, true);
    if (wasEvaluated && !isCacheStale && !isRendererChanged && !isPlacementChanged && op->CompareDependenceList()) {
        ClearFailureStatus(std::exchange(shownCacheFailure_, {}));
        return VirtualObjects::Unchanged();
    }

    InvalidateOperators(*op, distribution.surface);
    ClearFailureStatus(std::exchange(shownCacheFailure_, {}));
    return stack_.GetMode() == OperatorStack::Mode::Mesh ? MakePolygonPlaceholder() : nullptr;
}

void HairObject::FailEvaluation(const BaseObject* op, const char* callback) {
    const bool isExecute = std::string_view(callback) == "Execute";
    std::string& failure = isExecute ? executeFailure_ : cacheFailure_;
    failure = DescribeCurrentException();
    LogCallbackException(op, callback);
    std::string& shown = isExecute ? shownExecuteFailure_ : shownCacheFailure_;
    shown = (op ? op->GetName().Utf8() + ": " : "") + failure;
    ShowFailureStatus(shown);
    InvalidateStack(false);
}

void HairObject::InvalidateOperators(BaseObject& op, const BaseObject* distributionMesh) {
    const bool isOnlyDeformed = distributionMeshChecker_.CheckIfSameTopology(distributionMesh);
    for (BaseObject& child : op.Children())
        if (PlOperator* data = PlOperator::FromObject(&child); data && PlOperator::IsEnabled(&child))
            data->InvalidateOperator(isOnlyDeformed ? Invalidation::Light : Invalidation::Full);
}

std::unique_ptr<SplineObject> HairObject::GetContour(BaseObject*, BaseDocument*, double, BaseThread*) {
    std::unique_ptr<SplineObject> placeholder = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    if (placeholder) placeholder->Message(MSG_UPDATE);
    return placeholder;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
