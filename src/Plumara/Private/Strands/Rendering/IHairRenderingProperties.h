#pragma once

#include <cstdint>

#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

class ITextureMapSA;

/// How thick the strands of a group are: a radius, and the map, channel and ramp that scale it.
class IHairRenderingProperties {
public:
    virtual bool IsUsed() const = 0;
    virtual void SetUsed(bool isUsed) = 0;

    /// The group that the settings apply to; 0 for all.
    virtual uint16_t GetStrandGroupIndex() const = 0;
    virtual void SetStrandGroupIndex(uint16_t index) = 0;

    virtual float GetGlobalStrandRadius() const = 0;
    virtual void SetGlobalStrandRadius(float radius) = 0;

    /// Borrowed, and may be null.
    virtual const ITextureMapSA* GetRadiusMap() const = 0;
    virtual void SetRadiusMap(const ITextureMapSA* map) = 0;

    /// The identifier of a `StrandChannel`.
    virtual uint32_t GetRadiusStrandDataChannel() const = 0;
    virtual void SetRadiusStrandDataChannel(uint32_t identifier) = 0;

    /// Borrowed, and may be null.
    virtual const RampFunction* GetRadiusCurve() const = 0;
    virtual void SetRadiusCurve(const RampFunction* curve) = 0;

    // Self-shadowing is only carried, for renderers.
    virtual bool IsUsingSelfShadowing() const = 0;
    virtual void SetUsingSelfShadowing(bool isUsing) = 0;
    virtual float GetSelfShadowingCoefficient() const = 0;
    virtual void SetSelfShadowingCoefficient(float coefficient) = 0;

    /// The texture channel at which the radius map is sampled.
    virtual uint32_t GetRadiusMapChannel() const = 0;
    virtual void SetRadiusMapChannel(uint32_t channel) = 0;

protected:
    ~IHairRenderingProperties() = default;
};

class IHairRenderingProperties2 : public IHairRenderingProperties {
public:
    /// The radius map at (u, v); 1 without one.
    virtual float GetRadiusMapValue(float u, float v) const = 0;

    /// The groups that the settings apply to, such as "1:3,7"; empty for all.
    virtual const char* GetStrandGroupPattern() const = 0;
    virtual void SetStrandGroupPattern(const char* pattern) = 0;

protected:
    ~IHairRenderingProperties2() = default;
};

/// Rendering properties by strand group.
class IHairRenderingPropertiesContainer {
public:
    /// Null when the group has none.
    virtual const IHairRenderingProperties2* GetPropertiesForStrandGroup(uint16_t group) const = 0;

    virtual uint32_t GetPropertiesCount() const = 0;
    virtual const IHairRenderingProperties2* GetPropertiesAt(uint32_t index) const = 0;

protected:
    ~IHairRenderingPropertiesContainer() = default;
};

}  // namespace Quorvel::Plumara
