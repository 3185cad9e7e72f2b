#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Displaces every point but the roots by a field of noise over space and time, which can drift like wind.
class Noise : public Core::ParameterContainer {
public:
    enum Parameter {
        StrandGroupPattern,
        RandomSeed,
        Amount,
        AmountVector,
        AmountCurve,
        NoiseScale,
        WorldSpace,
        PreserveStrandLength,
        SpaceOffset,
        TimeOffset,
        MovementDirection,
        MovementSpeed,
    };

    static constexpr const char* OperatorName = "Noise";

    static constexpr float DefaultAmountValue = 1;
    static constexpr Vector3f DefaultAmountVectorValue{1, 1, 1};
    static constexpr float DefaultNoiseScaleValue = 1;
    static constexpr bool DefaultWorldSpaceValue = false;
    static constexpr bool DefaultPreserveStrandLengthValue = true;
    static constexpr Vector3f DefaultSpaceOffsetValue{};
    static constexpr float DefaultTimeOffsetValue = 0;
    static constexpr Vector3f DefaultMovementDirectionValue{};
    static constexpr float DefaultMovementSpeedValue = 0;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Borrows the hair and the ramp, which may be null.
    Noise(IHair& hair, const RampFunction* amountCurve);

    void SetAmountMap(const TextureMapParameter& map) { amountMap_ = map; }
    void SetHairObjectToWorldTransform(const Xform3f& transform) { objectToWorld_ = transform; }

    /// Displaces the hair in place. The mesh may be null.
    void Compute(const IPolygonMeshSA* mesh);

    StrandChannel amountChannel;

    /// In seconds. It only makes the field drift; "timeOffset" changes its shape.
    double time = 0;

private:
    IHair& hair_;
    Xform3f objectToWorld_ = Xform3f::Identity();
    const RampFunction* amountCurve_;
    TextureMapParameter amountMap_;
};

}  // namespace Quorvel::Plumara
