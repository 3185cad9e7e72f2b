#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Multiplier;

const ModifierTable& MultiplierModifier::Table() {
    using M = Multiplier;
    static const ModifierTable table({
        .name = "MultiplierModifier",
        .definition = &M::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Of(Seed, "randomSeed"),
                Row::Of(Probability, M::ProbabilityParameterName),
                Row::Map(ProbabilityMap),
                Row::Value(ProbabilityMapSwitch, false),
                Row::Channel(ProbabilityChannel),
                Row::Of(Copies, M::CopiesParameterName),
                Row::Of(CopiesViewPercent, M::CopiesViewPercentParameterName),
                Row::Map(CopiesMap),
                Row::Value(CopiesMapSwitch, false),
                Row::Channel(CopiesChannel),
                Row::Ramp(SpreadRamp).For(M::SpreadCurveParameterName),
                Row::Map(SpreadMap),
                Row::Value(SpreadMapSwitch, false),
                Row::Channel(SpreadChannel),
                Row::Of(SpreadRoot, M::SpreadRootParameterName),
                Row::Of(SpreadTip, M::SpreadTipParameterName),
                Row::Ramp(FluffRamp).For(M::FluffCurveParameterName),
                Row::Map(FluffMap),
                Row::Value(FluffMapSwitch, false),
                Row::Channel(FluffChannel),
                Row::Of(FluffRoot, M::FluffRootParameterName),
                Row::Of(FluffTip, M::FluffTipParameterName),
                Row::Ramp(ShiftRamp).For(M::ShiftCurveParameterName),
                Row::Map(ShiftMap),
                Row::Value(ShiftMapSwitch, false),
                Row::Channel(ShiftChannel),
                Row::Of(ShiftRoot, M::ShiftRootParameterName),
                Row::Of(ShiftTip, M::ShiftTipParameterName),
                Row::Of(Twist, M::TwistParameterName),
                Row::Of(PreserveStrandLengths, M::PreserveStrandLengthsParameterName),
                Row::Of(PreserveOriginalStrand, M::PreserveOriginalStrandParameterName),
                Row::Of(GroundGeneratedStrands, M::GroundGenStrandsParameterName),
                Row::Of(ResultStrandGroup, M::TargetStrandGroupParameterName),
                Row::FlatRamp(TwistRamp, 1.0).For(M::TwistCurveParameterName),
            },
    });
    return table;
}

int MultiplierModifier::GetCopyCount(int copies, int viewPercent, bool isUsingRenderCount) {
    if (isUsingRenderCount) return copies;
    // The product in 64 bits, so that no two settings overflow it.
    const float share = std::round(static_cast<float>(std::int64_t(copies) * viewPercent) / 100);
    if (!(share >= 1)) return 1;
    return share >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(share);
}

bool MultiplierModifier::Apply(const Evaluation& evaluation) {
    const auto offset = [this](int root, int tip, int ramp, int map, int channel) {
        return Multiplier::Offset{GetFloat(root), GetFloat(tip), GetRamp(ramp), GetMap(map), GetChannel(channel)};
    };
    Multiplier multiplier;
    multiplier.strandGroupPattern = GetText(StrandGroupPattern);
    multiplier.randomSeed = GetInt(Seed);
    multiplier.probability = GetFloat(Probability);
    multiplier.probabilityMap = GetMap(ProbabilityMap);
    multiplier.probabilityChannel = GetChannel(ProbabilityChannel);
    multiplier.copies = GetCopyCount(GetInt(Copies), GetInt(CopiesViewPercent), IsUsingRenderCount());
    multiplier.copiesMap = GetMap(CopiesMap);
    multiplier.copiesChannel = GetChannel(CopiesChannel);
    multiplier.spread = offset(SpreadRoot, SpreadTip, SpreadRamp, SpreadMap, SpreadChannel);
    multiplier.fluff = offset(FluffRoot, FluffTip, FluffRamp, FluffMap, FluffChannel);
    multiplier.shift = offset(ShiftRoot, ShiftTip, ShiftRamp, ShiftMap, ShiftChannel);
    multiplier.twist = GetFloat(Twist);
    multiplier.twistCurve = GetRamp(TwistRamp);
    multiplier.preserveStrandLengths = GetBool(PreserveStrandLengths);
    multiplier.preserveOriginalStrand = GetBool(PreserveOriginalStrand);
    multiplier.groundGeneratedStrands = GetBool(GroundGeneratedStrands);
    multiplier.resultStrandGroup = GetInt(ResultStrandGroup);
    multiplier.Apply(&evaluation.input, &evaluation.hair, evaluation.mesh);
    if (IsGrowingEveryStrandForShare()) LeaveOutOfShare(multiplier, evaluation);
    return true;
}

void MultiplierModifier::LeaveOutOfShare(Multiplier& multiplier, const Evaluation& evaluation) const {
    // The copies that the viewport's share holds are those that it makes of the strands of its share.
    Hair input, shown;
    input.CopyFrom__deprecated(evaluation.input);
    input.KeepShare();
    multiplier.copies = GetCopyCount(GetInt(Copies), GetInt(CopiesViewPercent), false);
    multiplier.Apply(&input, &shown, evaluation.mesh);
    std::vector<StrandId> shownIds(shown.ReadStrandIds().begin(), shown.ReadStrandIds().end()), leftOut;
    std::ranges::sort(shownIds);
    for (const StrandId id : evaluation.hair.ReadStrandIds())
        if (!std::ranges::binary_search(shownIds, id)) leftOut.push_back(id);
    evaluation.hair.SetLeftOutOfShare(std::move(leftOut));
}

bool RegisterMultiplierModifier() {
    return RegisterModifier<MultiplierModifier>(
        {PluginId::MultiplierModifier, StringId::MultiplierModifier, "OMultiplierModifier", "PlumaraMultiplier"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
