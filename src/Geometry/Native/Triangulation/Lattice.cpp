/*
 * Grows a frame greedily, one site at a time, until it has rank 3 or no site adds volume; the axes
 * chosen on the way then serve every exact determinant.
 */
#include "Geometry/Native/Triangulation/Lattice.h"

#include <utility>

namespace Quorvel::Geometry {

Lattice::Lattice(std::vector<Site> sites) : sites_(std::move(sites)) {
    while (rank_ < 3 && ExtendFrame()) continue;
}

bool Lattice::ExtendFrame() {
    // Raised before the search, since GetVolume picks its determinant by rank; taken back below if
    // every volume is 0.
    ++rank_;
    Exact bestVolume = 0;
    auto bestAxes = axes_;
    SimplexPointIndices candidate = frame_;
    // Turning all three axes cyclically leaves a 3D determinant unchanged, so rank 3 needs one
    // pass.
    for (int firstAxis = 0; firstAxis < (rank_ == 3 ? 1 : 3); ++firstAxis) {
        axes_ = {firstAxis, (firstAxis + 1) % 3, (firstAxis + 2) % 3};
        for (candidate[rank_] = 0; candidate[rank_] < GetSiteCount(); ++candidate[rank_]) {
            const Exact volume = GetVolume(candidate);
            if (volume <= bestVolume && -volume <= bestVolume) continue;
            bestVolume = volume < 0 ? -volume : volume;
            bestAxes = axes_;
            frame_ = candidate;
        }
    }
    axes_ = bestAxes;
    if (bestVolume == 0) --rank_;
    return bestVolume != 0;
}

Lattice::Exact Lattice::GetVolume(const SimplexPointIndices& simplex) const {
    const auto edge = [&](int index, int axis) -> Exact {
        return sites_[simplex[index + 1]][axes_[axis]] - sites_[simplex[0]][axes_[axis]];
    };
    // For sites (0, 0, 0), (4, 0, 0) and (0, 3, 0) on axes 0 and 1: 4 * 3 - 0 * 0 = 12.
    const auto area = [&](int a, int b) { return edge(0, a) * edge(1, b) - edge(0, b) * edge(1, a); };
    switch (rank_) {
        case 0: return 1;
        case 1: return edge(0, 0);
        case 2: return area(0, 1);
        default: return edge(2, 0) * area(1, 2) + edge(2, 1) * area(2, 0) + edge(2, 2) * area(0, 1);
    }
}

}  // namespace Quorvel::Geometry
