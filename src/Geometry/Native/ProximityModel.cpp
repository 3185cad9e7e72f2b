/*
 * Copies indexed triangles into a bounding volume tree of FCL, and answers contact and distance
 * queries between two such trees. `Build` finishes a tree before it puts it in `tree_`, so the
 * queries find either a whole tree or none. Placements widen from float to double on the way in,
 * and results narrow again on the way out. Triangles are numbered in the order of their index
 * triples, so the pair in one answer can start the next search.
 */
#include "Geometry/Native/ProximityModel.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/detail/primitive_shape_algorithm/triangle_distance.h>
#include <fcl/narrowphase/distance.h>

#include <algorithm>
#include <vector>

namespace Quorvel::Geometry {

// The library is compiled for doubles. With oriented volumes, its queries neither copy nor change a model.
struct ProximityModel::Tree {
    fcl::BVHModel<fcl::OBBRSSd> model;
};

namespace {

using Model = fcl::BVHModel<fcl::OBBRSSd>;

// Reads twelve floats in Eigen's default column order: three columns of rotation, then the
// translation. Starting from the identity supplies the last row, which `affine()` does not cover.
fcl::Transform3d ToFcl(const Xform3f& placement) {
    fcl::Transform3d transform = fcl::Transform3d::Identity();
    transform.affine() = Eigen::Matrix<float, 3, 4>(placement.data()).cast<double>();
    return transform;
}

Vector3f FromFcl(const fcl::Vector3d& point) {
    return {point.x(), point.y(), point.z()};
}

std::array<fcl::Vector3d, 3> GetCorners(const Model& model, int triangle) {
    const fcl::Triangle& corners = model.tri_indices[triangle];
    return {model.vertices[corners[0]], model.vertices[corners[1]], model.vertices[corners[2]]};
}

/// Gives a distance search the distance of one pair of triangles as its first bound, as the library gives it a pair of
/// its own. The points are in the first model's space, where the library keeps them until it is done.
void StartSearchAt(const ProximityModel::TrianglePair& pair, const Model& model, const fcl::Transform3d& placement,
                   const Model& other, const fcl::Transform3d& otherPlacement, fcl::DistanceResultd& result) {
    // A pair that is out of range leaves the result as it was, so the search simply runs without a
    // first bound.
    if (pair[0] < 0 || pair[0] >= model.num_tris || pair[1] < 0 || pair[1] >= other.num_tris) return;
    const std::array<fcl::Vector3d, 3> corners = GetCorners(model, pair[0]), otherCorners = GetCorners(other, pair[1]);
    fcl::Vector3d point, otherPoint;
    // The relative transform takes the other model's corners into the first model's space. The
    // inverse is taken as that of an isometry, so it holds only for a placement without scale or
    // shear.
    const double distance = fcl::detail::TriangleDistance<double>::triDistance(
        corners.data(), otherCorners.data(), placement.inverse(Eigen::Isometry) * otherPlacement, point, otherPoint);
    // On a contact the library stops at once and leaves the points as they are, so they go to world space here.
    if (distance <= 0) {
        point = placement * point;
        otherPoint = placement * otherPoint;
    }
    // An update counts only when it is nearer than what the result holds. A new result holds the
    // largest double, so this first pair gets in.
    result.update(distance, &model, &other, pair[0], pair[1], point, otherPoint);
}

}  // namespace

bool ProximityModel::Build(Span<const Vector3f> vertices, Span<const int> indices) {
    // Emptying first means that every failure below leaves the model empty. Copies made earlier
    // keep the old tree through their own pointers.
    tree_.reset();
    // Rounds down to whole triangles: 7 indices give 7 / 3 * 3 = 6. Only the indices kept are
    // checked, so a bad one among those left over does no harm.
    const Span<const int> corners = indices.first(indices.size() / 3 * 3);
    const auto namesVertex = [&](int index) { return index >= 0 && index < vertices.size(); };
    if (corners.empty() || !std::ranges::all_of(corners, namesVertex)) return false;

    std::vector<fcl::Vector3d> points;
    for (const Vector3f& vertex : vertices) points.emplace_back(vertex.x(), vertex.y(), vertex.z());
    std::vector<fcl::Triangle> triangles;
    for (int i = 0; i < corners.size(); i += 3) triangles.emplace_back(corners[i], corners[i + 1], corners[i + 2]);

    auto tree = std::make_shared<Tree>();
    if (tree->model.beginModel(corners.size() / 3, vertices.size()) != fcl::BVH_OK ||
        tree->model.addSubModel(points, triangles) != fcl::BVH_OK || tree->model.endModel() != fcl::BVH_OK) {
        return false;
    }
    tree_ = std::move(tree);
    return true;
}

std::optional<ProximityModel::TrianglePair> ProximityModel::FindContact(const Xform3f& placement,
                                                                        const ProximityModel& other,
                                                                        const Xform3f& otherPlacement) const {
    if (IsEmpty() || other.IsEmpty()) return {};
    fcl::CollisionResultd result;
    // The default request asks for a single contact, so the search may stop at the first pair it
    // meets, which need not be the deepest.
    fcl::collide<double>(&tree_->model, ToFcl(placement), &other.tree_->model, ToFcl(otherPlacement),
                         fcl::CollisionRequestd(), result);
    if (!result.isCollision()) return {};
    const fcl::Contactd& contact = result.getContact(0);
    return TrianglePair{static_cast<int>(contact.b1), static_cast<int>(contact.b2)};
}

std::optional<ProximityModel::Separation> ProximityModel::GetSeparation(const Xform3f& placement,
                                                                        const ProximityModel& other,
                                                                        const Xform3f& otherPlacement,
                                                                        float relativeError, float absoluteError,
                                                                        std::optional<TrianglePair> start) const {
    if (IsEmpty() || other.IsEmpty()) return {};
    fcl::DistanceRequestd request;
    request.enable_nearest_points = true;
    request.rel_err = relativeError;
    request.abs_err = absoluteError;
    const fcl::Transform3d transform = ToFcl(placement), otherTransform = ToFcl(otherPlacement);
    fcl::DistanceResultd result;
    // The pair is a real candidate and not just a bound: if the search finds nothing nearer, it is
    // itself the answer.
    if (start) StartSearchAt(*start, tree_->model, transform, other.tree_->model, otherTransform, result);
    fcl::distance<double>(&tree_->model, transform, &other.tree_->model, otherTransform, request, result);
    // The triangle indices start out negative, and stay so when no pair was recorded.
    if (result.b1 < 0 || result.b2 < 0) return {};
    return Separation{static_cast<float>(result.min_distance),
                      {FromFcl(result.nearest_points[0]), FromFcl(result.nearest_points[1])},
                      {static_cast<int>(result.b1), static_cast<int>(result.b2)}};
}

}  // namespace Quorvel::Geometry
