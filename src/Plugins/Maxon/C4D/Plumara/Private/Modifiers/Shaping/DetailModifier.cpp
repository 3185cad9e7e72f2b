/*
 * Carries the modifier's settings into an engine `Detailer` that lives for one evaluation. The
 * table ties parameter ids to the operator's names, and `Apply` reads the settings by the same
 * ids, raises counts that are too low and runs the operator on the evaluation's hair and mesh.
 * Nothing is kept between evaluations.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/DetailModifier.h"

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Detailer;

// Built on the first call and shared by all instances, whose constructor hands it to the base
// class.
const ModifierTable& DetailModifier::Table() {
    static const ModifierTable table({
        .name = "DetailModifier",
        .definition = &Detailer::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Value(ViewCount, 10).For(Detailer::ViewCountParameterName),
                Row::Value(RenderCount, 10).For(Detailer::RenderCountParameterName),
                Row::Channel(CountChannel),
                Row::Of(Smoothing, Detailer::SmoothingParameterName),
                Row::Value(SampleByThreshold, false).For(Detailer::IsSamplingByThresholdParameterName),
                Row::Of(SampleSize, Detailer::SampleSizeParameterName),
                Row::Of(AngleThreshold, Detailer::AngleThresholdParameterName),
                Row::Value(SmoothingPointCount, 10).For(Detailer::SmoothingPointCountParameterName),
                Row::Value(SampleByLength, false).For(Detailer::IsSamplingByLengthParameterName),
                Row::Of(SamplingDistance, Detailer::SamplingByLengthDistanceParameterName),
                Row::Value(MinimumPointCount, 2),
                Row::Value(MaximumPointCount, 999),
            },
    });
    return table;
}

// Fields are copied one by one, so a parameter added to the table reaches the operator only with a
// line of its own here.
bool DetailModifier::Apply(const Evaluation& evaluation) {
    Detailer detailer;
    // Render and viewport have counts of their own. A negative count becomes 0: -5 is passed as 0,
    // and 10 stays 10.
    detailer.SetResultPointCount(std::max(GetInt(IsUsingRenderCount() ? RenderCount : ViewCount), 0));
    detailer.pointCountChannel = GetChannel(CountChannel);
    detailer.strandGroupPattern = GetText(StrandGroupPattern);
    detailer.smoothing = GetFloat(Smoothing);
    // A setting below 4 is raised, so 2 is passed as 4.
    detailer.smoothingPointCount = std::max(GetInt(SmoothingPointCount), 4);
    detailer.sampleByThreshold = GetBool(SampleByThreshold);
    detailer.sampleSize = GetFloat(SampleSize);
    detailer.angleThreshold = GetFloat(AngleThreshold);
    detailer.sampleByLength = GetBool(SampleByLength);
    detailer.samplingDistance = GetFloat(SamplingDistance);
    // A strand needs two points to have a segment, so 0 and 1 become 2.
    detailer.minimumPointCount = std::max(GetInt(MinimumPointCount), 2);
    detailer.maximumPointCount = GetInt(MaximumPointCount);

    // Both are passed by address; the evaluation outlives the detailer, which ends with this call.
    detailer.Set(&evaluation.input, &evaluation.hair);
    detailer.Apply(evaluation.mesh);
    return true;
}

bool RegisterDetailModifier() {
    return RegisterModifier<DetailModifier>(
        {PluginId::DetailModifier, StringId::DetailModifier, "ODetailModifier", "PlumaraDetail"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
