#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Scatter;
using Quorvel::Plumara::StrandId;

namespace {

/// The output of each hair object of the list, in its order, whether its entry is switched on or not. Each lives in
/// an element of `holders`.
std::vector<const IHair*> GatherReferences(const InExcludeData& list, const BaseDocument* doc,
                                           std::deque<GeData>& holders) {
    std::vector<const IHair*> references;
    for (int index = 0; index < list.GetObjectCount(); ++index) {
        const BaseList2D* object = list.ObjectFromIndex(doc, index);
        const HairObject* hairObject = object ? object->GetNodeData<HairObject>() : nullptr;
        if (const HairData* data = hairObject ? hairObject->GetOutputHairData(holders.emplace_back()) : nullptr)
            references.push_back(&data->GetHair());
    }
    return references;
}

/// Leaves the strands that stand for the input strands that the viewport's share leaves out out with them. The strands
/// of an input strand run from its first output strand to the next input strand's; where the counts differ from the
/// hair's, nothing is left out.
void LeaveInstancesOutOfShare(const Hair& input, Span<const int> firstOutputStrands, Hair& output) {
    const std::vector<StrandId>& leftOut = input.GetLeftOutOfShare();
    const Span<const StrandId> inputIds = input.ReadStrandIds(), ids = output.ReadStrandIds();
    const int count = std::ssize(inputIds);
    if (count != input.GetStrandCount() || std::ssize(firstOutputStrands) != count ||
        std::ssize(ids) != output.GetStrandCount())
        return;
    std::vector<StrandId> instances;
    for (int strand = 0; strand < count; ++strand) {
        if (!std::ranges::binary_search(leftOut, inputIds[strand])) continue;
        const int end = strand + 1 < count ? firstOutputStrands[strand + 1] : std::ssize(ids);
        for (int first = std::max(firstOutputStrands[strand], 0); first < end; ++first) instances.push_back(ids[first]);
    }
    output.SetLeftOutOfShare(std::move(instances));
}

}  // namespace

const ModifierTable& ScatterModifier::Table() {
    using S = Scatter;
    static const ModifierTable table({
        .name = "ScatterModifier",
        .definition = &S::GetOperatorDefinition(),
        .parameters =
            {
                Row::ObjectList(References, Row::Objects::HairObjects).Watched(),
                Row::Of(StrandGroupPattern, S::StrandGroupPattern),
                Row::Of(DistributionMethod, S::DistributionMethodParameterName),
                Row::Of(Seed, S::RandomSeed),
                Row::Channel(DistributionChannel),
                Row::Map(DistributionMap),
                Row::Of(TargetWidthMethod, S::TargetWidthMethodParameterName),
                Row::Of(UseBaseStrandShape, S::UseBaseStrandShapeParameterName),
                Row::Of(PerStrandChannels, S::PerStrandChannelsParameterName),
                Row::Of(PerStrandTextureCoordinates, S::PerStrandTextureCoordinatesParameterName),
                Row::Of(PerVertexChannels, S::PerVertexChannelsParameterName),
                Row::Of(PerVertexTextureCoordinates, S::PerVertexTextureCoordinatesParameterName),
                Row::Of(SeparatePerStrandTextureCoordinates, S::SeparatePerStrandTextureCoordinatesParameterName),
                Row::Of(SeparatePerVertexTextureCoordinates, S::SeparatePerVertexTextureCoordinatesParameterName),
                Row::Of(IgnoredStrandsChannels, S::IgnoredStrandsChannelsParameterName),
                Row::Of(IgnoredStrandsTextureCoordinates, S::IgnoredStrandsTextureCoordinatesParameterName),
                Row::Of(TextureCoordinateGeneration, S::TextureCoordinateGenerationMethodParameterName),
                Row::Of(TextureAtlasGeneration, S::TextureAtlasGenerationMethodParameterName),
                Row::Channel(TextureAtlasChannel),
                Row::Of(TextureAtlasMaxIslandCount, S::TextureAtlasMaxIslandCountParameterName),
                Row::Of(TextureAtlasScaling, S::TextureAtlasScalingMethodParameterName),
                Row::Of(UseInputStrandGroups, S::UseInputStrandGroupsParameterName),
                Row::Of(OutputShape, S::OutputShapeMethodParameterName),
            },
    });
    return table;
}

bool ScatterModifier::IsParameterEnabled(int id) const {
    constexpr int Random = 0, Channel = 1, Map = 2, Atlas = 3, AtlasByChannel = 2;
    const bool isAtlas = GetInt(TextureCoordinateGeneration) == Atlas;
    switch (id) {
        case Seed: return GetInt(DistributionMethod) == Random;
        case DistributionChannel: return GetInt(DistributionMethod) == Channel;
        case DistributionMap: return GetInt(DistributionMethod) == Map;
        case TextureAtlasGeneration:
        case TextureAtlasScaling: return isAtlas;
        case TextureAtlasChannel:
        case TextureAtlasMaxIslandCount: return isAtlas && GetInt(TextureAtlasGeneration) == AtlasByChannel;
        default: return true;
    }
}

bool ScatterModifier::Apply(const Evaluation& evaluation) {
    GeData listHolder;
    const InExcludeData* list = GetObjectList(References, listHolder);
    // Without references the strands pass through.
    if (!list || list->GetObjectCount() == 0) return true;

    std::deque<GeData> holders;
    const std::vector<const IHair*> references = GatherReferences(*list, evaluation.doc, holders);
    CopyParametersTo(scatter_);
    scatter_.SetDistributionChannel(GetChannel(DistributionChannel));
    scatter_.SetTextureAtlasChannel(GetChannel(TextureAtlasChannel));
    scatter_.SetDistributionMap(Quorvel::Plumara::TextureMapParameter(GetMap(DistributionMap)));
    // A failure has been reported, and leaves the copy of the input.
    const bool takesShare = !evaluation.input.GetLeftOutOfShare().empty();
    std::vector<int> firstOutputStrands;
    if (scatter_.Apply(evaluation.input, references, evaluation.hair, evaluation.mesh,
                       takesShare ? &firstOutputStrands : nullptr) &&
        takesShare)
        LeaveInstancesOutOfShare(evaluation.input, firstOutputStrands, evaluation.hair);
    // The scattered strands grow on the input's mesh from its guides, which the new output left behind.
    evaluation.hair.SetDistributionMesh(evaluation.input.GetDistributionMesh());
    evaluation.hair.SetGuides(evaluation.input.GetGuides());
    return true;
}

bool RegisterScatterModifier() {
    return RegisterModifier<ScatterModifier>(
        {PluginId::ScatterModifier, StringId::ScatterModifier, "OScatterModifier", "PlumaraScatter"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
