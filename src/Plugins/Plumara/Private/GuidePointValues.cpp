/*
 * Evaluates a guide channel once, in a plain loop, into a flat array that Scale later reads by
 * guide or by vertex.
 */
#include "Plugins/Plumara/Private/GuidePointValues.h"

#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plugins::Plumara {

GuidePointValues::GuidePointValues(const StrandChannel& channel, const IGuides* guides, const IHair& guideHair)
    : layout_(guideHair.GetStrandLayout()), perVertex_(channel.type == StrandChannelType::PerVertex) {
    const bool known =
        channel.type == StrandChannelType::PerStrand || perVertex_ || channel.type == StrandChannelType::VertexColor;
    // Leaving values_ empty is what tells Scale to keep its argument unchanged.
    if (!guides || !known) return;

    // Guides are few, and the host's colour sets are not for many threads.
    const int guideCount = layout_.GetStrandCount();
    // The 1 is the neutral factor for any entry that is not written below. Three guides of 4
    // points each take 12 values per vertex, otherwise 3.
    values_.assign(perVertex_ ? guideHair.GetVertexCount() : guideCount, 1);
    for (int guide = 0; guide < guideCount; ++guide) {
        if (!perVertex_) {
            GetGuideChannelValue(channel, *guides, guide, 0, values_[guide]);
            continue;
        }
        const Quorvel::Plumara::StrandTopology topology = layout_[guide];
        const Span<float> points = Quorvel::Plumara::SliceOrEmpty(Span<float>(values_), topology);
        for (int point = 0; point < points.size(); ++point)
            GetGuideChannelValue(channel, *guides, guide, point, points[point]);
    }
}

}  // namespace Quorvel::Plugins::Plumara
