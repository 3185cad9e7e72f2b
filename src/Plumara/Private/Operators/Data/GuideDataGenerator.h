#pragma once

#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/PolygonMeshProjectedGrid.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Computes values for strands or strand vertices (a constant, random numbers, indices, lengths, curviness, distances
/// to or inclusion in meshes, positions, a user's expression or a texture), maps them into a range and writes them
/// into a strand channel, the groups, the ids, the widths, a texture channel or the rotations.
///
/// With `IsStoringValues` the values are kept in its own parameters, by strand id, and written again on later
/// evaluations instead of being computed anew. The owner fills the public members before each `Evaluate`.
class GuideDataGenerator : public Core::ParameterContainer {
public:
    enum Parameter {
        StrandGroup,  ///< Stored only; the pattern took its place.
        RandomSeed,
        GenerationMethodParameter,
        NewChannelName,  ///< The base name of new channels; "NewChannel" when empty.
        UseTargetValueRange,
        MinimumTargetValue,  ///< Also the value of the constant.
        MaximumTargetValue,
        UseSourceValueRange,  ///< Maps from this fixed range instead of the one that the values span.
        MinimumSourceValue,
        MaximumSourceValue,
        NewChannelType,  ///< 0 by strand, 1 by vertex; also the data type of groups, ids, coordinates, rotations.
        PreviousValueMultiplier,  ///< Stored only.
        CurrentValueMultiplier,   ///< Stored only.
        StrandGroupPattern,
        IsStoringValues,
        StoredValues,
        SampleValueCount,  ///< The number of consecutive channels that a channel target writes.
        SeExprValue,
        TargetDataParameter,
        StoredValueStrandIds,
        StoredValueFirstVertexIndices,  ///< By stored strand, its first value among the per-vertex values.
        TargetChannelIndex,             ///< The texture channel of the `TextureCoordinates` target.
    };

    enum class GenerationMethod {
        Constant,
        Random,
        Index,
        StrandLength,
        StrandCurviness,
        StrandDistanceToObject,
        IsInsideObject,
        WorldSpacePosition,
        ObjectSpacePosition,
        SeExpr,
        TextureMap,
    };

    enum class TargetData {
        ExistingStrandDataChannel,
        NewStrandDataChannel,
        StrandGroups,
        StrandIds,
        Widths,
        TextureCoordinates,
        StrandRotations,
    };

    /// A reference mesh in its own object space, placed among the strands. The owner places it in the hair's object
    /// space, where the strands' points are read, so that the distance from the origin that the hair and the mesh
    /// share is taken away before anything is rounded to floats.
    struct WorldSpacePolygonMesh {
        Geometry::PolygonMesh mesh;
        Xform3f transform = Xform3f::Identity();  ///< Object to the hair's object space.
        Xform3f inverseTransform = Xform3f::Identity();
    };

    static constexpr const char* OperatorName = "GenerateStrandData";
    static constexpr const char* GenerationMethodParameterName = "generationMethod";
    static constexpr const char* NewChannelNameParameterName = "newChannelName";
    static constexpr const char* UseTargetValueRangeParameterName = "useTargetValueRange";
    static constexpr const char* MinimumTargetValueParameterName = "minimumTargetValue";
    static constexpr const char* MaximumTargetValueParameterName = "maximumTargetValue";
    static constexpr const char* UseSourceValueRangeParameterName = "useSourceValueRange";
    static constexpr const char* MinimumSourceValueParameterName = "minimumSourceValue";
    static constexpr const char* MaximumSourceValueParameterName = "maximumSourceValue";
    static constexpr const char* NewChannelTypeParameterName = "newChannelType";
    static constexpr const char* PreviousValueMultiplierParameterName = "previousValueMultiplier";
    static constexpr const char* CurrentValueMultiplierParameterName = "currentValueMultiplier";
    static constexpr const char* IsStoringValuesParameterName = "isStoringValues";
    static constexpr const char* StoredValuesParameterName = "storedValues";
    static constexpr const char* SampleValueCountParameterName = "sampleValueCount";
    static constexpr const char* SeExprValueParameterName = "seExprValue";
    static constexpr const char* TargetDataParameterName = "targetData";
    static constexpr const char* StoredValueStrandIdsParameterName = "storedValueStrandIds";
    static constexpr const char* StoredValueFirstVertexIndicesParameterName = "storedValueFirstVertexIndices";
    static constexpr const char* TargetChannelIndexParameterName = "targetChannelIndex";
    /// The texture of the `TextureMap` method and of expressions; a member, not a parameter.
    static constexpr const char* TextureMapParameterName = "textureMap";

    static constexpr const wchar_t* NewChannelNameDefaultValue = L"My Channel";
    static constexpr const wchar_t* SeExpValueDefaultValue = L"";
    static constexpr float MinimumSourceValueDefaultValue = 0;
    static constexpr float MaximumSourceValueDefaultValue = 1;
    static constexpr float MinimumTargetValueDefaultValue = 0;
    static constexpr float MaximumTargetValueDefaultValue = 1;
    static constexpr float PreviousValueMultiplierDefaultValue = 0;
    static constexpr float CurrentValueMultiplierDefaultValue = 1;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    GuideDataGenerator();

    /// Prepares the target, then writes generated or stored values into the strands of the group pattern.
    /// `storedValuesChanged` tells whether the stored-value parameters were written, for the owner to copy them. World
    /// positions use `hairToWorld`; `time` is the expressions' "frame". A hair without strands is left alone, and so
    /// is one where the target channel is missing or too short, or a count or index is negative.
    void Evaluate(IHair& hair, bool& storedValuesChanged, const Xform3f& hairToWorld, float time);

    /// Whether the current target takes a value a strand or a vertex.
    IHair::StrandDataType GetTargetDataType() const;

    /// The values of the listed strands (all of them, in order, when the list is empty), `componentCount` a sample.
    /// For per-vertex data `firstSampleIndices` gets each listed strand's first sample.
    void GenerateSamples(IHair& hair, Span<const int> strandIndices, std::vector<float>& values,
                         std::vector<int>& firstSampleIndices, int componentCount, const Xform3f& hairToWorld,
                         float time);

    /// The distance from a strand point (-1: the root), as it lies in object space, to the first vertex of the first
    /// reference mesh placed by its transform; 0 without meshes.
    float GetStrandDistanceFromObject(const IHair& hair, int strandIndex, int pointIndex) const;

    /// Whether a strand point (-1: the root) lies inside a reference mesh. Needs the grids that `GenerateSamples`
    /// builds for `IsInsideObject`.
    bool IsInsideObject(const IHair& hair, int strandIndex, int pointIndex) const;

    /// The projection axis of the inside test: 0 X, 1 Y, 2 Z.
    int insideTestAxis_ = 1;
    /// The channel of the `ExistingStrandDataChannel` target; the `NewStrandDataChannel` target sets it to the first
    /// one that it adds.
    StrandChannel targetChannel_;
    /// The meshes of `StrandDistanceToObject` and `IsInsideObject`, not owned.
    Span<const WorldSpacePolygonMesh> meshes_;
    /// One a reference mesh, built by each `IsInsideObject` generation.
    std::vector<Geometry::PolygonMeshProjectedGrid> insideTestGrids_;
    TextureMapWithPerStrandValues textureMap_;

private:
    struct SampleSet;
    class Writer;

    /// The stored samples when they are to be replayed; otherwise new ones, which are stored or forgotten as asked.
    SampleSet TakeSamples(IHair& hair, const std::vector<int>& strands, bool isKeyedById, int componentCount,
                          const Xform3f& hairToWorld, float time, bool& storedValuesChanged);

    /// The component count of the target after making it ready, or 0 when nothing may be written.
    int PrepareTarget(IHair& hair, TargetData target);

    /// The methods that measure strands or read their points, in parallel.
    void GenerateFromPoints(const IHair& hair, GenerationMethod method, Span<const int> strands,
                            const std::vector<int>& starts, std::vector<float>& values, int componentCount,
                            const Xform3f& hairToWorld) const;
    void GenerateBySeExpr(IHair& hair, Span<const int> strands, std::vector<float>& values, int componentCount,
                          float time);
    void GenerateByTextureMap(const IHair& hair, Span<const int> strands, const std::vector<int>& firstSamples,
                              std::vector<float>& values, int componentCount);
    void PrepareInsideTests();
    bool IsInside(const Vector3f& objectPoint) const;
    float GetDistanceFromObject(const Vector3f& objectPoint) const;

    /// One inverse transform a reference mesh, for the inside test.
    std::vector<Xform3f> insideTestInverses_;
};

}  // namespace Quorvel::Plumara
