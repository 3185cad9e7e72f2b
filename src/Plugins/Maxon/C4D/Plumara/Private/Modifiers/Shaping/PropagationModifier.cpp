#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "NativeTools/Assert.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::KnotsVector;
using Quorvel::Plumara::PerStrandSideParameters;
using Quorvel::Plumara::Propagator;
using Quorvel::Plumara::StrandId;
using Modifier = PropagationModifier;

namespace {

// Invalidation levels beyond `Row::Output`, which finds the roots again. The shape of the side strands is worked out
// at every compute from the roots that the operator keeps, so a change of shape alone leaves them.
constexpr int Shape = 2;
/// The override controls, whose writes by the modifier itself change nothing. Those of a side's distribution ramp
/// move its roots.
constexpr int ShapeControl = 3, DistributionControl = 4;

/// The smallest id above 0 that no other propagation modifier of the hair object of `op` holds. The id seeds the side
/// strands' ids, which so depend on the stack alone and not on what else the process made.
int FindFreeOperatorId(BaseObject* op) {
    std::set<int> taken;
    const auto collect = [&](const auto& self, BaseObject* first) -> void {
        for (BaseObject* object = first; object; object = object->GetNext()) {
            if (object != op && object->GetType() == PluginId::PropagationModifier)
                taken.insert(object->GetDataInstance()->GetInt32(Modifier::OperatorId));
            self(self, object->GetDown());
        }
    };
    if (BaseObject* hairObject = PlOperator::GetHairObject(op)) collect(collect, hairObject->GetDown());
    int id = 1;
    while (taken.contains(id)) ++id;
    return id;
}

/// An override control of a value, the global parameter that it starts from, and the side's field that it edits.
struct SideValue {
    int control, global;
    float PerStrandSideParameters::*field;
};

constexpr SideValue SideValues[] = {
    {Modifier::SideTwist, Modifier::Twist, &PerStrandSideParameters::twist},
    {Modifier::SideTwistRandomness, Modifier::TwistRandomness, &PerStrandSideParameters::twistRandomness},
    {Modifier::SideFanning, Modifier::Fanning, &PerStrandSideParameters::fanning},
    {Modifier::SideFanningRandomness, Modifier::FanningRandomness, &PerStrandSideParameters::fanningRandomness},
    {Modifier::SideLength, Modifier::Length, &PerStrandSideParameters::length},
    {Modifier::SideLengthRandomness, Modifier::LengthRandomness, &PerStrandSideParameters::lengthRandomness},
};

/// An override control of a ramp, the global ramp, and the operator's knot-count parameter that names the side's.
struct SideRamp {
    int control, global;
    Propagator::Parameter knots;
};

constexpr SideRamp SideRamps[] = {
    {Modifier::SideTwistRamp, Modifier::TwistRamp, Propagator::StrandSideTwistCurveKnotCounts},
    {Modifier::SideFanningRamp, Modifier::FanningRamp, Propagator::StrandSideFanningCurveKnotCounts},
    {Modifier::SideLengthRamp, Modifier::LengthRamp, Propagator::StrandSideLengthCurveKnotCounts},
    {Modifier::SideDistributionRamp, Modifier::DistributionRamp, Propagator::StrandSideDistributionCurveKnotCounts},
};

/// A side's stored value held within the limits of the control that edits it, as the host holds a typed one: the
/// stored lists come from a scene or a groom, and a side is grown from them as they stand.
float HoldWithinLimits(BaseList2D& node, int control, float value) {
    Description description;
    const DescriptionEntry* entry = node.GetDescription(&description) ? description.Find(DescID(control)) : nullptr;
    if (!entry) return value;
    double held = value;
    if (entry->settings.Contains(DESC_MIN)) held = std::fmax(held, entry->settings.GetFloat(DESC_MIN));
    if (entry->settings.Contains(DESC_MAX)) held = std::fmin(held, entry->settings.GetFloat(DESC_MAX));
    return static_cast<float>(held);
}

const std::set<int>& GetSideData() {
    return Propagator::GetStrandSideDataParameterIds<int>();
}

bool IsOverrideControl(int id) {
    return id >= Modifier::SideTwist && id <= Modifier::SideDistributionRamp;
}

/// Leaves the side strands of the strands that the viewport's share leaves out out with them. The side strands follow
/// the input's strands, one for each root in root order, and each root names the id of its base strand; where the hair
/// did not grow, the counts differ and nothing is added.
void LeaveSideStrandsOutOfShare(const Propagator& propagator, Hair& hair) {
    const std::vector<StrandId>& leftOut = hair.GetLeftOutOfShare();
    const Span<const StrandId> ids = hair.ReadStrandIds();
    const std::vector<std::uint32_t>& bases = propagator.rootBaseStrandIds_;
    const int firstSide = propagator.baseStrandCount_;
    if (leftOut.empty() || bases.empty() || std::ssize(ids) != firstSide + std::ssize(bases)) return;
    std::vector<StrandId> withSides = leftOut;
    for (std::size_t root = 0; root < bases.size(); ++root)
        if (std::ranges::binary_search(leftOut, bases[root])) withSides.push_back(ids[firstSide + root]);
    hair.SetLeftOutOfShare(std::move(withSides));
}

/// Sets a flag for as long as it lives.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

const ModifierTable& PropagationModifier::Table() {
    // The arrays belong to the scene; the modifier writes them, and their change computes nothing.
    const auto array = [](int id, int typeId, Propagator::Parameter core) {
        return Row::Array(id, typeId).For(core).Invalidates(Row::Nothing);
    };
    const auto integers = [&](int id, Propagator::Parameter core) { return array(id, IntegerArrayData::TypeId, core); };
    const auto floats = [&](int id, Propagator::Parameter core) { return array(id, FloatArrayData::TypeId, core); };
    const auto shape = [](Row row) { return std::move(row).Invalidates(Shape); };
    const auto control = [](Row row) { return std::move(row).Invalidates(ShapeControl); };

    static const ModifierTable table(
        {
            .name = "PropagationModifier",
            .definition = &Propagator::GetOperatorDefinition(),
            .parameters =
                {
                    Row::Of(StrandGroup, Propagator::StrandGroup),
                    Row::Of(StrandGroupPattern, Propagator::StrandGroupPattern),
                    Row::Of(RandomSeed, Propagator::RandomSeed),
                    Row::Of(GenerationMethod, Propagator::RootGenerationMethod),
                    Row::Of(Count, Propagator::RootCount),
                    Row::Of(VerticesPerRoot, Propagator::VerticesPerRootCount),
                    Row::Of(CountPerStrand, Propagator::CountPerStrand),
                    Row::Of(LowRange, Propagator::LowRange),
                    Row::Of(HighRange, Propagator::HighRange),
                    shape(Row::Of(LengthRelativeToBaseStrand, Propagator::IsLengthRelativeToBaseStrand)),
                    shape(Row::Of(FaceSurface, Propagator::IsFacingSurface)),
                    Row::Of(SideCount, Propagator::SideCount),
                    Row::Value(SelectedSide, 1),
                    shape(Row::Of(ResultStrandGroup, Propagator::TargetStrandGroup)),
                    shape(Row::Of(Twist, Propagator::TwistValue)),
                    shape(Row::Of(TwistRandomness, Propagator::TwistRandomness)),
                    shape(Row::Ramp(TwistRamp).For(Propagator::TwistCurve)),
                    shape(Row::Of(Fanning, Propagator::Fanning)),
                    shape(Row::Of(FanningRandomness, Propagator::FanningRandomness)),
                    shape(Row::Ramp(FanningRamp).For(Propagator::FanningCurve)),
                    shape(Row::Of(Length, Propagator::Length)),
                    shape(Row::Of(LengthRandomness, Propagator::LengthRandomness)),
                    shape(Row::Ramp(LengthRamp).For(Propagator::LengthCurve)),
                    Row::FlatRamp(DistributionRamp, 1.0).For(Propagator::DistributionCurve),
                    Row::Channel(DistributionChannel).For(Propagator::DistributionChannel),
                    Row::Map(DistributionMap),
                    Row::Of(OperatorId, Propagator::OperatorId),
                    Row::Of(UniformRandomness, Propagator::UniformRandomness),
                    shape(Row::Of(AddRootPositionChannel, Propagator::AddRootPositionChannel)),
                    shape(Row::Of(TextureMapping, Propagator::TextureMappingMethod)),

                    control(Row::Value(SideTwist, double(Propagator::TwistValueDefaultValue))),
                    control(Row::Value(SideTwistRandomness, double(Propagator::TwistRandomnessDefaultValue))),
                    control(Row::Ramp(SideTwistRamp)),
                    control(Row::Value(SideFanning, double(Propagator::FanningDefaultValue))),
                    control(Row::Value(SideFanningRandomness, double(Propagator::FanningRandomnessDefaultValue))),
                    control(Row::Ramp(SideFanningRamp)),
                    control(Row::Value(SideLength, double(Propagator::LengthDefaultValue))),
                    control(Row::Value(SideLengthRandomness, double(Propagator::LengthRandomnessDefaultValue))),
                    control(Row::Ramp(SideLengthRamp)),
                    Row::FlatRamp(SideDistributionRamp, 1.0).Invalidates(DistributionControl),

                    integers(SideIndices, Propagator::PerStrandSideIndices),
                    floats(SideTwists, Propagator::PerStrandSideTwists),
                    floats(SideTwistsRandomness, Propagator::PerStrandSideTwistsRandomness),
                    floats(SideFannings, Propagator::PerStrandSideFannings),
                    floats(SideFanningsRandomness, Propagator::PerStrandSideFanningsRandomness),
                    floats(SideLengths, Propagator::PerStrandSideLengths),
                    floats(SideLengthsRandomness, Propagator::PerStrandSideLengthsRandomness),
                    integers(SideTwistKnotCounts, Propagator::StrandSideTwistCurveKnotCounts),
                    floats(SideTwistKnotPositions, Propagator::StrandSideTwistCurvesPositions),
                    floats(SideTwistKnotValues, Propagator::StrandSideTwistCurvesValues),
                    integers(SideTwistKnotInterpolations, Propagator::StrandSideTwistCurvesInterpolations),
                    integers(SideFanningKnotCounts, Propagator::StrandSideFanningCurveKnotCounts),
                    floats(SideFanningKnotPositions, Propagator::StrandSideFanningCurvesPositions),
                    floats(SideFanningKnotValues, Propagator::StrandSideFanningCurvesValues),
                    integers(SideFanningKnotInterpolations, Propagator::StrandSideFanningCurvesInterpolations),
                    integers(SideLengthKnotCounts, Propagator::StrandSideLengthCurveKnotCounts),
                    floats(SideLengthKnotPositions, Propagator::StrandSideLengthCurvesPositions),
                    floats(SideLengthKnotValues, Propagator::StrandSideLengthCurvesValues),
                    integers(SideLengthKnotInterpolations, Propagator::StrandSideLengthCurvesInterpolations),
                    integers(SideDistributionKnotCounts, Propagator::StrandSideDistributionCurveKnotCounts),
                    floats(SideDistributionKnotPositions, Propagator::StrandSideDistributionCurvesPositions),
                    floats(SideDistributionKnotValues, Propagator::StrandSideDistributionCurvesValues),
                    integers(SideDistributionKnotInterpolations,
                             Propagator::StrandSideDistributionCurvesInterpolations),
                },
        });
    return table;
}

PropagationModifier::PropagationModifier() : ShapingModifier(Table()) {}

// Invalidation

bool PropagationModifier::IsShaping(int id) const {
    return !IsOverrideControl(id) && id != SelectedSide && ShapingModifier::IsShaping(id);
}

bool PropagationModifier::NeedsEveryStrand() const {
    return !GetNodeBool(Get(), CountPerStrand) &&
           GetNodeInt32(Get(), GenerationMethod) != static_cast<int>(Propagator::GenerationMethod::Vertex);
}

bool PropagationModifier::ReadsStrandPlaces() const {
    using Method = Propagator::GenerationMethod;
    const auto method = static_cast<Method>(GetNodeInt32(Get(), GenerationMethod));
    const int sideCount = std::max(GetNodeInt32(Get(), SideCount), 1);
    // The sides run on from one base strand to the next, so that a strand's first side is the count of candidates
    // before it; a whole number of rounds of sides on each strand starts every strand at the first side.
    const bool runsSidesOn = sideCount > 1 && (method == Method::Vertex || GetNodeInt32(Get(), Count) % sideCount != 0);
    // The jitter of even or vertex spacing runs on likewise; at random it starts again with each base strand's id.
    const bool runsJitterOn = method != Method::Random && GetNodeFloat(Get(), UniformRandomness) != 0;
    return NeedsEveryStrand() || runsSidesOn || runsJitterOn || MayRefuseCandidates();
}

bool PropagationModifier::CountsSideStrandsOfAbsentStrands() const {
    return GetNodeInt32(Get(), GenerationMethod) != static_cast<int>(Propagator::GenerationMethod::Vertex) &&
           GetText(StrandGroupPattern).empty() && !MayRefuseCandidates();
}

bool PropagationModifier::MayRefuseCandidates() const {
    // A ramp whose knots all stand at one value of at least 1 accepts every candidate, whatever it draws.
    const auto isCertain = [](const std::vector<float>& values) {
        return std::ranges::all_of(values, [&](float value) { return value >= 1 && value == values.front(); });
    };
    std::vector<float> values;
    GetRampValues(Get()->GetDataInstance()->GetData(DistributionRamp), values);
    std::vector<float> heights;
    for (std::size_t k = 1; k < values.size(); k += 2) heights.push_back(values[k]);
    if (!isCertain(heights)) return true;
    GeData holder;
    if (const FloatArrayData* sides = GetNodeFloatArray(Get(), SideDistributionKnotValues, holder)) {
        sides->GetVectorOfFloat(heights);
        if (!isCertain(heights)) return true;
    }
    if (GetChannel(DistributionChannel).IsSet()) return true;
    // The map starts as white; any other shader may refuse.
    const BaseList2D* map = Get()->GetDataInstance()->GetLink(DistributionMap, Get()->GetDocument());
    if (!map) return false;
    if (map->GetType() != Xcolor) return true;
    const Vector color = GetNodeVector(map, COLORSHADER_COLOR) * GetNodeFloat(map, COLORSHADER_BRIGHTNESS);
    return !(color.x >= 1 && color.y >= 1 && color.z >= 1);
}

void PropagationModifier::InvalidateOperator(int flags) {
    propagator_.InvalidateTopologyCache();
    ShapingModifier::InvalidateOperator(flags);
}

void PropagationModifier::Invalidate(int level) {
    const bool isControl = level == ShapeControl || level == DistributionControl;
    if (isControl && isShowingSide_) return;
    if (level != Shape && level != ShapeControl) propagator_.InvalidateTopologyCache();
    InvalidateOutput();
}

// The host's callbacks

bool PropagationModifier::Read(GeListNode* node, HyperFile* file, int level) {
    loadDataPending_ = true;
    return ShapingModifier::Read(node, file, level);
}

bool PropagationModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                 COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // The copy rebuilds its sides from the arrays that came with the parameters.
    auto& copy = *static_cast<PropagationModifier*>(destination);
    copy.loadDataPending_ = true;
    copy.editedControls_.reset();
    copy.shownSide_ = 0;
    return true;
}

bool PropagationModifier::Message(GeListNode* node, int type, void* data) {
    switch (type) {
        case MSG_DESCRIPTION_COMMAND:
            if (const auto* command = static_cast<const DescriptionCommand*>(data);
                command && command->id[0].id == ResetSide)
                ResetStrandSide();
            break;
        case MSG_MULTI_RENDERNOTIFICATION:
            if (const auto* notification = static_cast<const RenderNotificationData*>(data);
                notification && notification->start)
                loadDataPending_ = true;
            break;
        case MSG_DESCRIPTION_POSTSETPARAMETER:
            if (const auto* change = static_cast<const DescriptionPostSetValue*>(data); change && change->descid)
                OnParameterSet(GetDescriptionId(*change->descid));
            break;
        default: break;
    }
    return ShapingModifier::Message(node, type, data);
}

void PropagationModifier::OnParameterSet(int id) {
    if (id == SideCount) {
        const int sideCount = std::max(1, GetInt(SideCount));
        if (GetInt(SelectedSide) > sideCount) SetNodeInt32(Get(), SelectedSide, sideCount);
    } else if (id == SelectedSide) {
        // Edits that no compute has taken yet belong to the side that was shown when they were made.
        LoadSidesIfPending();
        if (editedControls_.any()) {
            CopyParametersTo(propagator_, nullptr, &GetSideData());
            TakeEditedControls(shownSide_ > 0 ? shownSide_ : GetInt(SelectedSide));
            InvalidateOutput();
        }
        UpdateOverrideControls();
    } else if (IsOverrideControl(id) && !isShowingSide_) {
        editedControls_.set(id - SideTwist);
    }
}

bool PropagationModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!ShapingModifier::GetDDescription(node, description, flags)) return false;
    if (DescriptionContainsParameter(description, SelectedSide)) {
        const int sideCount = std::max(1, GetInt(SideCount));
        SetGUIDescriptionInt32(description, SelectedSide, DESC_MAX, sideCount);
        SetGUIDescriptionInt32(description, SelectedSide, DESC_MAXSLIDER, sideCount);
    }
    return true;
}

// Evaluation

bool PropagationModifier::Apply(const Evaluation& evaluation) {
    // A new modifier takes an id of its own in its stack, which the scene keeps; that is no edit. Loaded and copied
    // ones keep theirs.
    if (GetInt(OperatorId) == 0) Get()->GetDataInstance()->SetInt32(OperatorId, FindFreeOperatorId(GetObject()));
    CopyParametersTo(propagator_, nullptr, &GetSideData());

    propagator_.twistCurve_ = GetRamp(TwistRamp);
    propagator_.fanningCurve_ = GetRamp(FanningRamp);
    propagator_.lengthCurve_ = GetRamp(LengthRamp);
    propagator_.distributionCurve_ = GetRamp(DistributionRamp);
    propagator_.distributionChannel_ = GetChannel(DistributionChannel);
    propagator_.distributionMap_ = GetMap(DistributionMap);

    // The stored sides come first, so that an edit is made to them and not lost when they are read.
    const bool isLoaded = LoadSidesIfPending();
    if (editedControls_.any()) TakeEditedControls(shownSide_ > 0 ? shownSide_ : GetInt(SelectedSide));
    if (isLoaded) UpdateOverrideControls();

    // A share names its side strands as the render does, beside those of the strands that the render alone holds.
    // Where it cannot count theirs, it names its own as the store does, and the operators after it as well.
    const bool isShare = evaluation.hair.ShareStrandsOfRenderAlone() != nullptr;
    propagator_.absent = CountsSideStrandsOfAbsentStrands() ? evaluation.hair.ShareStrandsOfRenderAlone() : nullptr;
    propagator_.Apply(&evaluation.hair, evaluation.mesh);
    propagator_.absent = nullptr;
    if (isShare) evaluation.hair.SetStrandsOfRenderAlone(std::exchange(propagator_.absentAfter, nullptr));
    LeaveSideStrandsOutOfShare(propagator_, evaluation.hair);
    if (saveDataPending_) SaveDataToAttributes();
    return true;
}

// The sides

bool PropagationModifier::LoadSidesIfPending() {
    if (!loadDataPending_) return false;
    loadDataPending_ = false;
    // The sides' distribution ramps may differ from those that the roots were drawn by.
    propagator_.InvalidateTopologyCache();
    CopyParametersTo(propagator_, &GetSideData());
    const std::vector<int> sides = propagator_.GetArray<int>(Propagator::PerStrandSideIndices);
    try {
        propagator_.SetStrandSideDataFromParameters();
    } catch (const std::out_of_range&) {
        // The sides read so far stay; the arrays are left as they are until a side is edited.
        PlPrintf("%s:: The stored settings of the sides are damaged; some sides use the global settings",
                 GetTable().name);
    }
    for (const int side : sides)
        if (PerStrandSideParameters* settings = propagator_.GetStrandSideParameters(side, false))
            for (const SideValue& value : SideValues)
                settings->*value.field = HoldWithinLimits(*Get(), value.control, settings->*value.field);
    return true;
}

void PropagationModifier::SaveDataToAttributes() {
    propagator_.SetParametersFromStrandSideData();
    CopyParametersFrom(propagator_, GetSideData());
    saveDataPending_ = false;
}

void PropagationModifier::TakeEditedControls(int side) {
    PerStrandSideParameters* settings = propagator_.GetStrandSideParameters(side, true);
    if (!settings) return;
    for (const SideValue& value : SideValues)
        if (editedControls_.test(value.control - SideTwist)) settings->*value.field = GetFloat(value.control);
    // A ramp that was not edited keeps following the global one.
    for (const SideRamp& ramp : SideRamps)
        if (editedControls_.test(ramp.control - SideTwist))
            GetRamp(ramp.control)->GetControlPoints(Propagator::GetKnotsVector(ramp.knots, *settings));
    editedControls_.reset();
    saveDataPending_ = true;
}

void PropagationModifier::UpdateOverrideControls() {
    const FlagScope showing(isShowingSide_);
    shownSide_ = GetInt(SelectedSide);
    const PerStrandSideParameters* settings = propagator_.GetStrandSideParameters(shownSide_);
    for (const SideValue& value : SideValues)
        SetNodeFloat(Get(), value.control, settings ? settings->*value.field : GetFloat(value.global));
    for (const SideRamp& ramp : SideRamps) {
        const KnotsVector* knots = settings ? &Propagator::GetKnotsVector(ramp.knots, *settings) : nullptr;
        if (knots && !knots->empty()) {
            QV_VERIFY_AS(GetRamp(ramp.control)->SetControlPoints(*knots), "ramp.SetControlPoints( controlPoints )");
        } else {
            GeData global;
            SetNodeSplineData(Get(), ramp.control, GetNodeSplineData(Get(), ramp.global, global));
        }
    }
}

void PropagationModifier::ResetStrandSide() {
    // The reset saves every side, so they must all be there first.
    LoadSidesIfPending();
    propagator_.ResetStrandSideSettings(GetInt(SelectedSide));
    // What the controls held goes with the side's settings.
    editedControls_.reset();
    SaveDataToAttributes();
    UpdateOverrideControls();
    Invalidate(Row::Output);
    EventAdd();
}

bool RegisterPropagationModifier() {
    return RegisterModifier<PropagationModifier>(
        {PluginId::PropagationModifier, StringId::PropagationModifier, "OPropagationModifier", "PlumaraPropagation"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
