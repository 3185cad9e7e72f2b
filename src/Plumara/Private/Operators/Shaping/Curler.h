#pragma once

#include "Plumara/Private/Operators/Shaping/CurlParameters.h"

namespace Quorvel::Plumara {

/// Bends each strand into a wave or a helix around its own course. Roots stay, and shorter strands curl less.
class Curler {
public:
    static constexpr const char* OperatorName = "Curl";
    static constexpr const char* MagnitudeCurveParameterName = "magnitudeCurve";
    /// Not a descriptor: how far noise of 1 at an amount of 1 moves the magnitude. A length, so that a groom grown
    /// at a scale varies its curls by as much of their size.
    static constexpr const char* NoiseMagnitudeParameterName = "noiseMagnitude";
    static constexpr float NoiseMagnitudeDefaultValue = 3;
    /// Not a descriptor either: how far noise of 1 at an amount of 1 moves the phase, in the phase's own units.
    static constexpr const char* NoisePhaseParameterName = "noisePhase";
    static constexpr float NoisePhaseDefaultValue = 0.02f;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// A parameter by its descriptor: `curler.Get<CurlParameters::Phase>().SetValue(3)`.
    template <const auto& Descriptor>
    auto& Get() {
        return parameters_.Get<Descriptor>();
    }

    void SetNoiseMagnitude(float length) { noiseMagnitude_ = length; }
    void SetNoisePhase(float turns) { noisePhase_ = turns; }

    /// Borrowed, and may be null. It serves vertex-colour channels and hair without frames.
    void SetDistributionMesh(const IPolygonMeshSA* mesh) { mesh_ = mesh; }

    /// Curls the hair in place, and leaves it in strand space.
    void Compute(IHair& hair) const;

private:
    CurlParameters::Container parameters_;
    float noiseMagnitude_ = NoiseMagnitudeDefaultValue;
    float noisePhase_ = NoisePhaseDefaultValue;
    const IPolygonMeshSA* mesh_ = nullptr;
};

}  // namespace Quorvel::Plumara
