/*
 * Builds the tree from the root down, in arrays whose positions alone link nodes to children and
 * leaves to balls. Each node records the bounds of its centres and its largest squared radius,
 * then splits its balls at the middle leaf for the next level. Balls that are not finite are first
 * moved behind the rest, outside every leaf.
 */
#include "Plumara/Private/Generators/BallTree.h"

#include "NativeTools/ParallelFor.h"

#include <cfloat>

namespace Quorvel::Plumara {
namespace {

constexpr int LargestLeafSize = 12;

int GetLongestAxis(const Vector3f& size) {
    const int axis = size.y() > size.x() ? 1 : 0;
    return size.z() > size[axis] ? 2 : axis;
}

}  // namespace

BallTree::BallTree(Core::Array<Ball> balls) : balls_(std::move(balls)) {
    const auto isFinite = [](const Ball& ball) { return ball.center.IsFinite() && std::isfinite(ball.radius); };
    finiteCount_ = static_cast<int>(std::partition(balls_.begin(), balls_.end(), isFinite) - balls_.begin());
    while (finiteCount_ >> depth_ > LargestLeafSize) ++depth_;
    // For 100 finite balls the depth is 3, giving 8 leaves of 12 or 13 balls.
    leafCount_ = 1u << depth_;

    nodes_.ResizeUninitialized(2 * leafCount_);
    // A level must be finished before the next, whose nodes read the ranges that their parents
    // have just reordered. Nodes of one level own separate ranges.
    for (int level = 0; level <= depth_; ++level)
        ParallelForEach(1 << level, 2 << level, [&](int node) { BuildNode(node, level); });
}

void BallTree::BuildNode(unsigned node, int level) {
    const unsigned leavesBelow = leafCount_ >> level;
    // With 8 leaves, node 5 on level 2 covers 2 leaves from 5 * 2 - 8 = 2.
    const unsigned firstLeaf = node * leavesBelow - leafCount_;
    Ball* const first = balls_.data() + GetLeafStart(firstLeaf);
    Ball* const last = balls_.data() + GetLeafStart(firstLeaf + leavesBelow);

    Node bounds{Vector3f::Filled(FLT_MAX), Vector3f::Filled(-FLT_MAX), 0};
    for (const Ball* ball = first; ball != last; ++ball) {
        bounds.lower = MinElements(bounds.lower, ball->center);
        bounds.upper = MaxElements(bounds.upper, ball->center);
        bounds.largestRadiusSquared = std::max(bounds.largestRadiusSquared, ball->radius * ball->radius);
    }
    nodes_[node] = bounds;
    if (level == depth_) return;

    const int axis = GetLongestAxis(bounds.upper - bounds.lower);
    // The split must fall on a leaf start, where the children's ranges meet.
    std::nth_element(first, balls_.data() + GetLeafStart(firstLeaf + leavesBelow / 2), last,
                     [axis](const Ball& a, const Ball& b) { return a.center[axis] < b.center[axis]; });
}

}  // namespace Quorvel::Plumara
