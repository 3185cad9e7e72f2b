#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Sets the widths of strands. The curve runs over each strand, or over a fixed length from the root.
class WidthChanger : public Core::ParameterContainer {
public:
    enum Parameter {
        StrandGroupPattern,
        Width,
        WidthCurve,
        Randomize,
        RandomSeed,
        UseAbsoluteLength,
        UseLongestStrandLength,
        AbsoluteLength,
    };

    static constexpr const char* OperatorName = "ChangeWidth";
    static constexpr const char* RandomizeMultParameterName = "randomizeMultiplier";
    static constexpr const char* RandomizeChannelParameterName = "randomizeChannel";

    static constexpr float DefaultWidthValue = 1;
    static constexpr float RandomizeDefaultValue = 0;
    static constexpr float AbsoluteLengthDefaultValue = 50;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    WidthChanger() : ParameterContainer(GetOperatorDefinition()) {}

    /// The mesh may be null.
    void Compute(IHair& hair, const IPolygonMeshSA* mesh) const;

    /// Read at the first texture channel.
    TextureMapWithPerStrandValues widthMap, randomizeMap;
    StrandChannel widthChannel, randomizeChannel;
    /// Borrowed, and may be null.
    const RampFunction* widthCurve = nullptr;
};

}  // namespace Quorvel::Plumara
