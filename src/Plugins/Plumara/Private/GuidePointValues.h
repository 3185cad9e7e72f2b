#pragma once

#include <vector>

#include "Plugins/Plumara/Private/StrandChannel.h"

namespace Quorvel::Plugins::Plumara {

/// A channel's value at every point of a set of guides, read once, so that parallel loops need not ask the guides.
class GuidePointValues {
public:
    GuidePointValues() = default;

    /// Reads the channel on the guides, which must be those of `guideHair`. Nothing for no channel or no guides.
    GuidePointValues(const StrandChannel& channel, const IGuides* guides, const IHair& guideHair);

    /// Multiplies `value` by the channel's value at a point of a guide; leaves it as it is without a channel.
    void Scale(int guide, int point, float& value) const {
        if (values_.empty()) return;
        value *= perVertex_ ? values_[layout_[guide].startingVertexIndex + point] : values_[guide];
    }

private:
    Quorvel::Plumara::StrandLayout layout_;
    bool perVertex_ = false;
    /// By vertex, or by guide.
    std::vector<float> values_;
};

}  // namespace Quorvel::Plugins::Plumara
