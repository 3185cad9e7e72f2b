#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/ClosestTriangleTree.h"

#include <algorithm>
#include <cfloat>

#include "Geometry/Native/TriangleDistance.h"

namespace Quorvel::Plugins {

using Geometry::Box3f;
using Geometry::Vector3f;

namespace {

constexpr int LeafSize = 4;

// A measured distance is rounded, so boxes are grown, by a share of their size, and searched a little too far.
constexpr float BoxAllowance = 1e-4f;
constexpr float ReachAllowance = 1.001f;

float DistanceSquaredToBox(const Vector3f& point, const Box3f& box) {
    return DistanceSquared(point, MinElements(MaxElements(point, box.pmin()), box.pmax()));
}

}  // namespace

struct ClosestTriangleTree::Query {
    void Consider(int triangle, const Corners& corners) {
        Geometry::Vector2f st;
        const float distance = GetDistanceToTriangleSquared(point, corners[0], corners[1], corners[2], &st);
        if (!(distance < bestDistance || (best && distance == bestDistance && triangle < best->faceIndex))) return;
        best = {triangle, {1 - st.x() - st.y(), st.x(), st.y()}};
        bestDistance = distance;
    }

    /// Whether a triangle this far off could still win. A point that touches a triangle still looks at the boxes
    /// that it touches too, for one of them may hold a triangle of a lower index at the same distance.
    bool Reaches(float distanceSquared) const { return distanceSquared <= bestDistance * ReachAllowance; }

    Vector3f point;
    std::optional<Geometry::MeshSurfacePosition> best = {};
    /// The squared distance of `best`.
    float bestDistance = FLT_MAX;
};

ClosestTriangleTree::ClosestTriangleTree(std::vector<Corners> triangles) : triangles_(std::move(triangles)) {
    for (int triangle = 0; triangle < std::ssize(triangles_); ++triangle)
        if (std::ranges::all_of(triangles_[triangle], &Vector3f::IsFinite)) order_.push_back(triangle);
    if (!order_.empty()) Build(0, int(order_.size()));
}

int ClosestTriangleTree::Build(int first, int count) {
    const auto begin = order_.begin() + first;
    Box3f bounds;
    for (int i = 0; i < count; ++i)
        for (const Vector3f& corner : triangles_[begin[i]]) bounds += corner;
    bounds.enlarge(bounds.dim().length() * BoxAllowance);

    const int node = int(nodes_.size());
    nodes_.push_back({bounds, first, count});
    if (count <= LeafSize) return node;

    const int half = count / 2, axis = bounds.maxCoord();
    std::ranges::nth_element(begin, begin + half, begin + count, {}, [&](int triangle) {
        const Corners& corners = triangles_[triangle];
        return double(corners[0][axis]) + corners[1][axis] + corners[2][axis];
    });
    Build(first, half);
    const int secondChild = Build(first + half, count - half);
    nodes_[node].secondChild = secondChild;
    return node;
}

void ClosestTriangleTree::Search(int index, Query& query) const {
    const Node& node = nodes_[index];
    if (node.count <= LeafSize) {
        for (int i = node.first; i < node.first + node.count; ++i) query.Consider(order_[i], triangles_[order_[i]]);
        return;
    }
    const auto measure = [&](int child) {
        return std::pair(DistanceSquaredToBox(query.point, nodes_[child].bounds), child);
    };
    auto nearer = measure(index + 1), farther = measure(node.secondChild);
    if (farther.first < nearer.first) std::swap(nearer, farther);
    if (query.Reaches(nearer.first)) Search(nearer.second, query);
    if (query.Reaches(farther.first)) Search(farther.second, query);
}

std::optional<Geometry::MeshSurfacePosition> ClosestTriangleTree::Find(const Vector3f& point) const {
    Query query{point};
    if (!nodes_.empty() && point.IsFinite()) Search(0, query);
    return query.best;
}

}  // namespace Quorvel::Plugins
