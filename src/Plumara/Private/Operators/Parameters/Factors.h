#pragma once

// What can modulate a `Parameter`.

#include "Plumara/Private/Strands/Ramps/IRamp.h"
#include "Plumara/Private/Strands/StrandFactor.h"

namespace Quorvel::Plumara::Parameters {

class RampFactor {
public:
    /// The ramp is borrowed, and may be null.
    void SetRamp(const IRamp* ramp) { function_.ramp = ramp; }
    const RampFunction* GetRampFunction() const { return function_.ramp ? &function_ : nullptr; }

private:
    struct Function : RampFunction {
        float Evaluate(float x) const override { return ramp->Evaluate(x); }
        const IRamp* ramp = nullptr;
    };
    Function function_;
};

class MapFactor {
public:
    void SetMap(const TextureMapParameter& map) { map_ = map; }
    const TextureMapParameter& GetMap() const { return map_; }

private:
    TextureMapParameter map_;
};

class StrandChannelFactor {
public:
    void SetChannel(StrandChannel channel) { channel_ = channel; }
    StrandChannel GetChannel() const { return channel_; }

private:
    StrandChannel channel_;
};

/// Binds a parameter's map, its channel and, if it has one, its ramp to a hair for one evaluation.
template <class Parameter>
StrandFactor BindFactors(const Parameter& parameter, const IHair& hair, const IPolygonMeshSA* mesh) {
    const RampFunction* ramp = nullptr;
    if constexpr (std::is_base_of_v<RampFactor, Parameter>) ramp = parameter.GetRampFunction();
    return {hair, mesh, parameter.GetMap(), parameter.GetChannel(), ramp};
}

}  // namespace Quorvel::Plumara::Parameters
