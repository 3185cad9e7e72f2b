/*
 * Stores the settings that decide strand thickness and hands them back unchanged; apart from the
 * linked group index and pattern, the setters are independent. Maps and curves are held as plain
 * pointers, so they must outlive their use here. Nothing is checked for range.
 */
#pragma once

#include <string>

#include "Plumara/Private/Strands/Rendering/IHairRenderingProperties.h"

namespace Quorvel::Plumara {

/// Rendering properties as plain values. Setting the group index or the group pattern sets the other too.
class HairRenderingProperties : public IHairRenderingProperties2 {
public:
    /// The group index of a pattern that does not begin with a number.
    static constexpr uint16_t NoStrandGroupIndex = 0xFFFF;

    // The interfaces have protected destructors, so an object can be deleted only through this
    // class or one derived from it.
    virtual ~HairRenderingProperties() = default;

    bool IsUsed() const override { return isUsed_; }
    void SetUsed(bool isUsed) override { isUsed_ = isUsed; }
    uint16_t GetStrandGroupIndex() const override { return strandGroupIndex_; }
    void SetStrandGroupIndex(uint16_t index) override;
    float GetGlobalStrandRadius() const override { return globalStrandRadius_; }
    void SetGlobalStrandRadius(float radius) override { globalStrandRadius_ = radius; }
    const ITextureMapSA* GetRadiusMap() const override { return radiusMap_; }
    void SetRadiusMap(const ITextureMapSA* map) override { radiusMap_ = map; }
    uint32_t GetRadiusStrandDataChannel() const override { return radiusStrandDataChannel_; }
    void SetRadiusStrandDataChannel(uint32_t identifier) override { radiusStrandDataChannel_ = identifier; }
    const RampFunction* GetRadiusCurve() const override { return radiusCurve_; }
    void SetRadiusCurve(const RampFunction* curve) override { radiusCurve_ = curve; }
    bool IsUsingSelfShadowing() const override { return isUsingSelfShadowing_; }
    void SetUsingSelfShadowing(bool isUsing) override { isUsingSelfShadowing_ = isUsing; }
    float GetSelfShadowingCoefficient() const override { return selfShadowingCoefficient_; }
    void SetSelfShadowingCoefficient(float coefficient) override { selfShadowingCoefficient_ = coefficient; }
    uint32_t GetRadiusMapChannel() const override { return radiusMapChannel_; }
    void SetRadiusMapChannel(uint32_t channel) override { radiusMapChannel_ = channel; }
    float GetRadiusMapValue(float u, float v) const override;
    // The pointer leads into the stored string, so setting the group index or the pattern may
    // invalidate it.
    const char* GetStrandGroupPattern() const override { return strandGroupPattern_.c_str(); }
    void SetStrandGroupPattern(const char* pattern) override;

private:
    bool isUsed_ = true;
    // Zero agrees with the empty strandGroupPattern_ below: both mean all groups. Change the two
    // only through their setters.
    uint16_t strandGroupIndex_ = 0;
    float globalStrandRadius_ = 0.5f;
    // Null makes GetRadiusMapValue return 1, which leaves a radius multiplied by it unchanged.
    const ITextureMapSA* radiusMap_ = nullptr;
    // GetRadiusMapValue does not consult this; its caller must pass u and v taken from this
    // channel.
    uint32_t radiusMapChannel_ = 0;
    uint32_t radiusStrandDataChannel_ = 0;
    const RampFunction* radiusCurve_ = nullptr;
    bool isUsingSelfShadowing_ = true;
    float selfShadowingCoefficient_ = 1;
    std::string strandGroupPattern_;
};

}  // namespace Quorvel::Plumara
