/*
 * Replays the stored guide edits on the incoming strands and writes the edited strands out. An
 * edit is first stored in the input delta; the next evaluation composes it into the output delta,
 * which holds the edits gathered so far, and applies that to a fresh copy of the input. Four flags
 * record which results are still good: the composed delta, the applied delta, the control points
 * and the strand transform. Parameter changes clear some of them, and `Compute` redoes what is
 * missing, or copies the cached guides when these were set. The buttons' commands work through the
 * guides editor or by setting parameters, which come back as change messages.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "NativeTools/Log.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Dialogs/GeDialog.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiLongList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Invalidation.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::ChangedHairComponents;
using Quorvel::Plumara::GuidesEditor;
using Quorvel::Plumara::StrandId;

namespace {

using Row = ModifierParameter;

// The host's own tools, which move, scale and rotate the selection.
constexpr int MoveTool = 200000088, ScaleTool = 200000089, RotateTool = 200000090;

/// The brush type whose change last went through any edit-guides modifier: switching to or from the paint brush
/// changes what the output shows.
int lastBrushType = EditGuidesModifier::CombBrush;

// Each row names the parameter that the user sees, the array that keeps one element of it per
// brush type, and the array's data type. The parameter callbacks swap the one for the other, so
// the comb brush and the cut brush can each have a size of their own.
const std::vector<ParameterArray::Description>& GetBrushArrays() {
    using P = EditGuidesModifier;
    static const std::vector<ParameterArray::Description> arrays = {
        {P::BrushShape, P::BrushShapes, PluginId::IntegerArrayDataType},
        {P::BrushSize, P::BrushSizes, PluginId::IntegerArrayDataType},
        {P::BrushStrength, P::BrushStrengths, PluginId::FloatArrayDataType},
        {P::AffectSelectedOnly, P::SelectedOnlyFlags, PluginId::BooleanArrayDataType},
        {P::AffectByRoots, P::ByRootsFlags, PluginId::BooleanArrayDataType},
        {P::RespectVertexWeights, P::VertexWeightFlags, PluginId::BooleanArrayDataType},
        {P::InvertSurfacePlacement, P::SurfacePlacementFlags, PluginId::BooleanArrayDataType},
        {P::BrushAttenuation, P::BrushAttenuations, PluginId::SplineArrayDataType},
        {P::StrandAttenuation, P::StrandAttenuations, PluginId::SplineArrayDataType},
    };
    return arrays;
}

// The lists of ids that the description shows, hides and enables together.
const std::vector<int> AlwaysEnabled = {2100, 5000, 5001, 5002, 5003, 2101, 2106,
                                        2107, 2108, 2201, 2202, 2203, 2204, 5047};
// These ids are in none of the three mode lists below, so `GetDDescription` hides them separately
// when no editing mode is on.
const std::vector<int> HiddenWhenOff = {5006, 5007, 2102, 2105, 2301, 2303, 2300, 5012, 5013, 5014,
                                        5015, 5017, 5018, 2701, 2702, 2703, 5036, 5038, 5037, 5039,
                                        5040, 2801, 2802, 5041, 5042, 5043, 5044, 5045, 5046};
// Apart from the first id, this list and the next are the same, so hiding one also hides what the
// other shows. `GetDDescription` has to allow for that.
const std::vector<int> RootsMode = {2400, 2103, 5004, 5005, 5008, 5009, 5010, 5011};
const std::vector<int> StrandsMode = {2500, 2103, 5004, 5005, 5008, 5009, 5010, 5011};
const std::vector<int> BrushMode = {2600, 2605, 2603, 2604, 2607, 2606, 2608, 2609, 2610, 2611, 2612,
                                    2613, 2614, 2615, 2505, 2628, 5020, 5021, 5022, 5023, 5024, 5025,
                                    5026, 5027, 5028, 5029, 5030, 5031, 5032, 5033, 5034, 5035};
// `GetDEnabling` greys these out while strand groups are not in use.
const std::vector<int> GroupOnly = {2700, 2702, 2703, 5036, 5038, 5037, 5039, 5040};

bool Contains(const std::vector<int>& ids, int id) {
    return std::ranges::find(ids, id) != ids.end();
}

/// The strands' ids, or their indices when they have none.
std::vector<StrandId> GetStrandIds(const IHair& hair) {
    // The result has one id per strand, in strand order, so that position i always speaks of
    // strand i. `SetStrandSelection` and `SetChannelValue` use it to go from an index to an id.
    std::vector<StrandId> ids(hair.GetStrandCount());
    if (hair.HasStrandIds()) {
        const auto stored = hair.ReadStrandIds();
        std::copy(stored.begin(), stored.end(), ids.begin());
    } else {
        std::iota(ids.begin(), ids.end(), StrandId{0});
    }
    return ids;
}

// Null when the guides have no distribution mesh. Callers hand the raw pointer on, so they keep
// the returned shared pointer in a local until the work is done.
std::shared_ptr<Geometry::IPolygonMeshSA> GetMesh(const Hair& hair) {
    return hair.HasDistributionMesh() ? hair.GetDistributionMeshSA() : nullptr;
}

/// Opens one undo step for a node, and closes it however the scope is left.
class UndoStep {
public:
    // With no node, or a node that is in no document, nothing is opened and the destructor closes
    // nothing. The host records the node's state at `AddUndo`, so the object must be made before
    // the first change.
    explicit UndoStep(BaseList2D* node) : doc_(node ? node->GetDocument() : nullptr) {
        if (!doc_) return;
        doc_->StartUndo();
        doc_->AddUndo(UNDOTYPE::CHANGE, node);
    }
    ~UndoStep() {
        if (doc_) doc_->EndUndo();
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    BaseDocument* doc_;
};

}  // namespace

const ModifierTable& EditGuidesModifier::Table() {
    using enum Row::RampShape;
    const auto value = [](int id, GeData defaultValue) { return Row::Value(id, std::move(defaultValue)); };
    // A quiet row leaves the output as it stands when its value changes. Where such a change still
    // needs a reaction, as with the brush type, `OnParameterChanged` gives it.
    const auto quiet = [](int id, GeData defaultValue) {
        return Row::Value(id, std::move(defaultValue)).Invalidates(Row::Nothing);
    };
    static const ModifierTable table({
        .name = "EditGuidesModifier",
        .definition = &GuidesEditor::GetOperatorDefinition(),
        .parameters =
            {
                // The stored edits; their changes are handled one by one.
                Row::Custom(InputDelta, GuidesDeltaData::TypeId)
                    .For(GuidesEditor::DeltaParameterName)
                    .Invalidates(Row::Nothing),
                Row::Custom(OutputDelta, GuidesDeltaData::TypeId).Invalidates(Row::Nothing),
                Row::Custom(CachedGuides, HairData::TypeId).Invalidates(Row::Nothing),
                value(EditingMode, 0).Invalidates(Axis),
                Row::Of(ApplyAmount, GuidesEditor::ApplyAmountParameterName).Invalidates(Everything),
                quiet(SelectedStrandCount, 0),
                quiet(SelectRadius, 10),
                quiet(TransformScale, Vector(1, 1, 1)),
                quiet(KeepStrandCacheWhileEditing, false),
                Row::FlatRamp(ApplyRamp, 1.0).For(GuidesEditor::ApplyRampParameterName).Invalidates(Everything),
                Row::Map(AmountMap).Invalidates(Everything),
                Row::Channel(AmountChannel).Invalidates(Everything),
                value(ShowExtraDisplay, false),
                value(ShowGroupColors, true).Invalidates(Everything),
                quiet(HitTestOption, false),
                value(StrandDisplayWidth, 1.0),
                value(HideOwnDisplay, false),
                quiet(PushAwayDistance, 1.0),
                quiet(AutoPushAway, false),
                quiet(MoveRootsOnSurface, true),
                quiet(PlantUseClosestGuide, true),
                quiet(PlantLength, 50.0),
                quiet(PlantPointCount, 10),
                value(ControlPointPosition, 1.0).Invalidates(ControlPoints),
                value(ControlPointInfluence, 1.0).Invalidates(ControlPoints),
                quiet(PreserveLength, true),
                quiet(ControlPointSubsteps, 2),
                quiet(BrushPreserveLength, true),
                quiet(BrushType, static_cast<int>(CombBrush)),
                quiet(BrushShape, 0),
                quiet(LengthUpperLimit, 1000.0),
                quiet(LengthLowerLimit, 0.0),
                quiet(BrushSize, 100),
                quiet(BrushStrength, 1.0),
                quiet(UseTabletPressure_, true),
                quiet(AffectSelectedOnly, false),
                quiet(AffectByRoots, false),
                quiet(RespectVertexWeights, false),
                Row::Ramp(BrushAttenuation, Falling).Invalidates(Row::Nothing),
                Row::Ramp(StrandAttenuation, Rising).Invalidates(Row::Nothing),
                quiet(InvertSurfacePlacement, false),
                quiet(MirrorAxis, 3),
                quiet(MirrorPlane, false),
                quiet(OptimizeGeometry, true),
                quiet(Resample, false),
                quiet(Elastic, false),
                quiet(PoissonRatio, 0.2),
                quiet(RungeKutta, false),
                quiet(Multiscale, false),
                quiet(TwoDimensionalField, false),
                quiet(Pinch, false),
                quiet(MovingCentre, false),
                quiet(ReverseSign, false),
                quiet(Depth, 0.0),
                quiet(PinchTransforms, false),
                quiet(UserBrush, -1),
                value(UseStrandGroups, false).Invalidates(Everything),
                quiet(CurrentGroup, 0),
                quiet(BrushSelectsGroups, false),
                value(CurrentChannel, 0),
                quiet(ChannelValue, 1.0),
            },
        .buttons =
            {
                {EditingMode, RootsModeButton, 1, 0, "EditGuidesRootsMode"},
                {EditingMode, StrandsModeButton, 2, 0, "EditGuidesStrandsMode"},
                {EditingMode, BrushModeButton, 3, 0, "EditGuidesBrushMode"},
                {BrushShape, 5020, 0, NOTOK, "BrushCircle"},
                {BrushShape, 5021, 1, NOTOK, "BrushRectangle"},
                {BrushShape, 5022, 2, NOTOK, "BrushLine"},
                {BrushType, 5023, 0, NOTOK, "SelectBrush"},
                {BrushType, 5024, 1, NOTOK, "CombBrush"},
                {BrushType, 5025, 2, NOTOK, "RotateBrush"},
                {BrushType, 5026, 3, NOTOK, "ScaleBrush"},
                {BrushType, 5027, 4, NOTOK, "CutBrush"},
                {BrushType, 5028, 5, NOTOK, "LengthBrush"},
                {BrushType, 5029, 6, NOTOK, "PaintBrush"},
                {BrushType, 5030, 7, NOTOK, "GrabBrush"},
                {BrushType, 5031, 8, NOTOK, "SmoothBrush"},
                {BrushType, 5032, 9, NOTOK, "RevertBrush"},
                {BrushType, 5033, 10, NOTOK, "PullBrush"},
                {BrushType, 5034, 11, NOTOK, "UserBrush"},
            },
    });
    return table;
}

// The stored edits

GuidesDeltaData* EditGuidesModifier::GetDelta(const GeListNode* node, int id, GeData& holder) {
    // The returned pointer belongs to what `holder` contains, so the holder must live as long as
    // the pointer is used. Null covers a missing node, a parameter that can't be read and a value
    // of another type. Callers that change the delta write it back to the node.
    if (!node || !node->GetParameter(DescID(id), holder)) return nullptr;
    return holder.GetCustom<GuidesDeltaData>();
}

HairData* EditGuidesModifier::GetCachedGuides(GeData& holder) const {
    if (!Get()->GetParameter(DescID(CachedGuides), holder)) return nullptr;
    return holder.GetCustom<HairData>();
}

// Set as a parameter, so a change message follows, unlike the direct writes to the container in
// `Regenerate`. For the input delta that message is what clears the evaluation flags.
bool EditGuidesModifier::SetDelta(GeListNode* node, int id, const GuidesDeltaData& delta) {
    return node && node->SetParameter(DescID(id), GeData(GuidesDeltaData::TypeId, delta), DESCFLAGS_SET::FORCESET);
}

// Invalidation

void EditGuidesModifier::ClearEvaluationFlags() {
    // `isOutputDeltaApplied_` needs no clearing here: `Compute` regenerates when either delta flag
    // is false, and `Regenerate` applies the output delta on every full run.
    isInputDeltaComposed_ = false;
    areControlPointsValid_ = false;
    isStrandTransformValid_ = false;
}

void EditGuidesModifier::InvalidateOperator(int) {
    ClearEvaluationFlags();
    InvalidateOutput();
}

void EditGuidesModifier::InvalidateInputGuides() {
    ClearEvaluationFlags();
    InvalidateOutput();
}

// Both delta flags go, while the control points and the axis are kept. The caller in
// `OnParameterChanged` has dropped those already through `InvalidateInputGuides`.
void EditGuidesModifier::InvalidateInputDelta() {
    isInputDeltaComposed_ = false;
    isOutputDeltaApplied_ = false;
    InvalidateOutput();
}

// Only the applied flag goes: the output delta itself has changed and must be applied again, but
// there is nothing new to compose into it.
void EditGuidesModifier::InvalidateOutputDelta() {
    isOutputDeltaApplied_ = false;
    InvalidateOutput();
}

// With `set` true the delta flags are left alone, because `Compute` takes the cached guides only
// while both of them hold. With false the cache no longer counts, and clearing the flags makes the
// next evaluation start from the input strands again.
void EditGuidesModifier::InvalidateCachedGuides(bool set) {
    isFromCache_ = set;
    if (!set) ClearEvaluationFlags();
    InvalidateOutput();
}

void EditGuidesModifier::InvalidateControlPoints() {
    areControlPointsValid_ = false;
    InvalidateOutput();
}

// The strand transform depends on which strands are selected, so it is set up anew; the edits and
// the control points stay as they are.
void EditGuidesModifier::InvalidateStrandSelection() {
    isStrandTransformValid_ = false;
    InvalidateOutput();
}

// Takes the level that a row of the table gives its parameter. `Everything` leads to a full
// regeneration, `Axis` only to a new strand transform, and `ControlPoints` to new control points
// and a new transform. Any other level clears no flag and just marks the output as out of date.
void EditGuidesModifier::Invalidate(int level) {
    switch (level) {
        case Everything: ClearEvaluationFlags(); break;
        case Axis: isStrandTransformValid_ = false; break;
        case ControlPoints:
            areControlPointsValid_ = false;
            isStrandTransformValid_ = false;
            break;
        default: break;
    }
    InvalidateOutput();
}

// Reached from `Message` after a parameter has been set, so the values read here are the new ones.
// Writes that go straight to the container do not pass through here.
void EditGuidesModifier::OnParameterChanged(int id) {
    switch (id) {
        case BrushType: {
            const int type = GetInt(BrushType);
            // Only a switch that involves the paint brush matters: comb to paint and paint to
            // scale both evaluate again, comb to scale does not. The old type has to be compared
            // before it is overwritten below.
            if (type == PaintBrush || lastBrushType == PaintBrush) InvalidateInputGuides();
            lastBrushType = type;
            break;
        }
        // The strand builder's channel data belongs to the channel chosen before, so it is
        // dropped.
        case CurrentChannel: GetStrandBuilder().InvalidateChannelData(); break;
        case EditingMode: OnModeChanged(); break;
        case HideOwnDisplay: EventAdd(); break;
        case 1000999:
            // A disabled object must not stay in an editing mode. Setting the mode to 0 sends a
            // change of its own, which ends in `OnModeChanged`.
            if (!IsEnabled(GetObject()) && GetInt(EditingMode) != 0)
                Get()->SetParameter(DescID(EditingMode), 0, DESCFLAGS_SET::NONE);
            break;
        case InputDelta: {
            // Any edit may move the guides under the control points and the axis.
            InvalidateInputGuides();
            GeData holder;
            const GuidesDeltaData* delta = GetDelta(Get(), InputDelta, holder);
            // A delta without edits leaves the applied flag as it was; one with edits clears it
            // too.
            if (delta && delta->GetDelta().HoldsEdits()) InvalidateInputDelta();
            break;
        }
        case CachedGuides: {
            GeData holder;
            const HairData* cached = GetCachedGuides(holder);
            // An empty cache means that there is none. `SetCachedGuides` with null stores hair
            // without strands, which arrives here as false and sends the next evaluation back to
            // the input and the deltas.
            InvalidateCachedGuides(cached && cached->GetHair().GetStrandCount() > 0);
            break;
        }
        default: break;
    }
}

// Evaluation

bool EditGuidesModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread* thread,
                                 BaseObject* cacheObject) {
    // True is returned only when new output has been written. A disabled modifier, an evaluation
    // with nothing to redo and a missing input or output all give false, and the last two are
    // logged.
    if (!IsEnabled(mod)) return false;
    // The cached guides count as work even when all four flags hold, since setting them clears
    // none.
    if (isInputDeltaComposed_ && isOutputDeltaApplied_ && areControlPointsValid_ && isStrandTransformValid_ &&
        !isFromCache_)
        return false;

    GeData inputHolder, outputHolder;
    HairData* input = nullptr;
    // A strand cache that still fits stands in for the input plug, and what it holds is also set
    // as the input, so that later readers of the plug, such as the editor, find the same strands.
    if (CheckStrandCache(cacheObject, mod)) {
        input = GetStrandCache(cacheObject, inputHolder);
        if (input) SetInputStrandsData(input, false);
    } else {
        input = GetStrandsData(PlugId::InputStrands, inputHolder);
    }
    if (!input) {
        PlPrintf("EditGuidesModifier:: Input guides is null");
        return false;
    }
    HairData* output = GetStrandsData(PlugId::OutputStrands, outputHolder);
    if (!output) {
        PlPrintf("EditGuidesModifier:: Output guides is null");
        return false;
    }
    PlPrintfNull("EditGuidesModifier:: Input strand count [%d]", input->GetHair().GetStrandCount());

    Hair& hair = output->GetHair();
    // Regeneration comes before the cache: the cached guides are used only while both deltas are
    // up to date. If neither branch applies, the output hair keeps its strands, and just the
    // selection, the control points and the transform are brought up to date.
    if (!isInputDeltaComposed_ || !isOutputDeltaApplied_) {
        PlPrintfNull("EditGuidesModifier:: Generating Hair from Input...");
        if (!Regenerate(hair, input->GetHair(), doc, thread)) return false;
        // Whether the strands are guides is a property of the data and not of the hair inside it,
        // so it is carried over separately. `GetStrandWidth` depends on it for the output.
        output->SetHoldsGuides(input->HoldsGuides());
    } else if (isFromCache_) {
        PlPrintfNull("EditGuidesModifier:: Generating Hair from Cache...");
        GeData cachedHolder;
        const HairData* cached = GetCachedGuides(cachedHolder);
        if (!cached) {
            PlPrintf("EditGuidesModifier:: Cached guides is null");
            return false;
        }
        hair.CopyFrom__deprecated(cached->GetHair(), true, true, true, true);
        output->SetHoldsGuides(cached->HoldsGuides());
        // The cache is copied once for each time it is set; without this reset every later
        // evaluation would copy it again.
        isFromCache_ = false;
    }

    // The status, the count and the channel map must describe the hair just made. The buttons are
    // enabled by the status, and the channel list and the rename command use the map, all of them
    // between evaluations.
    selectionStatus_.Set(hair, true, true, true);
    WriteInt(SelectedStrandCount, static_cast<int>(selectionStatus_.GetSelectedStrandIds().size()));
    channelMap_ = GetStrandChannelMap(hair, true);
    hair.SetDirty();
    SetOutputStrandsData(output, true);
    PlPrintfNull("EditGuidesModifier:: Output strand count [%d] selected [%ld]", hair.GetStrandCount(),
                 static_cast<long>(selectionStatus_.GetSelectedStrandIds().size()));

    // With the strand cache kept, the operators above see the edit only once it is committed.
    if (!GetBool(KeepStrandCacheWhileEditing) || !(isGuidesEditing_ || isTransformActive_))
        SetStrandCache(cacheObject, mod, output, false);

    // Both are built from the finished output, so they come after it has been set.
    // `UpdateControlPoints` sets its own flag, while the transform's is set here.
    if (!areControlPointsValid_) UpdateControlPoints(hair);
    if (!isStrandTransformValid_) {
        SetupStrandTransform();
        isStrandTransformValid_ = true;
    }
    isOutputValid_ = true;
    return true;
}

// Builds the output as input plus all edits. The steps depend on their order: bind the stored
// delta to the input if it is new, copy the input, compose the pending edit, set the amounts,
// apply, and store the delta. A false result leaves the applied flag unset, so the next evaluation
// tries again.
bool EditGuidesModifier::Regenerate(Hair& output, const Hair& input, BaseDocument* doc, BaseThread* thread) {
    GeData outputDeltaHolder;
    GuidesDeltaData* outputDelta = GetDelta(Get(), OutputDelta, outputDeltaHolder);
    if (!outputDelta) {
        PlPrintf("EditGuidesModifier:: Output Delta is null");
        return false;
    }
    GuidesDelta& delta = outputDelta->GetDelta();
    // A delta that knows of no input guides has not been used yet, so it takes its layout from the
    // present input before anything is composed into it.
    if (delta.GetInputGuideCount() == 0) delta.InitToGuides(input);

    // The output delta holds the edits from the first one on, so it must be applied to unedited
    // strands. Applied to the last output instead, each edit would be added a second time.
    output.CopyFrom__deprecated(input, true, true, true, true);
    output.SetUsesStrandGroups(GetBool(UseStrandGroups));
    const auto mesh = GetMesh(input);
    // The edits are replayed on the guides in their mesh's space, where the mesh places their roots.
    const CarriedToMesh onMesh(output, GetMeshToHairSpace(GetObject(), input.GetDistributionMesh()));

    if (!isInputDeltaComposed_) {
        PlPrintfNull("EditGuidesModifier:: Compose input delta");
        GeData inputDeltaHolder;
        GuidesDeltaData* inputDelta = GetDelta(Get(), InputDelta, inputDeltaHolder);
        if (!inputDelta) {
            PlPrintf("EditGuidesModifier:: Input Delta is null");
            return false;
        }
        // Both deltas must be of one kind before they are composed, so a pending edit follows the
        // stored one into multi-resolution.
        if (delta.IsMultiResolution()) inputDelta->GetDelta().ChangeToMultiResolution(output);
        // The pending edit goes on top of the stored ones. The order counts, because an edit was
        // made on the result of those before it.
        delta.Compose(inputDelta->GetDelta(), mesh.get());
        // Emptied without a change message: what it held is in the output delta now.
        inputDelta->GetDelta() = GuidesDelta();
        Get()->GetDataInstance()->SetData(InputDelta, GeData(GuidesDeltaData::TypeId, *inputDelta));
        // Set only after the pending delta has been emptied, so that the same edit can't be
        // composed twice.
        isInputDeltaComposed_ = true;
    }

    // The amount, its ramp, its channel and its map scale the edits when they are applied. They
    // are set on the delta at each run, because they can change without any new edit.
    delta.SetDeltaAmount(GetFloat(ApplyAmount));
    delta.SetDeltaAmountFunction(GetRamp(ApplyRamp));
    delta.SetDeltaAmountChannel(GetChannel(AmountChannel));
    // The map has to be brought up to date for this document before it is fetched in the next
    // line.
    GetMapUser(AmountMap).Update(Get(), doc, thread, nullptr);
    delta.SetDeltaAmountMap(GetMap(AmountMap));
    delta.Apply(output, mesh.get());
    // The strands have just moved, so geometry derived from their old shape no longer holds.
    output.InvalidateGeometryCache();

    outputStrandIds_ = GetStrandIds(output);
    // Written to the container directly, as the input delta is above, so that an evaluation sends
    // no change message about its own result.
    Get()->GetDataInstance()->SetData(OutputDelta, GeData(GuidesDeltaData::TypeId, *outputDelta));
    // Kept for the button's label in `GetDDescription`, which need not look into the delta each
    // time the interface is drawn.
    isMultiResolution_ = delta.IsMultiResolution();
    isOutputDeltaApplied_ = true;
    return true;
}

// The editor must see the new guides before control points are made from them. Position and
// influence come after `InitFromGuides`, which sets the points up, and before `Update`, which
// works them out with these values.
void EditGuidesModifier::UpdateControlPoints(const Hair& output) {
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.UpdateGuides();
    controlPoints_.InitFromGuides(output, editor);
    controlPoints_.SetPositionOnStrand(GetFloat(ControlPointPosition));
    controlPoints_.SetInfluence(GetFloat(ControlPointInfluence));
    controlPoints_.Update(output, editor);
    areControlPointsValid_ = true;
}

// Writes a value that the modifier itself works out. No change message is sent, so
// `OnParameterChanged` does not run and an evaluation can't set off another.
void EditGuidesModifier::WriteInt(int id, int value) {
    Get()->GetDataInstance()->SetInt32(id, value);
}

// The editor's owner

C4DGuidesEditor& EditGuidesModifier::GetGuidesEditor() {
    // Set at each access, so the editor knows whose strands to work on before its first use. Code
    // that needs the editor should come through here.
    editor_.SetOwner(this);
    return editor_;
}

// Without input strands this is the identity, which the mirror placement of the brushes takes to
// mean that there is nothing to convert.
Matrix EditGuidesModifier::GetMeshToObjectTransform() const {
    // The edits are replayed where the mesh places the roots, as `Regenerate` does.
    GeData holder;
    const HairData* input = GetEditorInputStrandsData(holder);
    return input ? GetMeshToHairSpace(GetObject(), input->GetHair().GetDistributionMesh()) : Matrix();
}

HairData* EditGuidesModifier::GetEditorInputStrandsData(GeData& holder) const {
    return GetStrandsData(PlugId::InputStrands, holder);
}

HairData* EditGuidesModifier::GetEditorOutputStrandsData(GeData& holder) const {
    return GetStrandsData(PlugId::OutputStrands, holder);
}

// Shows guides in the middle of an edit without touching the deltas: the change message turns on
// the cache branch of `Compute`. Null ends that. `guides` must be a `Hair`, as the reference cast
// throws for any other type.
bool EditGuidesModifier::SetCachedGuides(const IHair* guides) {
    GeData holder;
    HairData* data = GetStrandsData(PlugId::InputStrands, holder);
    if (!data) {
        PlPrintf("EditGuidesModifier::SetCachedGuides Input guides is null");
        return false;
    }
    if (guides) {
        data->GetHair().CopyFrom__deprecated(dynamic_cast<const Hair&>(*guides), true, true, true, true);
    } else {
        data->GetHair().Clear();
    }
    data->GetHair().SetDirty();
    return Get()->SetParameter(DescID(CachedGuides), GeData(HairData::TypeId, *data), DESCFLAGS_SET::FORCESET);
}

// Stores an edit for the next evaluation instead of applying it. Setting the parameter clears the
// flags, `EventAdd` asks the host to update, and `Regenerate` then composes the edit into the
// output delta and empties this one.
bool EditGuidesModifier::SetInputGuidesDelta(const GuidesDelta& delta) {
    GeData holder;
    GuidesDeltaData* pending = GetDelta(Get(), InputDelta, holder);
    if (!pending) {
        PlPrintf("EditGuidesModifier::SetGuidesDelta Guides Delta is null");
        return false;
    }
    // Two commits without an evaluation between them: the first must not be lost, so the second comes after it.
    if (pending->GetDelta().HoldsEdits()) {
        GeData inputHolder;
        const HairData* input = GetStrandsData(PlugId::InputStrands, inputHolder);
        const auto mesh = input ? GetMesh(input->GetHair()) : nullptr;
        // The mesh may be null here, when there is no input or the input has no distribution mesh.
        pending->GetDelta().Compose(delta, mesh.get());
    } else {
        pending->GetDelta() = delta;
    }
    SetDelta(Get(), InputDelta, *pending);
    EventAdd();
    return true;
}

int EditGuidesModifier::GetEditorChannelId() const {
    return static_cast<int>(GetCurrentStrandChannel().GetStrandChannelIdentifier());
}

// Reads the stored delta and not `isMultiResolution_`, which is refreshed only by an evaluation
// and could lag behind a toggle. Without a stored delta the answer is false.
bool EditGuidesModifier::IsMultiResolution() const {
    GeData holder;
    const GuidesDeltaData* delta = GetDelta(Get(), OutputDelta, holder);
    if (!delta) {
        PlPrintf("EditGuidesModifier:: Output Delta is null");
        return false;
    }
    return delta->GetDelta().IsMultiResolution();
}

// The host's callbacks

bool EditGuidesModifier::Init(GeListNode* node) {
    if (!TableModifier::Init(node)) return false;
    // The arrays are filled from the node, so the base class must have set its default values
    // first.
    brushArrays_.InitializeArrays(node, BrushTypeCount, GetBrushArrays());
    return true;
}

bool EditGuidesModifier::Read(GeListNode* node, HyperFile* file, int level) {
    // The parameters are read by now. The scene opens with what could be read of a damaged edit.
    for (const int id : {InputDelta, OutputDelta}) {
        GeData holder;
        // A damaged delta is reported but does not stop the scene from loading, and both deltas
        // are checked, so each can give its own message.
        if (const GuidesDeltaData* delta = GetDelta(node, id, holder); delta && delta->IsDamaged()) {
            QV_LOG_ERROR("{}: The stored guide edits of [{}] are damaged; only what could be read of them is used",
                         GetTable().name, node->GetName().Utf8());
        }
    }
    brushArrays_.ValidateArrays(node, BrushTypeCount);
    return TableModifier::Read(node, file, level);
}

bool EditGuidesModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                COPYFLAGS flags, AliasTrans* trans) {
    // The base class copies first. `destination` is then cast without a check, so it must be a
    // modifier of this same type.
    if (!TableModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto* copy = static_cast<EditGuidesModifier*>(destination);
    if (copy == this) return true;
    // The brush files are the same for the copy: it lists what this node read, and reads the folder only if this
    // one had not.
    copy->brushManager_.CopyBrushesFrom(brushManager_);
    copy->userBrushNames_ = userBrushNames_;
    copy->userBrushesRead_ = userBrushesRead_;
    // Without copy flags only the brush list is handed over. Otherwise the copy also gets what the
    // last evaluation found, so its channel list and its button label are right before it has been
    // evaluated itself. The evaluation flags are not copied here.
    if (flags == COPYFLAGS::NONE) return true;
    copy->outputStrandIds_ = outputStrandIds_;
    copy->channelMap_ = channelMap_;
    copy->isMultiResolution_ = isMultiResolution_;
    return true;
}

// The order matters: parameter changes and the start and end of a move are dealt with before the
// base class sees the message, and button commands after it. A move message that the modifier
// takes over ends here; if `StartTransform` declines, the message goes on as usual.
bool EditGuidesModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
        const auto* change = static_cast<const DescriptionPostSetValue*>(data);
        if (change->descid) OnParameterChanged(GetDescriptionId(*change->descid));
    }
    if (type == MSG_MOVE_START && StartTransform(GetObject(), node->GetDocument())) return true;
    if (type == MSG_MOVE_FINISHED && isTransformActive_) return EndTransform(node->GetDocument());
    // The selection of the object decides what is drawn, as `GetHairDrawFlags` shows, so a change
    // of the selection bit is followed too.
    if (type == MSG_NOTIFY_EVENT && data &&
        static_cast<const NotifyEventData*>(data)->event == NOTIFY_EVENT::SELECTIONBIT)
        OnSelectionChanged();
    const bool result = TableModifier::Message(node, type, data);
    if (type == MSG_DESCRIPTION_COMMAND && data) RunCommand(node, static_cast<DescriptionCommand*>(data)->id[0].id);
    return result;
}

// Does nothing for a node outside a document. The Attribute Manager is put in object mode after
// the tool is chosen, so that it shows the modifier's settings and not the tool's.
void EditGuidesModifier::ActivateTool(int toolId) const {
    BaseDocument* doc = Get()->GetDocument();
    if (!doc) return;
    doc->SetAction(toolId);
    SetAttributesManagerToObjectMode();
}

// Ids that belong to no command here give false. For some commands the result is that of the work
// done, for others true just means that the id was known, even if the user cancelled a dialog.
bool EditGuidesModifier::RunCommand(GeListNode* node, int id) {
    switch (id) {
        case SelectToolButton: ActivateTool(PluginId::EditGuidesSelectStrandsTool); return true;
        case RectangleSelectToolButton: ActivateTool(PluginId::EditGuidesSelectStrandsRectTool); return true;
        case SelectAllButton: return SelectAllStrands(true);
        case SelectNoneButton: return SelectAllStrands(false);
        case MoveToolButton: ActivateTool(MoveTool); return true;
        case ScaleToolButton: ActivateTool(ScaleTool); return true;
        case RotateToolButton: ActivateTool(RotateTool); return true;
        case DeleteButton:
        case DeleteButton2: return DeleteSelectedStrands();
        case HideButton:
        case UnhideButton:
        case FreezeButton:
        case UnfreezeButton: {
            C4DGuidesEditor& editor = GetGuidesEditor();
            // The editor must take over the present output first, or it would hide or freeze
            // strands of an older state.
            editor.UpdateGuides();
            if (id == HideButton) editor.HideSelectedGuides();
            if (id == UnhideButton) editor.UnhideAllGuides();
            if (id == FreezeButton) editor.FreezeSelectedGuides();
            if (id == UnfreezeButton) editor.UnfreezeAllGuides();
            return true;
        }
        case PushAwayButton: return PushAwayFromMesh();
        case AdoptButton: return AdoptFromStackTop();
        case ReloadBrushesButton: {
            // The list is by file name, so a brush added or taken away moves the others: the chosen one is kept by
            // its name, and none is chosen when it is gone.
            const int chosen = GetInt(UserBrush);
            // Called for its effect: the list is read if it has not been yet, so that the index
            // can be turned into a name.
            GetUserBrushNames();
            // The name is copied, because the reload clears the list it comes from. With no brush
            // chosen, the index is -1 and there is no name to look for.
            const std::optional<std::wstring> name = chosen >= 0 && chosen < static_cast<int>(userBrushNames_.size())
                                                         ? std::optional(userBrushNames_[chosen])
                                                         : std::nullopt;
            InitializeUserBrushManager();
            if (name) {
                const auto found = std::ranges::find(userBrushNames_, *name);
                const int index =
                    found == userBrushNames_.end() ? -1 : static_cast<int>(found - userBrushNames_.begin());
                // Suppose the list is Clump, Curl, Part with index 2 chosen, and a file Bend is
                // added: Part is found at 3 and the parameter follows. An unchanged index is not
                // set again, which spares a needless change message.
                if (index != chosen) Get()->SetParameter(DescID(UserBrush), index, DESCFLAGS_SET::NONE);
            }
            RefreshAttributeManager();
            return true;
        }
        case PlantToolButton:
            ActivateTool(PluginId::EditGuidesPlantGuideTool);
            if (BaseDocument* doc = node->GetDocument()) doc->SetActiveObject(GetObject());
            return true;
        case GroupAssignButton: return StrandGroupAssign(false);
        case GroupAssignUniqueButton: return StrandGroupAssign(true);
        case GroupSelectButton: StrandGroupSelect(); return true;
        case GroupPreviousButton: StrandGroupSelectPrevious(); return true;
        case GroupNextButton: StrandGroupSelectNext(); return true;
        case AddChannelButton: {
            String name;
            // A cancelled dialog and an empty name both leave the channels as they are.
            if (RenameDialog(&name) && !name.Utf8().empty()) CreateChannel(ToWString(name));
            return true;
        }
        case DeleteChannelButton: DeleteCurrentChannel(); return true;
        case RenameChannelButton: {
            // The old name comes from the map made at the last evaluation. A current channel that
            // is not in it can't be renamed, and the command ends without opening the dialog.
            const auto entry = channelMap_.find(GetInt(CurrentChannel));
            if (entry == channelMap_.end()) return true;
            String name(entry->second.c_str());
            if (RenameDialog(&name) && !name.Utf8().empty()) RenameCurrentChannel(ToWString(name));
            return true;
        }
        case SetChannelValueButton: SetChannelValue(); return true;
        case DeselectChannelButton: Get()->SetParameter(DescID(CurrentChannel), 0, DESCFLAGS_SET::NONE); return true;
        case MultiResolutionButton: return ToggleMultiResolution();
        default: return false;
    }
}

// Description

bool EditGuidesModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!TableModifier::GetDDescription(node, description, flags)) return false;
    CustomGuiLongList::AddItemsToDescription(description, CurrentChannel, channelMap_);
    // A drop-down list, whose choices a script sets by label or by number as it does any other's.
    if (BaseContainer* settings = GetWantedSettings(description, UserBrush)) {
        BaseContainer userBrushes;
        // The entry -1 is the parameter's default and stands for no brush. The others are
        // positions in the list of names, the same numbers that are given to the brush manager as
        // the current index.
        userBrushes.SetString(-1, "None");
        // The scripts folder is read on the first call only, and only when the description really
        // asks for this parameter.
        const std::vector<std::wstring>& names = GetUserBrushNames();
        for (int k = 0; k < static_cast<int>(names.size()); ++k) userBrushes.SetString(k, ToString(names[k]));
        settings->SetInt32(DESC_CUSTOMGUI, CUSTOMGUI_CYCLE);
        settings->SetContainer(DESC_CYCLE, std::move(userBrushes));
    }

    // Values from 1000 on stand for per-vertex channels. `CreateChannel` splits at the same
    // number, so the label tells which kind the button will add: with 1002 chosen, a per-vertex
    // one.
    const bool perVertex = GetInt(CurrentChannel) >= 1000;
    if (DescriptionContainsParameter(description, AddChannelButton))
        C4DGUISetParameterLabel(description, AddChannelButton,
                                perVertex ? "Add Per-Vertex Channel" : "Add Per-Strand Channel");
    if (DescriptionContainsParameter(description, MultiResolutionButton))
        C4DGUISetParameterLabel(description, MultiResolutionButton,
                                isMultiResolution_ ? "Make Single Resolution" : "Make Multi Resolution");
    for (const int ramp : {ApplyRamp, BrushAttenuation, StrandAttenuation})
        SetGUIDescriptionInt32(description, ramp, 10017, 100);

    const int mode = GetInt(EditingMode);
    // In mode 1 the first call shows the roots list and the second hides the strands list, and
    // with it the shared ids such as 2103. That is why the list of the present mode is shown once
    // more afterwards.
    C4DGUIHideAttributes(description, RootsMode, mode != 1);
    C4DGUIHideAttributes(description, StrandsMode, mode != 2);
    C4DGUIHideAttributes(description, BrushMode, mode != 3);
    // The roots and strands lists share entries: those of the shown one stay visible.
    if (mode == 1) C4DGUIHideAttributes(description, RootsMode, false);
    if (mode == 2) C4DGUIHideAttributes(description, StrandsMode, false);
    if (mode < 1 || mode > 3) C4DGUIHideAttributes(description, HiddenWhenOff, true);
    // These three hold the stored data itself and have no use as controls, so they are hidden in
    // every mode.
    C4DGUIHideAttributes(description, {InputDelta, OutputDelta, CachedGuides}, true);
    return true;
}

// Aliases are second ids for the run of parameters that starts at `OptimizeGeometry`: `FirstAlias`
// + 2 reads `OptimizeGeometry` + 2. The two runs must keep the same order, without gaps, or a
// control would show another parameter's value.
bool EditGuidesModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    const int parameter = id[0].id;
    if (parameter >= FirstAlias && parameter <= LastAlias)
        return MapGetDParameter(node, value, flags, OptimizeGeometry + parameter - FirstAlias);
    // For a parameter that is kept per brush type, this answers with the element of the current
    // type and marks the flags. The mark must be tested before the base class is asked, which
    // would otherwise give its own answer.
    brushArrays_.GetDParameterGetIndex(node, id, value, flags, BrushType);
    if (HasAny(flags, DESCFLAGS_GET::PARAM_GET)) return true;
    return TableModifier::GetDParameter(node, id, value, flags);
}

// Mirrors `GetDParameter`: aliases first, then the parameters kept per brush type, then the base
// class. The two must treat the same ids alike, or a value would be written in one place and read
// from another.
bool EditGuidesModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    const int parameter = id[0].id;
    if (parameter >= FirstAlias && parameter <= LastAlias)
        return MapSetDParameter(node, value, flags, OptimizeGeometry + parameter - FirstAlias);
    brushArrays_.SetDParameterGetIndex(node, id, value, flags, BrushType);
    if (HasAny(flags, DESCFLAGS_SET::PARAM_SET)) return true;
    return TableModifier::SetDParameter(node, id, value, flags);
}

// Only ever narrows what the base class allows. The tests run from general to special: ids that
// are never restricted, then the group controls, then one case for each control that depends on
// the brush, the tool or the selection.
bool EditGuidesModifier::GetDEnabling(GeListNode* node, const DescID& descId, const GeData& value,
                                      DESCFLAGS_ENABLE flags, const BaseContainer* settings) {
    if (!TableModifier::GetDEnabling(node, descId, value, flags, settings)) return false;
    const int id = descId[0].id;
    if (id < 2000 || id > 5048 || Contains(AlwaysEnabled, id)) return true;
    if (!GetBool(UseStrandGroups) && Contains(GroupOnly, id)) return false;

    const int type = GetInt(BrushType);
    const bool elastic = GetBool(Elastic);
    // True for the comb, rotate, scale and grab brushes, the only ones that the elastic settings
    // apply to.
    const bool moving = IsUsingElasticCompatibleBrush(Get());
    const auto toolIs = [](const BaseDocument* doc, int tool) { return doc && doc->GetAction() == tool; };
    const BaseDocument* active = GetActiveDocument();
    const BaseDocument* own = node->GetDocument();
    switch (id) {
        case SelectedStrandCount: return false;
        // Also enabled when there is no active document, so that there is no tool to compare with.
        case SelectRadius: return !active || toolIs(active, PluginId::EditGuidesSelectStrandsTool);
        case PlantUseClosestGuide: return toolIs(own, PluginId::EditGuidesPlantGuideTool);
        case PlantLength:
        // Length and point count are the user's to set only if they are not taken from the closest
        // guide.
        case PlantPointCount: return toolIs(own, PluginId::EditGuidesPlantGuideTool) && !GetBool(PlantUseClosestGuide);
        case PreserveLength:
        case ControlPointSubsteps:
        case FirstAlias:
        // Preserving length, substeps and optimising apply to the ordinary brushes only, so the
        // elastic setting turns them off.
        case OptimizeGeometry: return !elastic;
        case LengthUpperLimit:
        case LengthLowerLimit: return type == LengthBrush;
        case AffectSelectedOnly: return type != SelectBrush;
        case Elastic: return moving;
        case PoissonRatio:
        case RungeKutta:
        case Multiscale:
        case TwoDimensionalField:
        case MovingCentre:
        case PinchTransforms: return elastic && moving;
        // Narrower than the cases above. With the elastic setting on, the comb brush can set the
        // Poisson ratio but neither pinch nor reversed sign, the rotate brush gets the reversed
        // sign as well, and the scale brush has all three.
        case Pinch: return elastic && type == ScaleBrush;
        case ReverseSign: return elastic && (type == RotateBrush || type == ScaleBrush);
        // A two-dimensional field has no use for a depth.
        case Depth: return elastic && moving && !GetBool(TwoDimensionalField);
        case UserBrush:
        // The number 11 is the value that the table's user brush button sets for `BrushType`.
        case ReloadBrushesButton: return type == 11;
        case MoveToolButton:
        case ScaleToolButton:
        case RotateToolButton:
        case DeleteButton:
        case HideButton:
        case FreezeButton:
        // These act on the selected strands, so they need at least one, going by the selection
        // status of the last evaluation or selection.
        case DeleteButton2: return !selectionStatus_.GetSelectedStrandIds().empty();
        case DeleteChannelButton:
        case RenameChannelButton:
        case SetChannelValueButton: return IsStrandChannelEditable(GetCurrentStrandChannel());
        default:
            // The aliases not handled by a case above: the first two after `FirstAlias` stay
            // enabled, and those from the third on follow the elastic setting.
            if (id >= FirstAlias + 3 && id <= LastAlias) return elastic;
            return true;
    }
}

// Commands

bool EditGuidesModifier::SelectAllStrands(bool select) {
    GeData holder;
    const HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    if (!output) {
        PlPrintf("EditGuidesModifier::SelectAllStrands() Output guides is null");
        return false;
    }
    // One flag per strand, all alike, so clearing the selection takes the same path as setting it.
    return SetStrandSelection(std::vector<bool>(output->GetHair().GetStrandCount(), select));
}

// `selection` is indexed by strand, but what is stored are ids: for strands 7, 8 and 9 the flags
// true, false, true give 7 and 9. The loop stops at the shorter of the two lists, so surplus flags
// are ignored and strands without a flag end up unselected.
bool EditGuidesModifier::SetStrandSelection(const std::vector<bool>& selection) {
    GeData holder;
    HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    if (!output) {
        PlPrintf("EditGuidesModifier::SetSelection() Output guides is null");
        return false;
    }
    Hair& hair = output->GetHair();
    const std::vector<StrandId> all = GetStrandIds(hair);
    std::vector<StrandId> ids;
    for (std::size_t i = 0; i < selection.size() && i < all.size(); ++i)
        if (selection[i]) ids.push_back(all[i]);
    // The output and the status are changed at once, so drawing and buttons follow without waiting
    // for an evaluation. The delta below then makes the selection last, since the next
    // regeneration starts from the input again.
    hair.SetSelectedStrandIds(ids.data(), static_cast<int>(ids.size()));
    selectionStatus_.Set(hair, true, true, true);

    GuidesDelta delta;
    delta.InitToGuides(hair);
    delta.SetStrandSelection(ids);
    SetInputGuidesDelta(delta);
    InvalidateStrandSelection();
    return true;
}

bool EditGuidesModifier::DeleteSelectedStrands() {
    // Named, so that it lives until the method returns and the undo step spans the whole edit.
    UndoStep undo(Get());
    C4DGuidesEditor& editor = GetGuidesEditor();
    // Tracking starts before the editable guides are fetched. The argument names the part of the
    // hair that this edit changes, here the roots.
    editor.BeginTrackingChanges(ChangedHairComponents{.roots = true});
    const IHair& guides = editor.GetEditableGuides();
    std::vector<StrandId> ids;
    guides.GetSelectedStrandIdSet(ids);

    GuidesDelta delta;
    // The kind is chosen before the delta is laid out for the guides and the deletion is entered,
    // so that it matches the stored delta.
    if (IsMultiResolution()) delta.ChangeToMultiResolution(guides);
    delta.InitToGuides(guides);
    delta.DeleteStrands(guides, ids);
    editor.CommitChanges(delta);
    return true;
}

bool EditGuidesModifier::PushAwayFromMesh() {
    const float distance = GetFloat(PushAwayDistance);
    // Written as a negation so that a distance that is not a number is turned away too, along with
    // zero and negative ones.
    if (!(distance > 0)) return false;
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.UpdateGuides();
    editor.BeginTrackingChanges(ChangedHairComponents{.shape = true});
    const auto& guides = dynamic_cast<const Hair&>(editor.GetEditableGuides());
    const auto mesh = GetMesh(guides);
    // The first argument tells the editor whether any strand is selected.
    editor.PushAwayFromMesh(guides.GetSelectedStrandCount() > 0, distance, mesh.get());
    return true;
}

// Takes over the shape made by the last usable modifier below this one under the same parent. With
// the children A, this one, B and C, it tries C, then B, and stops. With no parent, or when this
// is the last child, there is nothing to adopt.
bool EditGuidesModifier::AdoptFromStackTop() {
    BaseObject* self = GetObject();
    BaseObject* parent = self->GetUp();
    BaseObject* top = parent ? parent->GetDownLast() : nullptr;
    if (!top || top == self) return false;
    for (BaseObject* node = top; node && node != self; node = node->GetPred()) {
        if (!IsEnabled(node) || !IsPlumara(node)) continue;
        const PlOperator* op = PlOperator::FromObject(node);
        if (!op) return false;
        GeData holder;
        // Guides are preferred; an operator without that plug has its strands converted. `holder`
        // must stay alive until the shape has been adopted, as the pointer may lead into it.
        const GuidesData* guides = op->HasPlug(PlugId::OutputGuides)
                                       ? op->GetGuidesData(PlugId::OutputGuides, holder)
                                       : op->GetStrandsDataAsGuides(PlugId::OutputStrands, holder);
        // An operator without data is passed over, and the search goes on to the one before it.
        if (!guides) continue;
        C4DGuidesEditor& editor = GetGuidesEditor();
        editor.UpdateGuides();
        editor.AdoptFromShape(guides->GetHair());
        return true;
    }
    return false;
}

bool EditGuidesModifier::StrandGroupAssign(bool unique) {
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.UpdateGuides();
    int group = unique ? -1 : GetInt(CurrentGroup);
    // A current group of -1 is treated like a request for a new group. If it is still -1
    // afterwards, no index was free and nothing is assigned.
    if (group == -1) group = editor.GetFirstUnusedGroupIndex();
    if (group == -1) return false;
    editor.SetSelectedGuidesGroupIndex(group);
    // The group just given becomes the current one, so the select, previous and next buttons go on
    // from it.
    Get()->SetParameter(DescID(CurrentGroup), group, DESCFLAGS_SET::NONE);
    return true;
}

void EditGuidesModifier::StrandGroupSelect() {
    const int group = GetInt(CurrentGroup);
    if (group != -1) GetGuidesEditor().SelectGuidesWithGroupIndex(group);
}

void EditGuidesModifier::StrandGroupSelectPrevious() {
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.UpdateGuides();
    const int count = editor.GetGroupCount();
    if (count < 1) return;
    const int current = GetInt(CurrentGroup);
    // Steps back and wraps to the end: with 4 groups, 2 gives 1, while 0 and -1 both give 3.
    const int group = (current < 1 ? count : current) - 1;
    Get()->SetParameter(DescID(CurrentGroup), group, DESCFLAGS_SET::NONE);
    if (group != -1) editor.SelectGuidesWithGroupIndex(group);
}

void EditGuidesModifier::StrandGroupSelectNext() {
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.UpdateGuides();
    const int count = editor.GetGroupCount();
    if (count < 1) return;
    const int current = GetInt(CurrentGroup);
    // Steps on and wraps to the start: with 4 groups, 1 gives 2 and 3 gives 0. A current group
    // past the last one also gives 0, and -1 leads to 0 as well.
    const int group = current < count - 1 ? current + 1 : 0;
    Get()->SetParameter(DescID(CurrentGroup), group, DESCFLAGS_SET::NONE);
    editor.SelectGuidesWithGroupIndex(group);
}

// Gives an unset channel when the current one can't be edited. The commands that delete, rename
// and fill a channel test `IsSet` and then do nothing.
StrandChannel EditGuidesModifier::GetEditableChannel() const {
    const StrandChannel channel = GetCurrentStrandChannel();
    return IsStrandChannelEditable(channel) ? channel : StrandChannel{};
}

void EditGuidesModifier::CreateChannel(const std::wstring& name) {
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.BeginTrackingChanges(ChangedHairComponents{.channels = true});
    auto& guides = dynamic_cast<Hair&>(editor.GetEditableGuides());
    // The new channel is of the same kind as the chosen one, split at 1000 as for the button's
    // label.
    const bool perStrand = GetInt(CurrentChannel) < 1000;
    int index = 0;
    if (perStrand) {
        // The old count is the index of the new channel: with 3 channels there, the count becomes
        // 4 and the name goes to index 3.
        index = static_cast<int>(guides.guides_GetRootDataCount());
        guides.guides_SetRootDataCount(index + 1, true);
        guides.guides_SetRootChannelName(index, name.c_str());
    } else {
        index = static_cast<int>(guides.guides_GetVertexDataCount());
        guides.guides_SetVertexDataCount(index + 1, true);
        guides.guides_SetVertexChanName(index, name.c_str());
    }
    editor.CommitChanges();
    // Chosen only after the commit, so that the new channel is already part of the edit when the
    // parameter changes.
    SetCurrentChannelIndex(perStrand ? StrandChannelType::PerStrand : StrandChannelType::PerVertex, index);
}

void EditGuidesModifier::DeleteCurrentChannel() {
    const StrandChannel channel = GetEditableChannel();
    if (!channel.IsSet()) return;
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.BeginTrackingChanges(ChangedHairComponents{.channels = true});
    // The cast needs both enumerations to use the same numbers for per-strand and per-vertex. The
    // index is passed as a list of one.
    editor.GetEditableGuides().DeleteStrandChannels(static_cast<IHair::StrandDataType>(channel.type), &channel.index,
                                                    1);
    editor.CommitChanges();
}

void EditGuidesModifier::RenameCurrentChannel(const std::wstring& name) {
    const StrandChannel channel = GetEditableChannel();
    if (!channel.IsSet()) return;
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.BeginTrackingChanges(ChangedHairComponents{.channels = true});
    // The new name is recorded in a delta alone; the editable guides are read for their layout and
    // not changed.
    GuidesDelta delta;
    delta.InitToGuides(editor.GetEditableGuides());
    delta.SetChannelName(channel.index, name.c_str(), channel.type == StrandChannelType::PerStrand);
    editor.CommitChanges(delta);
}

void EditGuidesModifier::SetChannelValue() {
    const StrandChannel channel = GetEditableChannel();
    if (!channel.IsSet()) return;
    C4DGuidesEditor& editor = GetGuidesEditor();
    editor.BeginTrackingChanges(ChangedHairComponents{.channels = true});
    IHair& guides = editor.GetEditableGuides();
    const auto type = static_cast<IHair::StrandDataType>(channel.type);
    const float value = GetFloat(ChannelValue);

    std::unordered_set<StrandId> selected;
    guides.GetSelectedStrandIdSet(selected);
    // With nothing selected, the value goes to every strand, or to every vertex of a per-vertex
    // channel.
    if (selected.empty()) {
        guides.SetStrandChannelAllData(type, channel.index, 1, value);
    } else {
        // The unselected strands are set to 0: the channel is made anew from the selection.
        const std::vector<StrandId> ids = GetStrandIds(guides);
        const int strandCount = guides.GetStrandCount();
        std::vector<float> values;
        if (channel.type == StrandChannelType::PerStrand) {
            values.resize(strandCount);
            for (int i = 0; i < strandCount; ++i) values[i] = selected.contains(ids[i]) ? value : 0.0f;
        } else {
            std::vector<int> pointCounts(strandCount);
            // A per-vertex channel stores its values strand after strand, so each strand's value
            // is repeated for its points. With point counts 3 and 2, only the first strand
            // selected and a value of 0.5, the list is 0.5, 0.5, 0.5, 0, 0.
            guides.GetStrandPointCounts(0, strandCount, pointCounts.data());
            values.reserve(guides.GetVertexCount());
            for (int i = 0; i < strandCount; ++i)
                values.insert(values.end(), pointCounts[i], selected.contains(ids[i]) ? value : 0.0f);
        }
        guides.SetStrandChannelData(type, channel.index, 0, static_cast<int>(values.size()), values.data());
    }
    editor.CommitChanges();
}

bool EditGuidesModifier::ToggleMultiResolution() {
    UndoStep undo(Get());
    GeData outputHolder, deltaHolder;
    const HairData* output = GetStrandsData(PlugId::OutputStrands, outputHolder);
    GuidesDeltaData* stored = GetDelta(Get(), OutputDelta, deltaHolder);
    if (!stored) PlPrintf("EditGuidesModifier:: Output Delta is null");
    // Both are needed: the output hair is what either conversion works from. Leaving here still
    // closes the undo step.
    if (!output || !stored) return false;

    GuidesDelta& delta = stored->GetDelta();
    if (delta.IsMultiResolution()) {
        const auto mesh = GetMesh(output->GetHair());
        delta.ChangeToSingleResolution(output->GetHair(), mesh.get());
    } else {
        delta.ChangeToMultiResolution(output->GetHair());
    }
    // The editor keeps this state too, so it is told in the same step.
    editor_.SetMultiResolution(delta.IsMultiResolution());
    SetDelta(Get(), OutputDelta, *stored);
    // Called by hand, because `OnParameterChanged` has no case for the output delta and its row in
    // the table invalidates nothing. Without this the converted delta would not be applied until
    // something else changed.
    InvalidateOutputDelta();
    return true;
}

bool RegisterEditGuidesModifier() {
    return RegisterModifier<EditGuidesModifier>(
        {PluginId::EditGuidesModifier, StringId::EditGuidesModifier, "OEditGuidesModifier", "PlumaraEditGuides", true});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
