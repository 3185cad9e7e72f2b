#pragma once

#include <cstdint>
#include <vector>

#include "Ruvo/solver/Collision/CollisionObject.h"

namespace Quorvel::Ruvo {

/// A bounding-volume hierarchy over finite boxes, built in parallel and cheap enough to rebuild at every step.
class BoxTree {
public:
    struct Item {
        Geometry::Box3f box;
        std::uint32_t id;
    };

    BoxTree() = default;
    explicit BoxTree(std::vector<Item> items);

    /// Calls `function(id)` for the items that overlap or touch `box`, in no particular order.
    template <class Function>
    void ForEachOverlap(const Geometry::Box3f& box, Function&& function) const {
        if (!items_.empty()) Visit(GetRoot(), box, function);
    }

private:
    static constexpr std::size_t LeafSize = 8;

    /// A node and the items below it. Each node halves its items, so the shape follows from their number.
    struct Node {
        std::size_t index, first, end;

        bool IsLeaf() const { return end - first <= LeafSize; }
        std::size_t GetMiddle() const { return (first + end) / 2; }
        Node GetChild(int side) const {
            return side == 0 ? Node{2 * index, first, GetMiddle()} : Node{2 * index + 1, GetMiddle(), end};
        }
    };

    Node GetRoot() const { return {1, 0, items_.size()}; }
    void Build(const Node& node);

    template <class Function>
    void Visit(const Node& node, const Geometry::Box3f& box, Function& function) const {
        if (node.IsLeaf()) {
            for (std::size_t k = node.first; k < node.end; ++k)
                if (Overlap(items_[k].box, box)) function(items_[k].id);
            return;
        }
        for (const Node& child : {node.GetChild(0), node.GetChild(1)})
            if (Overlap(bounds_[child.index], box)) Visit(child, box, function);
    }

    std::vector<Item> items_;
    std::vector<Geometry::Box3f> bounds_;  ///< By node.
};

}  // namespace Quorvel::Ruvo
