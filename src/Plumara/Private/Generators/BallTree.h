#pragma once

#include "Core/Array.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

#include <algorithm>
#include <bit>

namespace Quorvel::Plumara {

/// A balanced k-d tree of points that each have a radius of their own. Any number of threads may search it.
class BallTree {
public:
    struct Ball {
        Vector3f center;
        float radius;
        /// The caller's name for the ball.
        int index;
    };

    /// A ball that is not finite keeps its place among the others, but is never found.
    explicit BallTree(Core::Array<Ball> balls);

    /// The balls in the order of the leaves, in which neighbours in space lie close in memory.
    Span<const Ball> GetBalls() const { return {balls_.data(), static_cast<int>(balls_.size())}; }

    /// Calls `visit(position in GetBalls, squared distance)`, in the order of the leaves, for every ball whose centre
    /// is nearer to the point than its own radius or than `radius`.
    template <class Visit>
    void ForEachNear(const Vector3f& point, float radius, const Visit& visit) const {
        const float radiusSquared = radius * radius;
        for (unsigned node = 1; node != 0;) {
            if (nodes_[node].IsNear(point, radiusSquared)) {
                if (node < leafCount_) {
                    node *= 2;
                    continue;
                }
                for (int i = GetLeafStart(node - leafCount_), end = GetLeafStart(node - leafCount_ + 1); i < end; ++i) {
                    const float distanceSquared = DistanceSquared(point, balls_[i].center);
                    if (distanceSquared < std::max(radiusSquared, balls_[i].radius * balls_[i].radius))
                        visit(i, distanceSquared);
                }
            }
            // On to the next sibling of this node or of an ancestor; after the last, to 0.
            node >>= std::countr_one(node);
            node += node != 0;
        }
    }

private:
    struct Node {
        bool IsNear(const Vector3f& point, float radiusSquared) const {
            const Vector3f nearest = MinElements(MaxElements(point, lower), upper);
            return DistanceSquared(point, nearest) < std::max(radiusSquared, largestRadiusSquared);
        }

        /// The bounds of the centres.
        Vector3f lower, upper;
        float largestRadiusSquared;
    };

    int GetLeafStart(unsigned leaf) const { return static_cast<int>(std::uint64_t{leaf} * finiteCount_ >> depth_); }
    void BuildNode(unsigned node, int level);

    Core::Array<Ball> balls_;
    /// The root is node 1, and the children of node n are 2n and 2n + 1.
    Core::Array<Node> nodes_;
    int finiteCount_ = 0;
    int depth_ = 0;
    unsigned leafCount_ = 1;
};

}  // namespace Quorvel::Plumara
