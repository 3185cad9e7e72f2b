#include "Geometry/Native/ProximityModel.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>

#include <algorithm>
#include <vector>

namespace Quorvel::Geometry {

// The library is compiled for doubles. With oriented volumes, its queries neither copy nor change a model.
struct ProximityModel::Tree {
    fcl::BVHModel<fcl::OBBRSSd> model;
};

namespace {

fcl::Transform3d ToFcl(const Xform3f& placement) {
    fcl::Transform3d transform = fcl::Transform3d::Identity();
    transform.affine() = Eigen::Matrix<float, 3, 4>(placement.data()).cast<double>();
    return transform;
}

Vector3f FromFcl(const fcl::Vector3d& point) {
    return {point.x(), point.y(), point.z()};
}

}  // namespace

bool ProximityModel::Build(Span<const Vector3f> vertices, Span<const int> indices) {
    tree_.reset();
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
    fcl::collide<double>(&tree_->model, ToFcl(placement), &other.tree_->model, ToFcl(otherPlacement),
                         fcl::CollisionRequestd(), result);
    if (!result.isCollision()) return {};
    const fcl::Contactd& contact = result.getContact(0);
    return TrianglePair{static_cast<int>(contact.b1), static_cast<int>(contact.b2)};
}

std::optional<ProximityModel::Separation> ProximityModel::GetSeparation(const Xform3f& placement,
                                                                        const ProximityModel& other,
                                                                        const Xform3f& otherPlacement,
                                                                        float relativeError,
                                                                        float absoluteError) const {
    if (IsEmpty() || other.IsEmpty()) return {};
    fcl::DistanceRequestd request;
    request.enable_nearest_points = true;
    request.rel_err = relativeError;
    request.abs_err = absoluteError;
    fcl::DistanceResultd result;
    fcl::distance<double>(&tree_->model, ToFcl(placement), &other.tree_->model, ToFcl(otherPlacement), request, result);
    if (result.b1 < 0 || result.b2 < 0) return {};
    return Separation{static_cast<float>(result.min_distance),
                      {FromFcl(result.nearest_points[0]), FromFcl(result.nearest_points[1])},
                      {static_cast<int>(result.b1), static_cast<int>(result.b2)}};
}

}  // namespace Quorvel::Geometry
