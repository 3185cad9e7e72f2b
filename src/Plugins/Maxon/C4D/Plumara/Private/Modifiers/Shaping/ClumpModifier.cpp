// The clump modifier's parameters and evaluation. Its editing is in ClumpEditing.cpp.

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"

#include <algorithm>
#include <vector>

#include "NativeTools/Log.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ExternalGuides.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Clumper;
using Modifier = ClumpModifier;

namespace {

/// Has the viewport's share show the clumps' centre strands as well: in the clumps edit mode a clump shows as its
/// centre strand, which the brushes pick and whose stem is drawn.
void ShowCenters(Hair& hair, const std::vector<int>& centers) {
    std::vector<Quorvel::Plumara::StrandId> leftOut = hair.GetLeftOutOfShare();
    if (leftOut.empty()) return;
    const Quorvel::Plumara::StrandKeys keys(hair);
    std::vector<Quorvel::Plumara::StrandId> shown;
    for (const int center : centers)
        if (center >= 0 && center < hair.GetStrandCount()) shown.push_back(keys[center]);
    std::ranges::sort(shown);
    const auto isShown = [&](Quorvel::Plumara::StrandId id) {
        return std::binary_search(shown.begin(), shown.end(), id);
    };
    if (std::erase_if(leftOut, isShown) > 0) hair.SetLeftOutOfShare(std::move(leftOut));
}

// Invalidation levels beyond `Row::Output`.
/// Changes which clump each strand belongs to.
constexpr int Assignment = 2;
/// Changes only the round clumps' cross-sections.
constexpr int Roundness = 3;
/// An override control: its value goes into the selected clumps.
constexpr int Override = 4;

/// The special event that has the core-message plug-in bring the attribute manager up to date after a tool change.
constexpr int ToolChangedEvent = -826267;

/// Where each of the override controls goes into a clump's settings.
constexpr int OverrideCount = 5;

/// The version of what the node writes of its own: from 1 on, whether a groom's clumps are still to be made.
constexpr int DiskLevel = 1;

int GetOverrideIndex(int id) {
    return id - Modifier::SelectedAmount;
}

bool IsOverride(int id) {
    return id >= Modifier::SelectedAmount && id < Modifier::SelectedAmount + OverrideCount;
}

/// The label of an override that the panel shows, or null for the pattern indices, which only the tools write.
const char* GetOverrideLabel(int id) {
    switch (id) {
        case Modifier::SelectedAmount: return "Selected Amount";
        case Modifier::SelectedAmountRamp: return "Selected Amount Ramp";
        case Modifier::SelectedTwist: return "Selected Twist";
        case Modifier::SelectedTwistRamp: return "Selected Twist Ramp";
        default: return nullptr;
    }
}

}  // namespace

const ModifierTable& ClumpModifier::Table() {
    // The clump data belongs to the scene: the modifier writes it, and reads it back as a whole.
    const auto stored = [](int id, int typeId, Clumper::Parameter core) {
        return Row::Array(id, typeId).For(core).Invalidates(Row::Nothing);
    };
    const auto integers = [&](int id, Clumper::Parameter core) { return stored(id, IntegerArrayData::TypeId, core); };
    const auto floats = [&](int id, Clumper::Parameter core) { return stored(id, FloatArrayData::TypeId, core); };
    const auto vectors = [&](int id, Clumper::Parameter core) { return stored(id, VectorArrayData::TypeId, core); };
    const auto assigning = [](Row row) { return std::move(row).Invalidates(Assignment); };

    static const ModifierTable table({
        .name = "ClumpModifier",
        .definition = &Clumper::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, Clumper::StrandGroupPattern),
                Row::Of(RandomSeed, Clumper::RandomSeed),
                Row::Of(Amount, Clumper::Amount),
                Row::Ramp(AmountRamp),
                Row::Channel(AmountChannel),
                Row::Map(AmountMap),
                Row::Of(PreserveStrandLengths, Clumper::PreserveStrandLengths),
                Row::Of(AttractToClosestStemPoint, Clumper::AttractToClosestStemPoint),
                assigning(Row::Of(MaximumClosestRegionClumpCandidates, Clumper::MaximumClosestRegionClumpCandidates)),
                assigning(Row::Of(RegionDifferenceThreshold, Clumper::RegionDifferenceThreshold)),
                Row::Of(RootBlendingPosition, Clumper::RootBlendingPosition),
                Row::Of(RoundClumps, Clumper::RoundClumps).Invalidates(Roundness),
                Row::Of(Twist, Clumper::Twist),
                Row::Ramp(TwistRamp),
                Row::Map(TwistMap),
                Row::Channel(TwistChannel),
                Row::Of(FlyawayFraction, Clumper::FlyawayFraction),
                Row::Of(FlyawayAmount, Clumper::FlyawayAmount),
                Row::Of(SetClumpSize, Clumper::SetClumpSize),
                Row::Of(ClumpSize, Clumper::ClumpSize),
                Row::Ramp(ClumpSizeRamp, Row::RampShape::Falling),
                Row::Map(RegionMap),
                Row::Channel(RegionChannel),
                Row::Of(AddClumpIndexChannel, Clumper::AddClumpIndexChannel),
                Row::Value(Mode, int(Off)).Invalidates(Row::Nothing),
                Row::Value(BrushRadius, 10).Invalidates(Row::Nothing),
                Row::Value(SelectedCount, 0).Invalidates(Row::Nothing),
                Row::Of(CreateMethod, Clumper::ClumpCreateMethod),
                // It decides only how clumps are made, and goes with the engine's values so that a groom keeps it.
                Row::Of(RandomClumpCount, Clumper::RandomClumpCount).Invalidates(Row::Nothing),
                Row::ObjectLink(ExternalStrands, Row::Objects::HairObjects),
                Row::Value(SelectedAmount, double(Clumper::AmountDefaultValue)).Invalidates(Override),
                Row::Ramp(SelectedAmountRamp).Invalidates(Override),
                Row::Value(SelectedTwist, double(Clumper::TwistDefaultValue)).Invalidates(Override),
                Row::Ramp(SelectedTwistRamp).Invalidates(Override),
                Row::Array(SelectedPatternIndices, IntegerArrayData::TypeId).Invalidates(Override),
                Row::Of(ClumpPatternRotation, Clumper::ClumpPatternRotation),
                Row::Of(UseUvSpace, Clumper::UseUvSpace),
                Row::Of(UvMappingChannel, Clumper::UvMappingChannel),
                Row::Of(RespectHairParts, Clumper::RespectHairParts),
                Row::Value(Refresh),
                // Editing the patterns or the root blending reshapes the clumps.
                Row::Array(ClumpPatternIndices, IntegerArrayData::TypeId).For(Clumper::ClumpPatternIndices),

                vectors(ClumpBarycentricCoordinates, Clumper::ClumpBarycentricCoordinates),
                integers(ClumpFaceIndices, Clumper::ClumpFaceIndices),
                vectors(RootBarycentricCoordinates, Clumper::RootBarycentricCoordinates),
                integers(RootFaceIndices, Clumper::RootFaceIndices),
                integers(RootClosestClumpIndices, Clumper::RootClosestClumpIndices),
                integers(PerClumpIndices, Clumper::PerClumpIndices),
                integers(AmountKnotCounts, Clumper::ClumpAmountCurvesKnotCounts),
                floats(AmountKnotPositions, Clumper::ClumpAmountCurvesPositions),
                floats(AmountKnotValues, Clumper::ClumpAmountCurvesValues),
                integers(AmountKnotInterpolations, Clumper::ClumpAmountCurvesInterpolations),
                integers(TwistKnotCounts, Clumper::ClumpTwistCurvesKnotCounts),
                floats(TwistKnotPositions, Clumper::ClumpTwistCurvesPositions),
                floats(TwistKnotValues, Clumper::ClumpTwistCurvesValues),
                integers(TwistKnotInterpolations, Clumper::ClumpTwistCurvesInterpolations),
                floats(PerClumpAmounts, Clumper::PerClumpAmounts),
                floats(PerClumpTwists, Clumper::PerClumpTwists),
                integers(PerClumpPatternIndices, Clumper::PerClumpPatternIndices),
                integers(ClumpCenterGuideIds, Clumper::ClumpCenterGuideIds),
                integers(ClumpGuideBaseStrandIds, Clumper::ClumpGuideBaseStrandIds),
                integers(ClumpCenterBaseStrandIds, Clumper::ClumpCenterBaseStrandIds),

                Row::Array(SelectedClumpHairIds, IntegerArrayData::TypeId).Invalidates(Row::Nothing),
                Row::Array(SelectedClumpIds, IntegerArrayData::TypeId).Invalidates(Row::Nothing),
            },
        .buttons =
            {
                {Mode, EditClumpHairsButton, ClumpHairs, Off, "PlumaraEditClumpHairs"},
                {Mode, EditClumpsButton, Clumps, Off, "PlumaraEditClumps"},
            },
        .strandsNoun = "strands",
    });
    return table;
}

ClumpModifier::ClumpModifier() : ShapingModifier(Table()) {}
ClumpModifier::~ClumpModifier() = default;

// Invalidation

void ClumpModifier::InvalidateClumps() {
    InvalidateSelection();
    InvalidateOutput();
}

void ClumpModifier::InvalidateOperator(int) {
    InvalidateClumps();
    isLoadPending_ = true;
}

void ClumpModifier::Invalidate(int level) {
    if (level == Override && isShowingClump_) return;
    if (level == Assignment) {
        clumper_.InvalidateTargetHairRootClumpIndices();
        context_ = {};
    } else if (level == Roundness) {
        clumper_.InvalidateRoundClumps();
    }
    InvalidateClumps();
}

bool ClumpModifier::IsShaping(int id) const {
    return !IsOverride(id) && ShapingModifier::IsShaping(id);
}

void ClumpModifier::LoadFromGroom() {
    isLoadPending_ = true;
    isCreationPending_ = true;
}

bool ClumpModifier::HasNoClumps() const {
    // The stored clumps, which are those that a groom records, and which the clumper may not have read yet.
    return !isCreationPending_ && GetNodeIntegerArraySize(Get(), ClumpFaceIndices) == 0 &&
           GetNodeIntegerArraySize(Get(), RootFaceIndices) == 0;
}

// The host's callbacks

bool ClumpModifier::Read(GeListNode* node, HyperFile* file, int level) {
    isLoadPending_ = true;
    InvalidateSelection();
    if (!ShapingModifier::Read(node, file, level)) return false;
    return level < DiskLevel || file->ReadBool(isCreationPending_);
}

bool ClumpModifier::Write(GeListNode* node, HyperFile* file) {
    // A scene saved before a groom's clumps are made makes them when it is opened.
    return ShapingModifier::Write(node, file) && file->WriteBool(isCreationPending_);
}

bool ClumpModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                           AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto& copy = *static_cast<ClumpModifier*>(destination);
    // The copy reads its clumps from the parameters that came with it, or makes them as this would have.
    copy.isLoadPending_ = true;
    copy.isCreationPending_ = isCreationPending_;
    if (flags == COPYFLAGS::NONE) return true;
    copy.context_ = context_;
    copy.hairSelection_ = hairSelection_;
    copy.clumpSelection_ = clumpSelection_;
    return true;
}

bool ClumpModifier::Message(GeListNode* node, int type, void* data) {
    switch (type) {
        case MSG_DESCRIPTION_COMMAND:
            if (const auto* command = static_cast<const DescriptionCommand*>(data)) OnCommand(command->id[0].id);
            break;
        case MSG_DESCRIPTION_POSTSETPARAMETER:
            if (const auto* change = static_cast<const DescriptionPostSetValue*>(data); change && change->descid)
                OnParameterSet(GetDescriptionId(*change->descid));
            break;
        case MSG_DESCRIPTION_GETBITMAP: {
            static constexpr std::pair<int, const char*> icons[] = {{CreateClumpsButton, "PlumaraCreateClumps"},
                                                                    {DeleteClumpsButton, "PlumaraDeleteClump"},
                                                                    {ResetClumpsButton, "PlumaraResetClumps"}};
            auto* request = static_cast<DescriptionGetBitmap*>(data);
            for (const auto& [button, icon] : icons)
                if (request && request->id[0].id == button)
                    AutoIcon::BitmapButton_GetBitmap(request, button, icon, false);
            break;
        }
        case MSG_MULTI_RENDERNOTIFICATION:
            if (const auto* notification = static_cast<const RenderNotificationData*>(data);
                notification && notification->start) {
                isLoadPending_ = true;
                context_ = {};
                // The clumps' centres and the selection of clumps made of them come again with the next compute.
                InvalidateOutput();
            }
            break;
        default: break;
    }
    return ShapingModifier::Message(node, type, data);
}

void ClumpModifier::OnCommand(int id) {
    BaseDocument* doc = Get()->GetDocument();
    switch (id) {
        case CreateClumpsButton: CreateClumpsCommand(doc); break;
        case DeleteClumpsButton: DeleteClumpsCommand(doc); break;
        case ResetClumpsButton: ResetClumpsCommand(doc); break;
        case SelectStrandsToolButton:
        case RectangleSelectToolButton:
            if (!doc) return;
            doc->SetAction(id == SelectStrandsToolButton ? PluginId::EditGuidesSelectStrandsTool
                                                         : PluginId::EditGuidesSelectStrandsRectTool);
            SetAttributesManagerToObjectMode();
            return;
        default: return;
    }
    ++commandCount_;
}

void ClumpModifier::OnParameterSet(int id) {
    if (isShowingClump_) return;
    if (id == Mode) return OnModeSet();
    if (id == SelectedClumpHairIds) isHairSelectionValid_ = false;
    if (id == SelectedClumpIds) isClumpSelectionValid_ = false;
    if (!IsOverride(id)) return;
    if (ValidateSelectionFromAttributes() && std::ranges::find(clumpSelection_, true) != clumpSelection_.end()) {
        isOverrideApplied_[GetOverrideIndex(id)] = false;
        return;
    }
    // An override edited with no clump selected changes no clump, though its field shows the value: say so.
    if (const char* label = GetOverrideLabel(id))
        QV_LOG_WARNING("{}: {} changes no clump, since none is selected: select clumps in the Clumps edit mode first",
                       Get()->GetName().Utf8(), label);
}

void ClumpModifier::OnModeSet() {
    BaseDocument* doc = Get()->GetDocument();
    if (GetEditMode() != Off) {
        const int tool = doc ? doc->GetAction() : 0;
        if (doc && tool != PluginId::EditGuidesSelectStrandsTool && tool != PluginId::EditGuidesPlantGuideTool) {
            doc->SetAction(PluginId::EditGuidesSelectStrandsTool);
            SpecialEventAdd(ToolChangedEvent, 0, 0);
        }
    } else if (IsSelected(GetObject())) {
        PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::LeaveTool, -1);
    }
    InvalidateSelection();
    // The share shows the clumps' centre strands only in the clumps edit mode.
    if (IsTakingShare()) InvalidateOutput();
    ++commandCount_;
}

bool ClumpModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    if (const int button = id[0].id; button >= CreateClumpsButton && button <= ResetClumpsButton)
        return BitmapButton_GetDParameter(node, id, value, flags, commandCount_);
    return ShapingModifier::GetDParameter(node, id, value, flags);
}

bool ClumpModifier::IsParameterEnabled(int id) const {
    const int mode = GetInt(Mode);
    switch (id) {
        case SelectStrandsToolButton:
        case RectangleSelectToolButton:
        case EditingOption1:
        case EditingOption2: return mode != Off;
        case DeleteClumpsButton:
        case ResetClumpsButton:
        case SelectedAmount:
        case SelectedAmountRamp:
        case SelectedTwist:
        case SelectedTwistRamp:
        case SelectedPatternIndices: return mode == Clumps;
        case BrushRadius: {
            const BaseDocument* doc = Get()->GetDocument();
            return doc && doc->GetAction() == PluginId::EditGuidesSelectStrandsTool;
        }
        case SelectedCount: return false;
        case RandomClumpCount: return GetInt(CreateMethod) == Clumper::AtRandom;
        case ExternalStrands: return GetInt(CreateMethod) == Clumper::FromExternalStrands;
        default: return true;
    }
}

// Evaluation

bool ClumpModifier::Apply(const Evaluation& evaluation) {
    CopyParametersTo(clumper_, nullptr, &Clumper::GetClumpDataParameterIds());
    SetModulation();
    // The stored clumps come first, so that the overrides are made to them and not lost when they are read.
    if (isLoadPending_) LoadClumperDataFromAttributes();

    // The clumps stand on the strands' mesh and are matched to the strands there, as while the hair object follows it.
    const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
    GeData externalHolder;
    const bool isFromExternal = GetInt(CreateMethod) == Clumper::FromExternalStrands;
    const Quorvel::Plumara::IHair* external =
        isFromExternal ? GetExternalGuides(Get(), evaluation.doc, ExternalStrands, externalHolder) : nullptr;
    const Quorvel::Plumara::IHair* guides =
        external ? external
        : evaluation.output.HoldsGuides()
            ? &evaluation.input
            : dynamic_cast<const Quorvel::Plumara::IHair*>(evaluation.input.GetGuides().get());

    if (isCreationPending_ && evaluation.input.GetStrandCount() > 0) {
        if (IsUsingRenderCount()) {
            const Quorvel::Plumara::IHair* source = isFromExternal ? external : guides;
            if (clumper_.IsEmpty() && GenerateClumps(evaluation.input, source, nullptr, evaluation.mesh, meshToHair)) {
                context_ = {};
                isSavePending_ = true;
            }
            isCreationPending_ = false;
        } else {
            // The viewport may show only a share of the strands; the clumps are made of all of them, as Create Clumps
            // makes them, which takes an evaluation of its own. Each evaluation asks again until they are made: the
            // main thread passes over a request for a document that is not the active one.
            PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::CreatePendingClumps, Get());
        }
    }
    const CarriedToMesh onMesh(evaluation.hair, meshToHair);
    // The guides stand in the hair object's space; strands of another hair object are taken as they stand, as while
    // the hair object follows the mesh.
    const Geometry::Xform3f guidesToMesh = GetCommonValue(meshToHair.GetInverse());
    const bool carriesGuides = !external && meshToHair != Matrix();
    // The selected clumps are known by their centre strands.
    if (evaluation.hair.GetStrandCount() > 0) {
        const std::vector<int> centers = context_.clumpHairIndices_;
        clumper_.ValidateClumpHairIndices(evaluation.hair, context_, evaluation.mesh);
        if (context_.clumpHairIndices_ != centers) isClumpSelectionValid_ = false;
    }
    if (!ApplyOverrides()) return false;

    if (evaluation.hair.GetStrandCount() > 0) {
        PlPrintfNull("%s:: Applying Clump...", GetTable().name);
        clumper_.Apply(evaluation.hair, guides, carriesGuides ? &guidesToMesh : nullptr, context_, evaluation.mesh);
    }
    if (GetEditMode() == Clumps && IsTakingShare()) ShowCenters(evaluation.hair, context_.clumpHairIndices_);
    if (!UpdateOverrideGuiFromSelection()) return false;
    if (isSavePending_) SaveClumperDataToAttributes();

    GetMapUser(RegionMap).Reset();
    stems_.clear();
    return true;
}

void ClumpModifier::SetModulation() {
    clumper_.amountRamp_ = GetRamp(AmountRamp);
    clumper_.amountMap_ = GetMap(AmountMap);
    clumper_.amountChannel_ = GetChannel(AmountChannel);
    clumper_.twistRamp_ = GetRamp(TwistRamp);
    clumper_.twistMap_ = GetMap(TwistMap);
    clumper_.twistChannel_ = GetChannel(TwistChannel);
    clumper_.regionMap_ = GetMap(RegionMap);
    clumper_.regionChannel_ = GetChannel(RegionChannel);
    clumper_.clumpSizeRamp_ = GetRamp(ClumpSizeRamp);
}

void ClumpModifier::LoadClumperDataFromAttributes() {
    PlPrintfNull("%s:: Loading Clump data...", GetTable().name);
    CopyParametersTo(clumper_, &Clumper::GetClumpDataParameterIds());
    clumper_.SetClumpDataFromParameters();
    // The strands keep their clumps: the stored clumps are those that they were matched to.
    isClumpSelectionValid_ = false;
    isLoadPending_ = false;
}

void ClumpModifier::SaveClumperDataToAttributes() {
    PlPrintfNull("%s:: Saving Clump data...", GetTable().name);
    clumper_.SetParametersFromClumpData();
    CopyParametersFrom(clumper_, Clumper::GetClumpDataParameterIds());
    clumpSelection_.resize(clumper_.GetClumpCount());
    isSavePending_ = false;
}

bool ClumpModifier::ApplyOverrides() {
    if (!isOverrideApplied_[GetOverrideIndex(SelectedAmountRamp)]) {
        if (!ApplyRampOverride(SelectedAmountRamp, Clumper::ClumpAmountCurvesKnotCounts)) return false;
        isOverrideApplied_[GetOverrideIndex(SelectedAmountRamp)] = true;
    }
    if (!isOverrideApplied_[GetOverrideIndex(SelectedTwistRamp)]) {
        if (!ApplyRampOverride(SelectedTwistRamp, Clumper::ClumpTwistCurvesKnotCounts)) return false;
        isOverrideApplied_[GetOverrideIndex(SelectedTwistRamp)] = true;
    }

    const bool isAmountEdited = !isOverrideApplied_[GetOverrideIndex(SelectedAmount)];
    const bool isTwistEdited = !isOverrideApplied_[GetOverrideIndex(SelectedTwist)];
    const bool isPatternEdited = !isOverrideApplied_[GetOverrideIndex(SelectedPatternIndices)];
    if (!isAmountEdited && !isTwistEdited && !isPatternEdited) return true;

    PlPrintfNull("%s:: Updating Clump overrides", GetTable().name);
    GeData holder;
    const IntegerArrayData* patterns = GetNodeIntegerArray(Get(), SelectedPatternIndices, holder);
    std::vector<int> patternIndices;
    if (patterns) patterns->GetVectorOfInt(patternIndices);
    for (const int clump : GetSelectedClumps()) {
        Clumper::PerClumpParameters* settings = clumper_.GetClumpParameters(clump, true);
        if (isAmountEdited) settings->amount = GetFloat(SelectedAmount);
        if (isTwistEdited) settings->twist = GetFloat(SelectedTwist);
        if (isPatternEdited && patterns) settings->patternIndices = patternIndices;
    }
    if (isPatternEdited && patterns) clumper_.InvalidateTargetHairRootClumpIndices();
    for (const int id : {SelectedAmount, SelectedTwist, SelectedPatternIndices})
        isOverrideApplied_[GetOverrideIndex(id)] = true;
    isSavePending_ = true;
    return true;
}

bool ClumpModifier::ApplyRampOverride(int rampId, Clumper::Parameter curve) {
    Clumper::KnotsVector knots;
    if (!GetRamp(rampId)->GetControlPoints(knots)) return false;
    for (const int clump : GetSelectedClumps())
        Clumper::GetKnotsVector(curve, *clumper_.GetClumpParameters(clump, true)) = knots;
    isSavePending_ = true;
    return true;
}

bool RegisterClumpModifier() {
    return RegisterModifier<ClumpModifier>(
        {PluginId::ClumpModifier, StringId::ClumpModifier, "OClumpModifier", "PlumaraClump", false, DiskLevel});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
