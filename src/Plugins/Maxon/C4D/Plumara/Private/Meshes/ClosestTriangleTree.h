#pragma once

#include <array>
#include <optional>
#include <vector>

#include "Geometry/Native/Box.h"
#include "Geometry/Native/SurfacePosition.h"

namespace Quorvel::Plugins {

/// Finds the triangle that a point lies on or closest to, from any number of threads.
///
/// A root on an edge must always get the same triangle, so the answer is that of a scan in index order: the first of
/// the nearest triangles. The nearest, however small the mesh: no distance counts as touching and ends the search
/// early. A tree of boxes only spares most of the scan.
class ClosestTriangleTree {
public:
    using Corners = std::array<Geometry::Vector3f, 3>;

    explicit ClosestTriangleTree(std::vector<Corners> triangles);

    /// None when no triangle has an area, or the point is not finite.
    std::optional<Geometry::MeshSurfacePosition> Find(const Geometry::Vector3f& point) const;

private:
    /// Covers a range of `order_`. A node with more than a leaf's triangles is followed by its first child.
    struct Node {
        Geometry::Box3f bounds;
        int first = 0, count = 0;
        int secondChild = 0;
    };
    struct Query;

    int Build(int first, int count);
    void Search(int node, Query& query) const;

    std::vector<Corners> triangles_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
};

}  // namespace Quorvel::Plugins
