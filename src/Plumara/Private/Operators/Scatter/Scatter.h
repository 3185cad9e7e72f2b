#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

class ScatterData;

/// Replaces strands of a hair by instances of reference hairs, fitted onto them.
///
/// Each input strand in the chosen groups is given one reference, at random or by a channel or a map: a whole
/// reference hair, or with "Input" one group of a reference, a root strand with the strands propagated from it. The
/// instance is placed at the strand's root frame, takes the strand's shape, or is bent along it; strands that get no
/// reference pass through. Channels, widths, rotations, groups and ids are carried over, and texture coordinates can be
/// copied or laid out in an atlas.
class Scatter : public Core::ParameterContainer {
public:
    enum Parameter {
        RandomSeed,
        StrandGroupPattern,
        UseBaseStrandShape,
        DistributionMethod,
        IgnoredStrandsChannels,
        IgnoredStrandsTextureCoordinates,
        PerVertexChannels,
        PerVertexTextureCoordinates,
        PerStrandChannels,
        PerStrandTextureCoordinates,
        SeparatePerStrandTextureCoordinates,
        SeparatePerVertexTextureCoordinates,
        TargetWidthMethod,
        TextureCoordinateGenerationMethod,
        TextureAtlasGenerationMethod,
        TextureAtlasScalingMethod,
        TextureAtlasMaxIslandCount,
        UseInputStrandGroups,
        OutputShapeMethod,
    };

    /// How each input strand chooses its reference.
    enum class Distribution { Random, Channel, Map };
    /// Whose per-strand channels an instance's strands get.
    enum class ChannelSource { None, Input, Scattered, Both };
    /// Whose per-strand texture coordinates an instance's strands get.
    enum class TextureSource { Drop, FromBase, FromScattered, Both };
    /// How "Input" scales the strands that follow a group's root strand.
    enum class WidthMethod { Reference, InputWidth, Proportional };
    enum class TextureGeneration { None, CopyReference, CopyInput, Atlas };
    enum class AtlasGrouping { PerReferenceHair, PerStrandGroup, Channel };
    enum class AtlasScaling { None, Reference, Input };
    enum class OutputShape { Reference, Input, AdoptInputShape, EnvelopAverage };

    static constexpr const char* OperatorName = "Scatter";
    static constexpr const char* UseBaseStrandShapeParameterName = "useBaseStrandShape";
    static constexpr const char* DistributionMethodParameterName = "distributionMethod";
    static constexpr const char* IgnoredStrandsChannelsParameterName = "ignoredStrandsChannels";
    static constexpr const char* IgnoredStrandsTextureCoordinatesParameterName = "ignoredStrandsTextureCoordinates";
    static constexpr const char* PerVertexChannelsParameterName = "perVertexChannels";
    static constexpr const char* PerVertexTextureCoordinatesParameterName = "perVertexTextureCoordinates";
    static constexpr const char* PerStrandChannelsParameterName = "perStrandChannels";
    static constexpr const char* PerStrandTextureCoordinatesParameterName = "perStrandTextureCoordinates";
    static constexpr const char* SeparatePerStrandTextureCoordinatesParameterName =
        "separatePerStrandTextureCoordinates";
    static constexpr const char* SeparatePerVertexTextureCoordinatesParameterName =
        "separatePerVertexTextureCoordinates";
    static constexpr const char* TargetWidthMethodParameterName = "targetWidthMethod";
    static constexpr const char* TextureCoordinateGenerationMethodParameterName = "textureCoordinateGenerationMethod";
    static constexpr const char* TextureAtlasGenerationMethodParameterName = "textureAtlasGenerationMethod";
    static constexpr const char* TextureAtlasScalingMethodParameterName = "textureAtlasScalingMethod";
    static constexpr const char* TextureAtlasMaxIslandCountParameterName = "textureAtlasMaxIslandCount";
    static constexpr const char* UseInputStrandGroupsParameterName = "useInputStrandGroups";
    static constexpr const char* OutputShapeMethodParameterName = "outputShapeMethod";

    static constexpr bool UseBaseStrandShapeDefaultValue = true;
    static constexpr int DistributionMethodDefaultValue = 0;
    static constexpr bool IgnoredStrandsChannelsDefaultValue = true;
    static constexpr bool IgnoredStrandsTextureCoordinatesDefaultValue = true;
    static constexpr bool PerVertexChannelsDefaultValue = true;
    static constexpr bool PerVertexTextureCoordinatesDefaultValue = true;
    static constexpr int PerStrandChannelsDefaultValue = 3;
    static constexpr int PerStrandTextureCoordinatesDefaultValue = 3;
    static constexpr bool SeparatePerStrandTextureCoordinatesDefaultValue = false;
    static constexpr bool SeparatePerVertexTextureCoordinatesDefaultValue = false;
    static constexpr bool UseInputStrandGroupsDefaultValue = false;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    Scatter() : ParameterContainer(GetOperatorDefinition()) {}

    /// Sampled at its own texture channel of the input.
    void SetDistributionMap(const TextureMapParameter& map) { distributionMap_ = map; }
    void SetDistributionChannel(const StrandChannel& channel) { distributionChannel_ = channel; }
    /// Groups the atlas islands with "Channel".
    void SetTextureAtlasChannel(const StrandChannel& channel) { textureAtlasChannel_ = channel; }

    /// Replaces the output by the input with its strands scattered. False, with a message and the output as it was,
    /// when there is nothing to scatter or a reference is broken. The mesh may be null. `firstOutputStrands`, where
    /// given, takes the first output strand of each input strand: the strands that stand for an input strand follow
    /// one another, in the order of the input strands, up to the next one's first.
    bool Apply(const IHair& input, const std::vector<const IHair*>& references, IHair& output,
               const IPolygonMeshSA* distributionMesh, std::vector<int>* firstOutputStrands = nullptr);

    /// Scatters whole reference hairs: "Reference", "AdoptInputShape" and "EnvelopAverage".
    bool ApplyWithoutSeparation(ScatterData& data, const IHair& input, const std::vector<const IHair*>& references,
                                IHair& output, bool adoptInputShape, bool envelopAverage,
                                const IPolygonMeshSA* distributionMesh);

    /// Scatters the propagated groups of the references: "Input".
    bool ApplyWithSeparation(ScatterData& data, const IHair& input, const std::vector<const IHair*>& references,
                             IHair& output, const IPolygonMeshSA* distributionMesh);

    /// For every input strand, the reference from 0 to `maxCount` less one that it gets, or -1. Throws
    /// `std::logic_error` unless `maxCount` is positive.
    std::vector<int> GetDistribution(const IHair& input, int maxCount, const IPolygonMeshSA* distributionMesh);

    /// The choice of `maxCount` that `GetDistribution` gives every input strand alike, whatever its id and place, or -1
    /// where every strand passes through; none where groups, a channel, a map that is not uniform or draws among
    /// several choices decide it strand by strand.
    std::optional<int> GetChoiceOfAnyStrand(const IHair& input, int maxCount);

    /// The strands of the whole hair that the input, a share of it, lacks; null for none. With it, where every strand
    /// becomes the same whatever its id, the output is named as the whole hair's, beside the strands that the whole
    /// hair makes of those that the share lacks; elsewhere as the store names it.
    std::shared_ptr<const AbsentStrands> absent;
    /// Where given, keeps the output's ids from one evaluation to the next.
    NewStrandIdCache* instanceIds = nullptr;
    /// After `Apply` with `absent`, the strands that the whole hair holds after the scatter and the output lacks; null
    /// where the share could not count them.
    std::shared_ptr<const AbsentStrands> absentAfter;

private:
    /// Names the output as the whole hair's where the input is a share that can count what becomes of the strands that
    /// it lacks. `firstOutputStrands` holds each input strand's first output strand, up to the next one's.
    void NameAsWhole(const ScatterData& data, const IHair& input, IHair& output, Span<const int> firstOutputStrands);

    /// The atlas group and island scale of an output strand placed on an input strand.
    void SetAtlasData(ScatterData& data, const IHair& input, int inputStrand, int outputStrand, int referenceIndex,
                      float referenceSize, float referenceLength, float inputLength, bool clampGroup,
                      const IPolygonMeshSA* distributionMesh) const;

    TextureMapParameter distributionMap_;
    StrandChannel distributionChannel_;
    StrandChannel textureAtlasChannel_;
};

}  // namespace Quorvel::Plumara
