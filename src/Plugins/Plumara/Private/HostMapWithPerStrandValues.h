#pragma once

#include "Plugins/Plumara/Private/EngineTypes.h"
#include "Plugins/TextureMapSA.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plugins::Plumara {

/// A host's shader, optionally inverted, that parallel loops can read by strand. A copy stands on its own, and keeps
/// the shader alive.
class HostMapWithPerStrandValues : private Quorvel::Plumara::TextureMapWithPerStrandValues {
public:
    explicit HostMapWithPerStrandValues(std::shared_ptr<const BaseShaderWrapper> shader = nullptr,
                                        bool invert = false) {
        Set(std::move(shader), invert);
    }

    /// Null for no map. Keeps what was sampled.
    void Set(std::shared_ptr<const BaseShaderWrapper> shader, bool invert) {
        texture_ = shader ? std::make_shared<TextureMapSA>(std::move(shader)) : nullptr;
        TextureMapWithPerStrandValues::Set(texture_.get(), invert);
    }

    using TextureMapWithPerStrandValues::Cleanup;
    using TextureMapWithPerStrandValues::GetValue;
    using TextureMapWithPerStrandValues::GetValue3;
    using TextureMapWithPerStrandValues::HasMap;
    using TextureMapWithPerStrandValues::HasValues;
    using TextureMapWithPerStrandValues::Initialize;
    using TextureMapWithPerStrandValues::InitializeTiles;

    /// The value at any coordinate; 0 without a map. The object-space position may be null.
    float GetValue(const HostVector& uvw, const HostVector* position = nullptr) const {
        const Vector3f point = position ? GetCommonValue(*position) : Vector3f();
        return HasMap() ? GetValue(GetCommonValue(uvw), position ? &point : nullptr) : 0;
    }

    Vector3f GetValue3(const HostVector& uvw, const HostVector* position = nullptr) const {
        const Vector3f point = position ? GetCommonValue(*position) : Vector3f();
        return HasMap() ? GetValue3(GetCommonValue(uvw), position ? &point : nullptr) : Vector3f();
    }

    /// The same map for the engine's operators. It lasts as long as this one or a copy of it.
    const TextureMapWithPerStrandValues& AsTextureMap() const { return *this; }

private:
    std::shared_ptr<const TextureMapSA> texture_;
};

}  // namespace Quorvel::Plugins::Plumara
