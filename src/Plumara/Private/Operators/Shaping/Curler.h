#pragma once

#include "Plumara/Private/Operators/Shaping/CurlParameters.h"

namespace Quorvel::Plumara {

/// Bends each strand into a wave or a helix around its own course. Roots stay, and shorter strands curl less.
class Curler {
public:
    static constexpr const char* OperatorName = "Curl";
    static constexpr const char* MagnitudeCurveParameterName = "magnitudeCurve";

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// A parameter by its descriptor: `curler.Get<CurlParameters::Phase>().SetValue(3)`.
    template <const auto& Descriptor>
    auto& Get() {
        return parameters_.Get<Descriptor>();
    }

    /// Borrowed, and may be null. It serves vertex-colour channels and hair without frames.
    void SetDistributionMesh(const IPolygonMeshSA* mesh) { mesh_ = mesh; }

    /// Curls the hair in place, and leaves it in strand space.
    void Compute(IHair& hair) const;

private:
    CurlParameters::Container parameters_;
    const IPolygonMeshSA* mesh_ = nullptr;
};

}  // namespace Quorvel::Plumara
