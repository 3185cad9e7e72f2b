#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Evens out the directions of neighbouring strands, so that those which cross or fan out follow one flow.
class NormalizeStrands : public Core::ParameterContainer {
public:
    enum Parameter {
        StrandGroupPattern,
        Resolution,
        SmoothingRadius,
        SmoothingIterations,
        Amount,
        GridSize,
        Version,
        Radius,
        NearestCount,
    };

    static constexpr const char* OperatorName = "NormalizeStrands";

    static constexpr int ResolutionDefaultValue = 50;
    static constexpr int SmoothingRadiusDefaultValue = 3;
    static constexpr int SmoothingIterationsDefaultValue = 0;
    static constexpr float AmountDefaultValue = 1.0f;
    /// A "gridSize" of this value asks the operator to choose one.
    static constexpr float GridSizeInvalidValue = 0.0f;
    static constexpr int VersionDefaultValue = 0;
    static constexpr float RadiusDefaultValue = 0.1f;
    static constexpr int NearestCountDefaultValue = 20;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    NormalizeStrands() : ParameterContainer(GetOperatorDefinition()) {}

    /// Changes the hair in place, by `ApplyV1` when "version" is 0 and else by `ApplyV2`. The mesh may be null.
    bool Apply(IHair& hair, const IPolygonMeshSA* mesh, bool& hasParameterChanged);

    /// Lays the strands along a grid of their directions. A "gridSize" of 0 is replaced by the size of the hair, which
    /// `hasParameterChanged` reports.
    bool ApplyV1(IHair& hair, const IPolygonMeshSA* mesh, bool& hasParameterChanged);

    /// Turns each segment towards those of its nearest strands, in full and whatever the groups, map and channel.
    /// False for a hair with too few strands or with strands of different point counts.
    bool ApplyV2(IHair& hair, const IPolygonMeshSA* mesh) const;

    StrandChannel amountChannel;
    TextureMapWithPerStrandValues amountMap;
};

}  // namespace Quorvel::Plumara
