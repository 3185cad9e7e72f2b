/*
 * Runs a modifier's compute within the host's deformer evaluation, and handles its messages,
 * plugs, dependencies and drawing. While isComputed_ is false, CheckDirty marks the object dirty
 * so that the host evaluates it; ModifyObject then finds the hair object above the cache and calls
 * TryCompute. The flag is set after success and failure alike, so the next attempt waits for an
 * invalidation. A failure's reason goes into computeFailure_, and ReportComputeFailure compares
 * the full text with shownFailure_ to avoid saying it twice.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"

#include <new>
#include <utility>

#include "NativeTools/Format.h"
#include "NativeTools/Log.h"
#include "NativeTools/Log/ErrorCapture.h"
#include "NativeTools/Profile/Scope.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/ParameterTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ComputeReport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/FailureStatus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorInsertion.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The group of an operator's description that shows its plugs.
constexpr int PlugsGroup = 1000;

/// For a compute that ran out of memory: how large its input was and which operator made it, since a large input
/// tells the artist to look there too. Empty when no operator before it has an output.
std::string DescribeInput(const BaseObject& mod) {
    // Searches backwards past disabled operators and objects that are no operators. The nearest
    // enabled operator settles the answer: if it yields no data, the text is empty and the search
    // goes no further.
    for (BaseObject* before = mod.GetPred(); before; before = before->GetPred()) {
        const PlOperator* op = PlOperator::FromObject(before);
        if (!op || !PlOperator::IsEnabled(before)) continue;
        GeData holder;
        const HairData* data = nullptr;
        if (op->HasPlug(PlugId::OutputStrands))
            data = op->GetStrandsData(PlugId::OutputStrands, holder);
        else if (op->HasPlug(PlugId::OutputHair))
            data = op->GetHairData(PlugId::OutputHair, holder);
        else if (op->HasPlug(PlugId::OutputGuides))
            data = op->GetGuidesData(PlugId::OutputGuides, holder);
        if (!data) return {};
        const Hair& hair = data->GetHair();
        return Format(", on the {} strands of {} points that {} makes", hair.GetStrandCount(), hair.GetVertexCount(),
                      before->GetName().Utf8());
    }
    return {};
}

}  // namespace

PlModifier* PlModifier::FromObject(const BaseList2D* object) {
    // Null as well for an operator that is not a PlModifier.
    return dynamic_cast<PlModifier*>(PlOperator::FromObject(object));
}

BaseObject* PlModifier::GetDeformCacheHairObject(const BaseObject* op) {
    // The object being deformed lives in a cache, so the way up goes through cache parents,
    // possibly several, until a hair object is met.
    BaseObject* parent = op ? op->GetCacheParent() : nullptr;
    while (parent && parent->GetType() != PluginId::HairObject) parent = parent->GetCacheParent();
    return parent;
}

bool PlModifier::IsUsingRenderCount() const {
    const HairObject* hairObject = GetHairObjectData(GetObject());
    // Also true in the viewport while the hair object grows every strand for this operator.
    return hairObject && (hairObject->IsUsingRenderCount() || hairObject->GrowsEveryStrandFor(GetObject()));
}

bool PlModifier::IsGrowingEveryStrandForShare() const {
    const HairObject* hairObject = GetHairObjectData(GetObject());
    // Tells the second reason of IsUsingRenderCount from the first: every strand is grown although
    // the render count is not in use.
    return hairObject && !hairObject->IsUsingRenderCount() && hairObject->GrowsEveryStrandFor(GetObject());
}

bool PlModifier::IsTakingShare() const {
    const HairObject* hairObject = GetHairObjectData(GetObject());
    // Only the last operator that needs every strand cuts the hair down to the share, and with the
    // render count nothing is cut.
    return hairObject && !hairObject->IsUsingRenderCount() && hairObject->GetLastNeedingEveryStrand() == GetObject();
}

auto PlModifier::GetParameters() const -> const ParameterIds& {
    // A static, so that the returned reference outlives the call.
    static const ParameterIds none;
    return none;
}

const std::map<int, int>& PlModifier::GetParamPlugs() const {
    static const std::map<int, int> none;
    return none;
}

const Quorvel::Plumara::IHair* PlModifier::GetMeshHairIfDirty(GeData& holder) {
    return meshHairState_.TakeHairIfDirty(Get(), holder);
}

const Quorvel::Plumara::IHair* PlModifier::GetSplineHairIfDirty(GeData& holder) {
    return splineHairState_.TakeHairIfDirty(Get(), holder);
}

// The node

void PlModifier::Free(GeListNode* node) {
    strandBuilder_.Free(GetObject());
    PlOperator::Free(node);
}

bool PlModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                        AliasTrans* trans) {
    if (!PlOperator::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto* copy = static_cast<PlModifier*>(destination);
    if (flags != COPYFLAGS::NONE) copy->strandBuilder_ = strandBuilder_;
    // A copy, such as the scene that a render computes, does not say again a failure that its source has said. What
    // undo brings back is a state from before what has been said since, such as a success: its failure is said anew.
    if (!HasAny(flags, COPYFLAGS::PRIVATE_UNDO)) copy->shownFailure_ = shownFailure_;
    return true;
}

bool PlModifier::Message(GeListNode* node, int type, void* data) {
    switch (type) {
        case MSG_DESCRIPTION_INITUNDO:
            // An edit may also change the operator's shaders and tags.
            if (const auto* undo = static_cast<DescriptionInitUndo*>(data); undo && undo->doc) {
                undo->doc->AddUndo(UNDOTYPE::CHANGE, node);
                // This case does not go on to PlOperator::Message, unlike the others.
                return true;
            }
            break;
        case MSG_DESCRIPTION_COMMAND:
            if (const auto* command = static_cast<DescriptionCommand*>(data);
                command && command->id[0].id == BakeButton)
                StartBake(GetObject(), node->GetDocument());
            break;
        case MSG_MENUPREPARE:
            // Only the target is settled now. The move is left to the core message, because
            // InsertOperator needs an operator that is already in a list.
            if (auto* doc = static_cast<BaseDocument*>(data))
                PlumaraCoreMessage::SendMessageWithBaseLinkList(PlumaraCoreMessage::InsertIntoStack,
                                                                {node, PrepareStack(doc, GetObject())});
            break;
        // Puts the operator back at the origin of its new parent, whatever offset the move gave
        // it.
        case MSG_MOVE_FINISHED: GetObject()->SetMl({}); break;
        case MSG_MULTI_RENDERNOTIFICATION:
            if (const auto* render = static_cast<RenderNotificationData*>(data)) {
                // Start and end of a render both arrive here; the end clears isRendering_.
                isRendering_ = render->start;
                isInternalRender_ = !render->external;
            }
            break;
    }
    return PlOperator::Message(node, type, data);
}

bool PlModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    // The flag shows whether the description has been loaded, and is set below so that the base
    // class and later callers do not load it again.
    if (!HasAny(flags, DESCFLAGS_DESC::LOADED) && !description->LoadDescription(node->GetType())) return false;
    flags |= DESCFLAGS_DESC::LOADED;
    return PlOperator::GetDDescription(node, description, flags);
}

void PlModifier::GetPlugDescription(Description* description, PlugId plug) {
    const int dataType = GetPlugDataType(plug), plugId = ToParameterId(plug);
    if (dataType == DA_NIL) return PlPrintf("PlOperator::GetPlugDescription() Invalid plug id %d", plugId);

    // The input mesh has an ordinary parameter id, while the other plugs are addressed as user
    // data.
    const DescID id =
        plug == PlugId::InputMesh ? DescID(DescLevel(plugId, dataType)) : DescID::UserData(plugId, dataType);
    // The host may ask for a single parameter, and then the others need not be built.
    if (const DescID* wanted = description->GetSingleDescID(); wanted && *wanted != id) return;

    BaseContainer settings = GetCustomDataTypeDefault(dataType);
    settings.SetString(DESC_NAME, GetPlugLabel(plug));
    settings.SetInt32(DESC_SCALEH, 1);
    settings.SetInt32(DESC_MIN, 0);
    settings.SetInt32(DESC_STEP, 0);
    settings.SetInt32(DESC_ANIMATE, DESC_ANIMATE_OFF);
    settings.SetBool(DESC_EDITABLE, false);
    description->SetParameter(id, std::move(settings), PlugsGroup);
}

// Evaluation

void PlModifier::CheckDirty(BaseObject* op, BaseDocument*) {
    // Repeated at each check until ModifyObject has made an attempt.
    if (!isComputed_) op->SetDirty(DIRTYFLAGS::DATA);
}

bool PlModifier::ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix&, const Matrix&, double,
                              int, BaseThread* thread) {
    if (!mod || !op || !doc) return false;
    BaseObject* hairObject = GetDeformCacheHairObject(op);
    // Not an error: true leaves the object as it is and lets the host carry on.
    if (!hairObject || !IsEnabled(mod)) return true;

    BaseObject* cacheObject = op->GetCacheParent();
    // The closed cache is tested first because NeedsCompute may invalidate the operator, which
    // must not happen while the cache is closed.
    if (IsStrandCacheClosed(cacheObject) || !NeedsCompute(cacheObject)) return true;

    // The operator's chance to notice that its maps have changed.
    Message(mod, MSG_DESCRIPTION_POSTSETPARAMETER, nullptr);
    const ComputeReport report(hairObject, *Get());
    const bool computed = TryCompute(mod, doc, op, thread, cacheObject);
    report.End(cacheObject, computed);
    if (computed) {
        AddProtectionTag(mod);
        MarkModified(op);
        GetHairObjectData(hairObject)->InvalidateInterfaceHairData();
    }
    // Set after a failure too; otherwise a failing operator would compute again at every
    // evaluation.
    isComputed_ = true;
    return true;
}

bool PlModifier::NeedsCompute(BaseObject* cacheObject) {
    // The strand cache can call for a new compute even though nothing invalidated the operator.
    // The flag is read again below because the invalidation may have changed it.
    if (isComputed_ && CheckStrandCache(cacheObject, GetObject())) InvalidateOperator(Invalidation::Full);
    return !isComputed_;
}

bool PlModifier::TryCompute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                            BaseObject* cacheObject) {
    QV_PROFILE_FUNCTION();
    computeFailure_.clear();
    bool computed = false;
    {
        // An error that the compute logs fails it as a throw does; the failure says it, once, with what was thrown.
        const Log::ErrorCapture errors;
        try {
            ConformParameterTypes(*mod);
            computed = Compute(mod, doc, op, thread, cacheObject);
            // Inside the try block, so that an exception while cutting the share fails the compute
            // as well.
            if (computed) TakeShare(cacheObject);
        } catch (const std::bad_alloc&) {
            computeFailure_ = DescribeCurrentException() + DescribeInput(*mod);
        } catch (...) {
            computeFailure_ = DescribeCurrentException();
        }
        // A compute that returns false without an exception or a logged error is no failure:
        // nothing is reported, and an earlier failure is cleared.
        if (computeFailure_.empty() && errors.IsEmpty()) {
            // Emptying shownFailure_ makes the same failure count as new if it comes back later.
            ClearFailureStatus(std::exchange(shownFailure_, {}));
            return computed;
        }
        computeFailure_ = errors.Describe(computeFailure_);
    }
    // Called after the local ErrorCapture has ended, so that the report goes to the log or to a
    // caller's capture and not into this one. The result is false even if Compute returned true
    // but logged an error.
    ReportComputeFailure(op);
    return false;
}

void PlModifier::TakeShare(BaseObject* cacheObject) {
    HairObject* hairObject = GetHairObjectData(GetObject());
    const bool isStrands = HasPlug(PlugId::OutputStrands);
    if (!hairObject || !IsTakingShare() || (!isStrands && !HasPlug(PlugId::OutputHair))) return;
    GeData holder;
    HairData* output =
        isStrands ? GetStrandsData(PlugId::OutputStrands, holder) : GetHairData(PlugId::OutputHair, holder);
    if (!output) return;

    Hair& hair = output->GetHair();
    // While the render hair is wanted, the output is the last that needs every strand, and so this one.
    std::shared_ptr<Hair> whole;
    // The full hair is copied before KeepShare cuts the output, and its list of left-out strands
    // is emptied because it leaves out none.
    if (hairObject->IsRenderHairWanted()) {
        whole = std::make_shared<Hair>();
        whole->CopyFrom__deprecated(hair);
        whole->SetLeftOutOfShare({});
    }
    // The plug and the strand cache are both written again after the cut, so that neither keeps
    // the uncut hair.
    if (!hair.GetLeftOutOfShare().empty()) {
        hair.KeepShare();
        hair.SetDirty();
        isStrands ? SetStrandsData(PlugId::OutputStrands, output, true) : SetHairData(PlugId::OutputHair, output, true);
        SetStrandCache(cacheObject, GetObject(), output, false);
    }
    // Comes after the cut, so that the dirty count handed over is that of the output as it now
    // stands.
    if (whole) hairObject->KeepRenderHair(std::move(whole), hair.GetDirty());
}

void PlModifier::AskForInputs() {
    // The requests matter only while some hair object is making a mesh; otherwise this costs one
    // test.
    if (HairObject::IsAnyMakingMesh()) AskForRenderMesh(GetInputObject());
}

void PlModifier::AskForMeshesOfDependencies() {
    if (!HairObject::IsAnyMakingMesh()) return;
    AtomArray objects;
    bool hide = false;
    // GetDependencies wants the second argument, but its answer is not used here.
    GetDependencies(objects, hide);
    for (const BaseList2D* object : objects) AskForRenderMesh(object);
    AskForRenderMesh(GetInputObject());
}

bool PlModifier::HasDependencies() {
    AtomArray objects;
    bool hide = false;
    GetDependencies(objects, hide);
    return !objects.empty();
}

void PlModifier::AskForRenderMesh(const BaseList2D* object) const {
    // A mesh made of the viewport's share would grow or stop other strands than a render's.
    HairObject* hairObject = object ? object->GetNodeData<HairObject>() : nullptr;
    // The operator's own hair object is left out, as are hair objects that do not end in a mesh.
    if (hairObject && hairObject->MakesMesh() && hairObject != GetHairObjectData(GetObject()))
        hairObject->WantRenderHair(true);
}

void PlModifier::FailEvaluation(const BaseObject* op, const char*) {
    // Has to be called while the exception is being handled, since the text is taken from the
    // current one.
    computeFailure_ = DescribeCurrentException();
    ReportComputeFailure(op);
    // As after a compute that threw, it is not tried again until something changes.
    isComputed_ = true;
}

void PlModifier::ReportComputeFailure(const BaseObject* op) {
    const BaseObject* hairObject = GetDeformCacheHairObject(op);
    // For an operator Curl under Hair the text is "Hair: Curl failed: " and the reason. As the
    // names are part of it, the same reason after a renaming counts as a new failure.
    const std::string text = (hairObject ? hairObject->GetName().Utf8() + ": " : "") + Get()->GetName().Utf8() +
                             " failed: " + computeFailure_;
    ShowFailureStatus(text);
    // Said once where it first comes, and again only after a compute that succeeded or another failure. A caller that
    // captures errors takes it each time, for it fails with it.
    const bool isNew = std::exchange(shownFailure_, text) != text;
    if (isNew || Log::ErrorCapture::GetCurrent()) QV_LOG_ERROR("{}", text);
    if (isNew) ShowMessageBox(text.c_str());
}

void PlModifier::AddProtectionTag(BaseObject* op) const {
    if (!op) return;
    // The tag would lock the axis that such an operator works with, so one that is there is
    // removed.
    if (UsesModelingAxis()) return op->KillTag(Tprotection);
    if (op->GetTag(Tprotection)) return;

    // The matrix is reset before the tag locks it. This happens once, as an operator that has the
    // tag has returned above.
    op->SetMl({});
    if (BaseTag* tag = op->MakeTag(Tprotection)) {
        tag->ChangeNBit(NBIT::OHIDE, NBITCONTROL::SET);
        tag->ChangeNBit(NBIT::NO_DELETE, NBITCONTROL::SET);
    }
}

void PlModifier::MarkModified(BaseObject* op) const {
    // This renames the deformed object in the cache, not the modifier, and the message tells it
    // that its points have changed.
    op->SetName("MOD:" + Get()->GetName());
    op->Message(MSG_UPDATE);
}

void PlModifier::GetDependenciesFromIxExcludeList(const GeListNode* node, int listParameterId, int flagMask,
                                                  AtomArray& objects) {
    GeData holder;
    const InExcludeData* list = GetNodeInExcludeData(node, listParameterId, holder);
    for (int index = 0; list && index < list->GetObjectCount(); ++index) {
        // A mask of 0 takes every entry; otherwise one common bit is enough. With mask 3, flags 2
        // pass and flags 4 do not.
        if (flagMask != 0 && (list->GetFlags(index) & flagMask) == 0) continue;
        // Entries whose object is not found are skipped. The objects are added to what the array
        // holds already, without a test for duplicates.
        if (BaseList2D* object = list->ObjectFromIndex(node->GetDocument(), index)) objects.push_back(object);
    }
}

void PlModifier::GetDependenciesFromBaseLink(const GeListNode* node, int linkParameterId, AtomArray& objects) {
    GeData holder;
    if (BaseList2D* object = node ? GetNodeLink(node, linkParameterId, holder, node->GetDocument()) : nullptr)
        objects.push_back(object);
}

// Drawing

DRAWRESULT PlModifier::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) {
    HairObject* hairObject = GetHairObjectData(op);
    // Drawing depends on the hair object being enabled, not only on this operator.
    if (pass != DRAWPASS::OBJECT || !hairObject || !IsEnabled(GetHairObject(op))) return DRAWRESULT::SKIP;

    // The host draws with a help. The scene hook, which draws what is being edited on top of it all, has none.
    const BaseDocument* doc = op->GetDocument();
    // At most one kind is drawn in each call. Hair goes before guides in the host's pass, and
    // guides before hair while editing.
    if (help) {
        if (hairObject->ShouldDrawViewportHair(this, doc))
            strandBuilder_.Draw(op, view, StrandBuilder::Kind::Hair, false);
        else if (hairObject->ShouldDrawViewportGuides(this, doc))
            strandBuilder_.Draw(op, view, StrandBuilder::Kind::Guides, false);
    } else if (hairObject->ShouldDrawViewportEditingGuides(this, doc)) {
        strandBuilder_.Draw(op, view, StrandBuilder::Kind::Guides, true);
    } else if (hairObject->ShouldDrawViewportEditingHair(this, doc)) {
        strandBuilder_.Draw(op, view, StrandBuilder::Kind::Hair, true);
    }
    // Also the answer when the hair object lets this operator draw nothing.
    return DRAWRESULT::OK;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
