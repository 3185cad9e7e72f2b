#include "Plumara/Private/Operators/Collision/SignedDistanceField.h"

#include <embree3/rtcore.h>

#include <algorithm>

#include "Geometry/Native/TriangleDistance.h"

namespace Quorvel::Plumara {

using Geometry::Vector3d;

namespace {

std::array<Vector3d, 3> GetCorners(const CollisionScene& scene, int triangle) {
    const Geometry::Vector3i& indices = scene.GetTriangles()[triangle];
    const Span<const Vector3f> vertices = scene.GetVertices();
    return {Vector3d(vertices[indices[0]]), Vector3d(vertices[indices[1]]), Vector3d(vertices[indices[2]])};
}

}  // namespace

/// The state of one point query.
struct SignedDistanceField::Closest {
    /// Embree's callback for each triangle within the query's radius; true when it has shrunk that.
    static bool Consider(RTCPointQueryFunctionArguments* arguments) {
        auto& self = *static_cast<Closest*>(arguments->userPtr);
        if (!self.Consider(static_cast<int>(arguments->primID))) return false;
        arguments->query->radius = self.GetRadius();
        return true;
    }

    /// Keeps the triangle when it is the closest so far. Ties go to the lowest triangle, whatever order the tree
    /// offers them in, so that the result does not depend on where the search starts.
    bool Consider(int triangle) {
        // Most triangles that the tree offers are plainly farther than the closest so far. A triangle lies within a
        // disc of its plane, and the distance to that is cheaper to find.
        if (IsBeyondDisc(field.bounds_[triangle])) return false;

        const auto& [a, b, c] = field.corners_[triangle];
        Geometry::Vector2d st;
        const double candidate = Geometry::GetDistanceToTriangleSquared(point, a, b, c, &st);
        if (!(candidate < distanceSquared || (candidate == distanceSquared && triangle < this->triangle))) return false;
        distanceSquared = candidate;
        this->triangle = triangle;
        weights = {1 - st.x() - st.y(), st.x(), st.y()};
        return true;
    }

    /// Whether the disc is farther than the closest triangle so far. With h the point's height over the disc's plane,
    /// q its distance across from the centre and r the radius, the disc's distance squared is h^2 + (q - r)^2 when
    /// q > r; that is more than d^2 when q - r > sqrt(d^2 - h^2), which is squared out twice to need no root.
    bool IsBeyondDisc(const Bound& disc) const {
        const Vector3d offset = point - disc.centre;
        const double height = Dot(offset, disc.normal), reachSquared = offset.lengthSquared();
        const double radiusSquared = disc.radius * disc.radius;
        const double roundingAllowance = 1e-12 * (reachSquared + radiusSquared);
        const double room = distanceSquared * (1 + 1e-9) + roundingAllowance - height * height;
        if (room < 0) return true;
        const double excess = reachSquared - height * height - radiusSquared - room;
        return excess > 0 && excess * excess > 4 * radiusSquared * room;
    }

    /// A little beyond the closest distance so far, so that no tie is culled by rounding.
    float GetRadius() const {
        constexpr double RoundingAllowance = 1.00001;
        return static_cast<float>(std::sqrt(distanceSquared) * RoundingAllowance);
    }

    const SignedDistanceField& field;
    Vector3d point;
    double distanceSquared = INFINITY;
    int triangle = -1;
    Vector3d weights = {};
};

SignedDistanceField::SignedDistanceField(Span<const PolygonMeshWithTransform> meshes)
    : scene_(meshes), vertexNormals_(scene_.GetVertices().size()) {
    for (int triangle = 0; triangle < scene_.GetTriangles().size(); ++triangle) {
        const std::array<Vector3d, 3>& corners = corners_.emplace_back(GetCorners(scene_, triangle));
        const Vector3d area = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        const Vector3d& normal = faceNormals_.emplace_back(area.length() > 0 ? area.normalized() : Vector3d());
        Bound& bound = bounds_.emplace_back(Bound{(corners[0] + corners[1] + corners[2]) / 3.0, normal, 0});
        for (const Vector3d& corner : corners) bound.radius = std::max(bound.radius, Distance(corner, bound.centre));
        for (int corner = 0; corner < 3; ++corner) {
            const Vector3d u = corners[(corner + 1) % 3] - corners[corner],
                           v = corners[(corner + 2) % 3] - corners[corner];
            vertexNormals_[scene_.GetTriangles()[triangle][corner]] += std::atan2(area.length(), Dot(u, v)) * normal;
        }
    }
    ComputeEdgeNormals();
}

void SignedDistanceField::ComputeEdgeNormals() {
    struct Side {
        std::pair<int, int> edge;
        int triangle, corner;
    };
    std::vector<Side> sides;
    for (int triangle = 0; triangle < scene_.GetTriangles().size(); ++triangle) {
        const Geometry::Vector3i& indices = scene_.GetTriangles()[triangle];
        for (int corner = 0; corner < 3; ++corner)
            sides.push_back({std::minmax(indices[(corner + 1) % 3], indices[(corner + 2) % 3]), triangle, corner});
    }
    std::ranges::stable_sort(sides, {}, &Side::edge);

    edgeNormals_.resize(faceNormals_.size());
    for (size_t first = 0, end = 0; first < sides.size(); first = end) {
        Vector3d sum;
        for (; end < sides.size() && sides[end].edge == sides[first].edge; ++end)
            sum += faceNormals_[sides[end].triangle];
        for (size_t i = first; i < end; ++i) edgeNormals_[sides[i].triangle][sides[i].corner] = sum;
    }
}

Vector3d SignedDistanceField::GetPseudonormal(int triangle, const Vector3d& weights) const {
    constexpr double Tolerance = 1e-12;
    for (int corner = 0; corner < 3; ++corner)
        if (weights[corner] > 1 - Tolerance) return vertexNormals_[scene_.GetTriangles()[triangle][corner]];
    for (int corner = 0; corner < 3; ++corner)
        if (weights[corner] < Tolerance) return edgeNormals_[triangle][corner];
    return faceNormals_[triangle];
}

auto SignedDistanceField::GetSample(const Vector3f& point, int nearbyTriangle) const -> std::optional<Sample> {
    if (!point.IsFinite()) return std::nullopt;
    Closest closest{*this, Vector3d(point)};
    // A search that starts with a small radius passes over most of the tree.
    if (nearbyTriangle >= 0 && nearbyTriangle < std::ssize(scene_.GetTriangles())) closest.Consider(nearbyTriangle);
    RTCPointQuery query{point.x(), point.y(), point.z(), 0, closest.GetRadius()};
    RTCPointQueryContext context;
    rtcInitPointQueryContext(&context);
    rtcPointQuery(scene_.GetScene(), &query, &context, Closest::Consider, &closest);
    if (closest.triangle < 0) return std::nullopt;

    const auto& [a, b, c] = corners_[closest.triangle];
    const Vector3d offset = closest.point - (a * closest.weights[0] + b * closest.weights[1] + c * closest.weights[2]);
    const Vector3d pseudonormal = GetPseudonormal(closest.triangle, closest.weights);
    const double side = Dot(offset, pseudonormal) < 0 ? -1 : 1;

    // On the surface, the offset is only rounding.
    const bool isOnSurface = offset.length() <= 1e-9 * Distance(a, b);
    const Vector3d normal = isOnSurface ? pseudonormal : side * offset;
    return Sample{static_cast<float>(side * offset.length()), closest.triangle, Vector3f(normal.normalized())};
}

}  // namespace Quorvel::Plumara
