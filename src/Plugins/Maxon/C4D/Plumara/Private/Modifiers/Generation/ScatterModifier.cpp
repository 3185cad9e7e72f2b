#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "NativeTools/Log.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Scatter;
using Quorvel::Plumara::StrandId;

namespace {

/// What the hair objects of the list give to scatter.
struct ReferenceHairs {
    /// The render hair of each, in the order of the list, whether its entry is switched on or not.
    std::vector<std::shared_ptr<const Hair>> hairs;
    /// The names of those whose hair has no strands.
    std::vector<std::string> empty;
    /// Whether one has yet to grow the strands of a render.
    bool isPending = false;
};

ReferenceHairs GatherReferences(const InExcludeData& list, const BaseDocument* doc) {
    ReferenceHairs references;
    for (int index = 0; index < list.GetObjectCount(); ++index) {
        const BaseList2D* object = list.ObjectFromIndex(doc, index);
        const HairObject* hairObject = object ? object->GetNodeData<HairObject>() : nullptr;
        bool isPending = false;
        std::shared_ptr<const Hair> hair = hairObject ? hairObject->GetRenderHair(&isPending) : nullptr;
        references.isPending |= isPending;
        if (!hair) continue;
        if (hair->GetStrandCount() == 0) references.empty.push_back(object->GetName().Utf8());
        references.hairs.push_back(std::move(hair));
    }
    return references;
}

/// Fails, and names the references without strands.
bool ReportNothingToPlace(const ReferenceHairs& references) {
    std::string names;
    for (const std::string& name : references.empty) names += (names.empty() ? "" : ", ") + name;
    QV_LOG_ERROR("Scatter has no strands to place: {} in its Reference Hair {} none", names,
                 references.empty.size() == 1 ? "grows" : "grow");
    return false;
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

bool ScatterModifier::ReadsStrandPlaces() const {
    return GetInt(DistributionMethod) == static_cast<int>(Scatter::Distribution::Random);
}

bool ScatterModifier::NeedsEveryStrand() const {
    if (GetInt(TextureCoordinateGeneration) != static_cast<int>(Scatter::TextureGeneration::Atlas)) return false;
    // Without references the strands pass through, and no atlas is laid out.
    GeData holder;
    const InExcludeData* list = GetObjectList(References, holder);
    return list && list->GetObjectCount() > 0;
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

void ScatterModifier::GetDependencies(AtomArray& objects, bool& hide) {
    const std::size_t first = objects.size();
    ShapingModifier::GetDependencies(objects, hide);
    // The references give the strands of a render, which they grow for as long as they are asked for them. Their
    // strands are scattered, not a mesh of them: a reference that ends in a converter makes none of a render's.
    const HairObject* own = GetHairObjectData(GetObject());
    for (std::size_t index = first; index < objects.size(); ++index)
        if (HairObject* hairObject = objects[index] ? objects[index]->GetNodeData<HairObject>() : nullptr;
            hairObject && hairObject != own)
            hairObject->WantRenderHair(false);
}

void ScatterModifier::AskForInputs() {
    AtomArray objects;
    bool hide = false;
    GetDependencies(objects, hide);
}

bool ScatterModifier::Apply(const Evaluation& evaluation) {
    GeData listHolder;
    const InExcludeData* list = GetObjectList(References, listHolder);
    // Without references the strands pass through.
    if (!list || list->GetObjectCount() == 0) return true;

    const ReferenceHairs references = GatherReferences(*list, evaluation.doc);
    // A reference asked only after its turn grows them in an evaluation of its own, after which the scatter computes
    // again.
    if (references.isPending) return false;
    // A reference that grows no strands is the artist's choice: its whole instances are nothing, whatever their shape.
    // With Input such a reference gives no root strand to choose, and only all of them leave nothing to place.
    const bool takesRoots = GetInt(OutputShape) == static_cast<int>(Scatter::OutputShape::Input);
    if (evaluation.input.GetStrandCount() > 0 && takesRoots && !references.empty.empty() &&
        references.empty.size() == references.hairs.size())
        return ReportNothingToPlace(references);

    std::vector<const IHair*> hairs;
    for (const std::shared_ptr<const Hair>& hair : references.hairs) hairs.push_back(hair.get());
    CopyParametersTo(scatter_);
    scatter_.SetDistributionChannel(GetChannel(DistributionChannel));
    scatter_.SetTextureAtlasChannel(GetChannel(TextureAtlasChannel));
    scatter_.SetDistributionMap(Quorvel::Plumara::TextureMapParameter(GetMap(DistributionMap)));
    // The references are fitted to the strands' frames on their mesh, in its space, as while the hair object follows
    // the mesh, and the instances carried into the hair object's.
    const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
    Hair carried;
    const Hair& input = CarryGuidesToMesh(evaluation.input, meshToHair, carried);
    // A failure has been reported, and leaves the copy of the input, which stands in the hair object's space.
    const bool takesShare = !evaluation.input.GetLeftOutOfShare().empty();
    // The viewport names its strands as the render does, beside those that the render alone makes of the strands that
    // its share lacks, where every strand becomes the same whatever its id; elsewhere it names them as the store does,
    // and the operators after it as well.
    scatter_.absent = IsUsingRenderCount() ? nullptr : evaluation.input.ShareStrandsOfRenderAlone();
    scatter_.instanceIds = &instanceIds_;
    std::vector<int> firstOutputStrands;
    if (scatter_.Apply(input, hairs, evaluation.hair, evaluation.mesh, takesShare ? &firstOutputStrands : nullptr)) {
        if (meshToHair != Matrix()) {
            CarryHair(evaluation.hair, meshToHair);
            evaluation.hair.SetReferenceLength(evaluation.input.GetReferenceLength());
        }
        evaluation.hair.SetStrandsOfRenderAlone(std::move(scatter_.absentAfter));
        if (takesShare) LeaveInstancesOutOfShare(evaluation.input, firstOutputStrands, evaluation.hair);
    }
    scatter_.absent = nullptr;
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
