/*
 * Multiplies strands through the engine's `Multiplier`, with a full count of copies for the render
 * and a reduced one for the viewport. `GetCopyCount` gives both counts. In the viewport, `Apply`
 * can also tell the operator about strands and copies that the render alone holds, with two caches
 * that outlast the evaluation. When every strand is grown on behalf of a share, `LeaveOutOfShare`
 * runs after the operator and lists the copies that the share would not hold.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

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

// The render takes the setting as it stands, while the viewport rounds its share, with halves
// going away from zero. 5 copies at 50 percent give 2.5, so 3, and 3 copies at 10 percent give
// 0.3, which rounds to 0 and is raised to 1.
int MultiplierModifier::GetCopyCount(int copies, int viewPercent, bool isUsingRenderCount) {
    if (isUsingRenderCount) return copies;
    // The product in 64 bits, so that no two settings overflow it.
    const float share = std::round(static_cast<float>(std::int64_t(copies) * viewPercent) / 100);
    if (!(share >= 1)) return 1;
    // As a float, `INT_MAX` rounds up to 2147483648, which no `int` holds. Anything from there on
    // is capped, because converting it would be undefined.
    return share >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(share);
}

bool MultiplierModifier::Apply(const Evaluation& evaluation) {
    // Gathers the five settings that spread, fluff and shift have in common. All five arguments
    // are plain ids, so the compiler does not notice two in the wrong order.
    const auto offset = [this](int root, int tip, int ramp, int map, int channel) {
        return Multiplier::Offset{GetFloat(root), GetFloat(tip), GetRamp(ramp), GetMap(map), GetChannel(channel)};
    };
    Multiplier multiplier;
    multiplier.strandGroupPattern = GetText(StrandGroupPattern);
    multiplier.randomSeed = GetInt(Seed);
    multiplier.probability = GetFloat(Probability);
    multiplier.probabilityMap = GetMap(ProbabilityMap);
    multiplier.probabilityChannel = GetChannel(ProbabilityChannel);
    const bool isUsingRenderCount = IsUsingRenderCount();
    multiplier.copies = GetCopyCount(GetInt(Copies), GetInt(CopiesViewPercent), isUsingRenderCount);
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
    // The viewport names its copies as the render does, beside the copies that the render alone holds: those of the
    // strands that a share lacks, and the later copies of its own where it shows fewer. Where groups, maps or channels
    // choose the copies of the strands that it lacks, it names its own as the store does, and the operators after it
    // as well.
    auto absent = evaluation.input.ShareStrandsOfRenderAlone();
    // Asked only once the group pattern, maps and channels are set, since the answer depends on
    // them. Without absent strands the question is skipped and the branch below is open to the
    // viewport.
    const bool countsAbsent = !absent || multiplier.CountsCopiesOfAbsentStrands();
    if (!isUsingRenderCount && countsAbsent) {
        multiplier.absent = std::move(absent);
        // Passing true asks for the render's count from within the viewport: 5 copies at 50
        // percent give `copies` 3 and `wholeCopies` 5.
        multiplier.wholeCopies = GetCopyCount(GetInt(Copies), GetInt(CopiesViewPercent), true);
        // The operator is local, but the caches it points to are members, so what it stores there
        // is still at hand in the next evaluation.
        multiplier.copyIds = &copyIds_;
        multiplier.absentDraws = &absentDraws_;
    }
    multiplier.Apply(&evaluation.input, &evaluation.hair, evaluation.mesh);
    // `absentAfter` can be taken only after `Apply` has run. It is handed on in every case, not
    // just where the branch above was entered.
    evaluation.hair.SetStrandsOfRenderAlone(std::move(multiplier.absentAfter));
    // Comes last, because it reads the ids of the finished hair and changes the operator's
    // `copies`.
    if (IsGrowingEveryStrandForShare()) LeaveOutOfShare(multiplier, evaluation);
    return true;
}

// Counts the copies of each input strand twice, once with the count that `Apply` used and once
// with the viewport's, and lists the ids of the copies that only the first count holds.
void MultiplierModifier::LeaveOutOfShare(Multiplier& multiplier, const Evaluation& evaluation) const {
    // The viewport's share holds the first copies of the strands of its share, as many as its own count gives each.
    // They are told by their places: the ids that the share's copies take alone may differ, since a copy whose hashed
    // id an earlier copy holds takes another.
    const std::vector<int> made = multiplier.CountCopies(evaluation.input, evaluation.mesh);
    // Overwrites the count behind `made`, so the first counting has to come before this line. All
    // other settings stay, and the two results differ by the count alone.
    multiplier.copies = GetCopyCount(GetInt(Copies), GetInt(CopiesViewPercent), false);
    const std::vector<int> shown = multiplier.CountCopies(evaluation.input, evaluation.mesh);
    const std::vector<StrandId>& leftOutStrands = evaluation.input.GetLeftOutOfShare();
    const Span<const StrandId> inputIds = evaluation.input.ReadStrandIds(), ids = evaluation.hair.ReadStrandIds();
    // The loop below finds copies by position, which holds only if there is one count for each
    // input strand and the counts add up to the ids of the result. Otherwise nothing is listed,
    // rather than the wrong strands.
    if (std::ssize(inputIds) != std::ssize(made) || std::ssize(ids) != evaluation.hair.GetStrandCount() ||
        std::reduce(made.begin(), made.end(), std::int64_t(0)) != std::ssize(ids))
        return;
    std::vector<StrandId> leftOut;
    // `first` is the place of the strand's first copy in the result, where the copies of one
    // strand lie together in input order. With `made` 4 and 2 and `shown` 2 and 1, the first
    // strand leaves out places 2 and 3. If the second is itself outside the share, places 4 and 5
    // go too.
    for (int strand = 0, first = 0; strand < std::ssize(made); first += made[strand++]) {
        // The binary search relies on the list of left-out strands being sorted by id.
        const bool isShown = !std::ranges::binary_search(leftOutStrands, inputIds[strand]);
        // The smaller count is taken so that a viewport count above the made one leaves nothing
        // out.
        const int kept = isShown ? std::min(shown[strand], made[strand]) : 0;
        for (int copy = kept; copy < made[strand]; ++copy) leftOut.push_back(ids[first + copy]);
    }
    evaluation.hair.SetLeftOutOfShare(std::move(leftOut));
}

bool RegisterMultiplierModifier() {
    return RegisterModifier<MultiplierModifier>(
        {PluginId::MultiplierModifier, StringId::MultiplierModifier, "OMultiplierModifier", "PlumaraMultiplier"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
