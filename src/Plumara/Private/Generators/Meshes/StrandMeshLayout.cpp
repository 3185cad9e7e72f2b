/*
 * Walks the hair once and lays the included strands end to end, giving each its slot and the
 * running point and segment offsets at which it starts, so that later code can place any strand's
 * vertices and faces without the others.
 */
#include "Plumara/Private/Generators/Meshes/StrandMeshLayout.h"

#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {

StrandMeshLayout::StrandMeshLayout(const IHair& hair, const StrandGroupApplicationTester& groups,
                                   const std::unordered_set<StrandId>* hidden) {
    const StrandLayout layout = hair.GetStrandLayout();
    const StrandKeys ids(hair);
    strands_.reserve(layout.GetStrandCount());
    for (int index = 0; index < layout.GetStrandCount(); ++index) {
        if ((hidden && hidden->contains(ids[index])) || !groups.IsOperatorApplicableToStrand(index)) continue;
        const auto [firstVertex, pointCount] = layout[index];
        // The totals are read before this strand joins them: after strands of 3 and 1 points, the
        // next gets slot 2, firstPoint 4 and firstSegment 2.
        strands_.push_back(
            {index, firstVertex, pointCount, static_cast<int>(strands_.size()), pointCount_, segmentCount_});
        pointCount_ += pointCount;
        // A strand of 0 points would otherwise take a segment away.
        segmentCount_ += std::max(pointCount - 1, 0);
    }
}

}  // namespace Quorvel::Plumara
