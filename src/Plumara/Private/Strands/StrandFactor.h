#pragma once

#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

class HairBaseSA;

/// The three ways in which an artist scales a parameter, a map, a channel and a ramp, made ready for a parallel loop.
/// Each counts as 1 when it is not set; a channel that is set but missing counts as 0.
///
/// It views the hair's layout and channels, so it lasts until those are resized or written.
class StrandFactor {
public:
    /// Always 1.
    StrandFactor() = default;

    /// The mesh, which only a vertex-colour channel needs, may be null.
    StrandFactor(const IHair& hair, const IPolygonMeshSA* mesh, TextureMapParameter map, StrandChannel channel = {},
                 const RampFunction* ramp = nullptr);

    bool HasMap() const { return map_.HasMap(); }
    bool HasChannel() const { return channel_.IsSet(); }
    bool HasRamp() const { return ramp_.HasRamp(); }

    /// The map at a strand's root, with `w` as the third texture coordinate.
    float Map(int strand, float w = 0) const { return map_.GetValue(strand, w, 1); }

    float Channel(int strand, int point = 0) const {
        switch (channel_.type) {
            case StrandChannelType::None: return 1;
            case StrandChannelType::PerStrand: return channelValues_.empty() ? 0 : channelValues_[strand];
            case StrandChannelType::PerVertex: return GetVertexValue(strand, point);
            default: return GetColorValue(strand);
        }
    }

    /// The ramp at one of a strand's points, or at any position along it.
    float Ramp(int point, int pointCount) const { return ramp_(point, pointCount); }
    float RampAt(float position) const { return ramp_.Evaluate(position); }

    /// Map times channel, for a parameter that holds for a whole strand.
    float operator()(int strand) const { return Map(strand) * Channel(strand); }

    /// Ramp times map times channel at one of a strand's points.
    float operator()(int strand, int point, int pointCount) const {
        const float map = HasMap() ? Map(strand, GetPointPosition(point, pointCount)) : 1;
        return Ramp(point, pointCount) * map * Channel(strand, point);
    }

private:
    float GetVertexValue(int strand, int point) const {
        const int vertex = layout_[strand].startingVertexIndex + point;
        return vertex >= 0 && vertex < channelValues_.size() ? channelValues_[vertex] : 0;
    }
    float GetColorValue(int strand) const;

    TextureMapParameter map_;
    StrandChannel channel_;
    SampledRamp ramp_;
    Span<const float> channelValues_;
    StrandLayout layout_;
    const HairBaseSA* hair_ = nullptr;
    const IPolygonMeshSA* mesh_ = nullptr;
};

}  // namespace Quorvel::Plumara
