#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Makes strands longer or shorter, by a factor or to a length: cut and extended along their course, or scaled.
class Lengthener : public Core::ParameterContainer {
public:
    enum Parameter {
        Value,
        Randomize,
        RandomSeed,
        StrandGroup,
        MinimumValue,
        MaximumValue,
        StrandGroupPattern,
        UseScaling,
        SetAbsoluteLength,
        ScaleWidth,
    };

    static constexpr const char* OperatorName = "Length";
    static constexpr const char* ValueParameterName = "value";
    static constexpr const char* RandomizeParameterName = "randomize";
    static constexpr const char* MinimumValueParameterName = "minimumValue";
    static constexpr const char* MaximumValueParameterName = "maximumValue";
    static constexpr const char* UseScalingParameterName = "useScaling";
    static constexpr const char* SetAbsoluteLengthParameterName = "setAbsoluteLength";
    static constexpr const char* ScaleWidthParameterName = "scaleWidth";

    static constexpr float ValueDefaultValue = 1;
    static constexpr float RandomizeDefaultValue = 0;
    static constexpr float MinimumValueDefaultValue = 0.001f;
    static constexpr float MaximumValueDefaultValue = 99999;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    Lengthener() : ParameterContainer(GetOperatorDefinition()) {}

    void SetLengthMap(const TextureMapParameter& map) { lengthMap_ = map; }
    void SetLengthChannel(StrandChannel channel) { lengthChannel_ = channel; }

    /// Changes the hair in place. The mesh may be null.
    void Apply(IHair& hair, const IPolygonMeshSA* mesh) const;

private:
    /// A strand's factor or length, given a random number in [0, 1] and what its map and channel make of it.
    float GetTargetValue(float random, float modulation) const;

    TextureMapParameter lengthMap_;
    StrandChannel lengthChannel_;
};

}  // namespace Quorvel::Plumara
