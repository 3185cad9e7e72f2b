#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "NativeTools/BufferParameter.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Plumara {

class IHair;

/// A borrowed texture map, optionally inverted, that parallel loops can read by strand.
///
/// A thread-safe map is sampled when a value is asked for. Any other is sampled for all strands in `Initialize`, in
/// one batch, and never from the loop. A uniform map is sampled once, also for sampling by coordinate once its tiles
/// are initialised.
class TextureMapWithPerStrandValues {
public:
    explicit TextureMapWithPerStrandValues(const ITextureMapSA* map = nullptr, bool invert = false)
        : map_(map), invert_(invert) {}

    /// Keeps what was sampled.
    void Set(const ITextureMapSA* map, bool invert) {
        map_ = map;
        invert_ = invert;
    }

    const ITextureMapSA* GetMap() const { return map_; }
    bool IsInverted() const { return invert_; }
    bool HasMap() const { return map_ != nullptr; }
    bool HasValues() const { return HasMap(); }

    /// Lets the map prepare the context that sampling by coordinate then uses.
    void InitializeTiles();

    /// Whether sampling by coordinate reads a value taken once, which any thread may do.
    bool IsSampledOnce() const { return uniformSample_.has_value(); }

    /// Readies sampling by strand, given each strand's texture coordinate.
    void Initialize(BufferParameter<Vector3f> coordinates);

    /// Drops the samples, the coordinates and the context.
    void Cleanup();

    /// A strand's grey value, with `w` as the third coordinate where the map is sampled on demand.
    float GetValue(unsigned strandIndex, float w, float defaultValue) const {
        return map_ ? Invert(GetGreyValue(GetColor(strandIndex, w))) : defaultValue;
    }

    /// A strand's colour; black without a map.
    Vector3f GetValue3(unsigned strandIndex, float w) const {
        return map_ ? Invert(GetColor(strandIndex, w)) : Vector3f();
    }

    /// The value at any coordinate. There must be a map; the object-space position may be null.
    float GetValue(const Vector3f& coordinate, const Vector3f* position = nullptr) const;
    Vector3f GetValue3(const Vector3f& coordinate, const Vector3f* position = nullptr) const;

private:
    Vector3f GetColor(unsigned strandIndex, float w) const {
        if (uniformColor_) return *uniformColor_;
        const int strand = static_cast<int>(strandIndex);
        if (!values_.empty()) return Span(values_)[strand];
        if (coordinates_.empty()) return {};
        const Vector3f& coordinate = Span(coordinates_)[strand];
        return map_->Evaluate3(Vector3f(coordinate.x(), coordinate.y(), w));
    }

    float Invert(float value) const { return invert_ ? 1 - value : value; }
    Vector3f Invert(const Vector3f& color) const { return invert_ ? Vector3f::Filled(1) - color : color; }

    const ITextureMapSA* map_;
    bool invert_;
    std::optional<Vector3f> uniformColor_;
    struct UniformSample {
        float value;
        Vector3f color;
    };
    std::optional<UniformSample> uniformSample_;
    std::vector<Vector3f> values_;
    std::shared_ptr<void> context_;
    std::vector<Vector3f> coordinates_;
};

/// What an operator's map setters take: a map, and the texture channel of the hair at which it is sampled.
struct TextureMapParameter : TextureMapWithPerStrandValues {
    TextureMapParameter(const TextureMapWithPerStrandValues& map, int channelIndex = 0)
        : TextureMapWithPerStrandValues(map), channelIndex(channelIndex) {}
    TextureMapParameter(const ITextureMapSA* map = nullptr, int channelIndex = 0)
        : TextureMapWithPerStrandValues(map), channelIndex(channelIndex) {}

    using TextureMapWithPerStrandValues::Initialize;

    /// Readies sampling at the hair's strands; they all read (0, 0, 0) when it lacks the channel.
    void Initialize(const IHair& hair);

    int channelIndex;
};

}  // namespace Quorvel::Plumara
