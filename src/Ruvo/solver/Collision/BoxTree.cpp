/*
 * Builds the tree top down: each node stores the bounds of its items, then splits them at the
 * median along an axis chosen from their lower corners.
 */
#include "Ruvo/solver/Collision/BoxTree.h"

#include <algorithm>
#include <bit>

#include "NativeTools/ParallelFor.h"

namespace Quorvel::Ruvo {

// Nodes count from 1, with children at 2i and 2i + 1: 20 items make 3 groups of 8, rounded up to
// 4, so 8 slots.
BoxTree::BoxTree(std::vector<Item> items)
    : items_(std::move(items)), bounds_(2 * std::bit_ceil((items_.size() + LeafSize - 1) / LeafSize)) {
    Build(GetRoot());
}

void BoxTree::Build(const Node& node) {
    constexpr std::size_t MinParallelSize = 2048;

    Geometry::Box3f bounds, corners;
    for (std::size_t k = node.first; k < node.end; ++k) {
        bounds += items_[k].box;
        corners += items_[k].box.pmin();
    }
    bounds_[node.index] = bounds;
    if (node.IsLeaf()) return;

    const auto items = items_.begin();
    std::ranges::nth_element(items + node.first, items + node.GetMiddle(), items + node.end, {},
                             [axis = corners.maxCoord()](const Item& item) { return item.box.pmin()[axis]; });
    ParallelForEach(
        0, 2, [&](int side) { Build(node.GetChild(side)); }, node.end - node.first >= MinParallelSize);
}

}  // namespace Quorvel::Ruvo
