#include "Plumara/Private/Operators/Collision/SignedDistanceField.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>

#include "Geometry/Native/TriangleDistance.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {

using Geometry::Vector3d;

namespace {

std::array<Vector3d, 3> GetCorners(const CollisionScene& scene, int triangle) {
    const Geometry::Vector3i& indices = scene.GetTriangles()[triangle];
    const Span<const Vector3f> vertices = scene.GetVertices();
    return {Vector3d(vertices[indices[0]]), Vector3d(vertices[indices[1]]), Vector3d(vertices[indices[2]])};
}

/// How many float steps of its corners' coordinates a triangle may be thick and still be flat.
constexpr float FlatSteps = 8;

/// The largest area, as the length of the cross product of two sides, that rounding of its corners alone can give a
/// triangle that has none. A triangle that thin has only rounding for a normal: that would turn the pseudonormals of
/// its corners and sides at random, and otherwise at another scale, so it counts as having none.
double GetRoundingArea(const std::array<Vector3d, 3>& corners) {
    float farthest = 0;
    for (const Vector3d& corner : corners) farthest = std::max(farthest, GetFarthestCoordinate(Vector3f(corner)));
    return double(GetRoundingAt(farthest, FlatSteps)) *
           (Distance(corners[1], corners[0]) + Distance(corners[2], corners[0]));
}

/// Whether a pseudonormal, a sum of face normals of which rounding of their corners may turn each by as much as its
/// part of `rounding`, is no longer than that. So cancel the faces of a fin of no thickness, such as two upright
/// slivers back to back where two faces cut off the dip of a bumpy edge between them: what is left of their sum is
/// rounding, whose way would give a point beside the fin a side, another one at each size. The fin has no inside, and
/// such a pseudonormal counts as none, which leaves the point outside, as one in the plane across it is.
bool IsRoundingAlone(const Vector3d& pseudonormal, double rounding) {
    return pseudonormal.length() <= rounding;
}

/// How far off the surface rounding of a point and of the closest triangle's `corners` alone may set the point: nearer
/// than that, the point is on the surface.
double GetSurfaceRounding(const Vector3d& point, const std::array<Vector3d, 3>& corners) {
    float farthest = GetFarthestCoordinate(Vector3f(point));
    for (const Vector3d& corner : corners) farthest = std::max(farthest, GetFarthestCoordinate(Vector3f(corner)));
    return GetRoundingAt(farthest, FlatSteps);
}

/// Whether a point off the surface lies in the plane through its closest point across `pseudonormal`, within the
/// `rounding` of its coordinates and the closest triangle's corners. So lies a point beside an open border in the plane
/// of the face there, such as one hanging under an upright sliver along a sheet's edge: it is behind no face, and only
/// rounding would give it a side, another one at each size. It counts as outside, as a point exactly in the plane does.
bool IsInPlaneOfPseudonormal(const Vector3d& offset, const Vector3d& pseudonormal, double rounding) {
    // Nearer the surface than rounding, the point is on it, and which side is of no account.
    return offset.length() > rounding && std::abs(Dot(offset, pseudonormal)) <= rounding * pseudonormal.length();
}

/// For each vertex, the lowest vertex of its mesh at exactly the same place. An exporter writes a point again where
/// faces part at a seam of texture coordinates, or once per face around a pole: the surface is whole there, and the
/// faces on both sides of the seam or all around the pole give the point and its edges their pseudonormals. Taken
/// apart, a pseudonormal would hold only the faces that use its copy of the point, and would tell the side of a point
/// off the seam or the pole wrongly, or by rounding. Copies stand exactly where the point is at any scale and under any
/// matrix, so welding them does not depend on either.
std::vector<int> GetWeldedVertices(const CollisionScene& scene) {
    const Span<const Vector3f> vertices = scene.GetVertices();
    std::vector<int> meshes(vertices.size(), -1);
    for (int mesh = 0, triangle = 0; triangle < std::ssize(scene.GetTriangles()); ++triangle) {
        while (scene.GetTriangleRange(mesh).second <= triangle) ++mesh;
        for (int corner = 0; corner < 3; ++corner) meshes[scene.GetTriangles()[triangle][corner]] = mesh;
    }
    // The mesh and the bits of the coordinates, so that copies sort together; -0 is at the same place as 0. A mesh is
    // welded again each time its points move, and a million points must not sort slowly.
    struct Key {
        std::uint64_t meshAndX, yAndZ;
        int vertex;
    };
    const auto bits = [](float coordinate) {
        return std::uint64_t(std::bit_cast<std::uint32_t>(coordinate == 0 ? 0.0f : coordinate));
    };
    std::vector<int> welded(vertices.size());
    std::iota(welded.begin(), welded.end(), 0);
    std::vector<Key> keys;
    keys.reserve(vertices.size());
    for (int vertex = 0; vertex < std::ssize(vertices); ++vertex) {
        const Vector3f& point = vertices[vertex];
        // A point that is not finite compares equal to nothing, and one that no face uses is of no account.
        if (meshes[vertex] < 0 || !point.IsFinite()) continue;
        keys.push_back(
            {std::uint64_t(meshes[vertex]) << 32 | bits(point.x()), bits(point.y()) << 32 | bits(point.z()), vertex});
    }
    std::ranges::sort(keys, [](const Key& left, const Key& right) {
        return std::tie(left.meshAndX, left.yAndZ, left.vertex) < std::tie(right.meshAndX, right.yAndZ, right.vertex);
    });
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i].meshAndX == keys[i - 1].meshAndX && keys[i].yAndZ == keys[i - 1].yAndZ)
            welded[keys[i].vertex] = welded[keys[i - 1].vertex];
    return welded;
}

/// Splits the triangles at the median of their centres along the longest side of the centres' box, until each part
/// has at most `sizes[level]` triangles, and splits those in turn by the next size. Each level's parts end at `ends`.
void SplitIntoClusters(Span<const Vector3d> centres, Span<int> triangles, Span<const int> sizes, int level,
                       std::vector<std::vector<int>>& ends, int offset) {
    const int size = sizes[level];
    if (triangles.size() <= size) {
        ends[level].push_back(offset + static_cast<int>(triangles.size()));
        if (level + 1 < sizes.size()) SplitIntoClusters(centres, triangles, sizes, level + 1, ends, offset);
        return;
    }
    Vector3d low = Vector3d::Filled(INFINITY), high = Vector3d::Filled(-INFINITY);
    for (const int triangle : triangles)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], centres[triangle][axis]);
            high[axis] = std::max(high[axis], centres[triangle][axis]);
        }
    const Vector3d extent = high - low;
    const int axis = extent[0] >= extent[1] && extent[0] >= extent[2] ? 0 : (extent[1] >= extent[2] ? 1 : 2);
    // Whole parts on the left, so that only the last one of all may be short.
    const int half = static_cast<int>((triangles.size() / size + 1) / 2 * size);
    std::nth_element(triangles.begin(), triangles.begin() + half, triangles.end(), [&](int left, int right) {
        return centres[left][axis] < centres[right][axis] ||
               (centres[left][axis] == centres[right][axis] && left < right);
    });
    SplitIntoClusters(centres, triangles.first(half), sizes, level, ends, offset);
    SplitIntoClusters(centres, triangles.subspan(half), sizes, level, ends, offset + half);
}

}  // namespace

/// The state of one point query.
struct SignedDistanceField::Closest {
    /// Keeps the triangle when it is the closest so far. Ties go to the lowest triangle, whatever order the tree
    /// offers them in, so that the result does not depend on where the search starts. A point on the surface, as near
    /// a triangle as rounding of its coordinates and the triangle's corners alone may set it, takes the lowest such
    /// triangle instead: where faces overlap, as a sliver folded over its neighbour, which of them is the nearest is
    /// rounding's, and so would be the way out, another one at each size.
    bool Consider(int triangle) {
        // Most triangles tried are plainly farther than the closest so far. A triangle lies within a disc of its plane,
        // and the distance to that is cheaper to find.
        return !IsBeyondDisc(field.bounds_[triangle]) && ConsiderExactly(triangle);
    }

    bool ConsiderExactly(int triangle) {
        Geometry::Vector2d st;
        const double candidate = Geometry::GetDistanceToTriangleSquared(point, field.distanceTerms_[triangle], &st);
        // No triangle's rounding is above the reach of the search for the surface, which rules out at once all but the
        // points on the surface.
        if (candidate <= surfaceRoundingSquared && triangle < onSurface.triangle)
            ConsiderOnSurface(triangle, candidate, st);
        if (!(candidate < distanceSquared || (candidate == distanceSquared && triangle < this->triangle))) return false;
        distanceSquared = candidate;
        this->triangle = triangle;
        weights = {1 - st.x() - st.y(), st.x(), st.y()};
        return true;
    }

    /// Keeps the triangle as the one the point is on when it is as near as rounding of the point and its corners alone
    /// may set it. Rare, and so kept out of the search's loop.
    [[gnu::noinline]] void ConsiderOnSurface(int triangle, double distanceSquared, const Geometry::Vector2d& st) {
        const double rounding = GetRoundingAt(std::max(pointFarthest, field.cornerFarthest_[triangle]), FlatSteps);
        if (distanceSquared <= rounding * rounding) onSurface = {triangle, {1 - st.x() - st.y(), st.x(), st.y()}};
    }

    /// The closest distance squared so far, but, while the triangles that the point is on are searched for, no nearer
    /// than the rounding of any triangle's corners, within which every triangle must be tried.
    double GetReachSquared() const { return std::max(distanceSquared, surfaceRoundingSquared); }

    /// The square of the largest rounding of the point and any triangle's corners: no nearer to the surface than this,
    /// the point is on no triangle.
    double GetLargestSurfaceRoundingSquared() const {
        const double rounding = GetRoundingAt(std::max(pointFarthest, field.farthestCorner_), FlatSteps);
        return rounding * rounding;
    }

    /// Whether the disc is farther than the closest triangle so far. With h the point's height over the disc's plane,
    /// q its distance across from the centre and r the radius, the disc's distance squared is h^2 + (q - r)^2 when
    /// q > r; that is more than d^2 when q - r > sqrt(d^2 - h^2), which is squared out twice to need no root.
    bool IsBeyondDisc(const Bound& disc) const {
        const Vector3d offset = point - disc.centre;
        const double height = Dot(offset, disc.normal), reachSquared = offset.lengthSquared();
        const double radiusSquared = disc.radius * disc.radius;
        const double roundingAllowance = 1e-12 * (reachSquared + radiusSquared);
        const double room = GetReachSquared() * (1 + 1e-9) + roundingAllowance - height * height;
        if (room < 0) return true;
        const double excess = reachSquared - height * height - radiusSquared - room;
        return excess > 0 && excess * excess > 4 * radiusSquared * room;
    }

    /// Embree's callback for each group of clusters whose box is within the query's radius; true when it has shrunk
    /// that.
    static bool ConsiderGroup(RTCPointQueryFunctionArguments* arguments) {
        auto& self = *static_cast<Closest*>(arguments->userPtr);
        const Cluster& group = self.field.groups_[arguments->primID];
        if (self.IsBeyondCylinder(group)) return false;
        bool isCloser = false;
        for (const Cluster& cluster : Span(self.field.clusters_).subspan(group.first, group.end - group.first)) {
            if (self.IsBeyondCylinder(cluster)) continue;
            // As `Consider` does, with the bounds in the order of the cluster.
            for (int i = cluster.first; i < cluster.end; ++i)
                isCloser |= !self.IsBeyondDisc(self.field.clusteredBounds_[i]) &&
                            self.ConsiderExactly(self.field.clusteredTriangles_[i]);
        }
        if (isCloser) arguments->query->radius = self.GetRadius();
        return isCloser;
    }

    /// Whether the cylinder is farther than the closest triangle so far, with as much room for rounding as the disc.
    [[gnu::always_inline]] bool IsBeyondCylinder(const Cluster& cylinder) const {
        const Vector3d offset = cylinder.centre - point;
        const double height = std::abs(Dot(offset, cylinder.normal)), reachSquared = offset.lengthSquared();
        const double above = std::max(height - cylinder.halfHeight, 0.0);
        const double across = std::max(std::sqrt(std::max(reachSquared - height * height, 0.0)) - cylinder.radius, 0.0);
        const double roundingAllowance =
            1e-12 * (reachSquared + cylinder.radius * cylinder.radius + cylinder.halfHeight * cylinder.halfHeight);
        return above * above + across * across > GetReachSquared() * (1 + 1e-9) + roundingAllowance;
    }

    /// A little beyond the closest distance so far, so that no tie is culled by rounding.
    float GetRadius() const {
        constexpr double RoundingAllowance = 1.00001;
        return static_cast<float>(std::sqrt(GetReachSquared()) * RoundingAllowance);
    }

    Closest(const SignedDistanceField& field, const Vector3d& point)
        : field(field), point(point), pointFarthest(GetFarthestCoordinate(Vector3f(point))) {}

    const SignedDistanceField& field;
    Vector3d point;
    float pointFarthest;
    /// While the triangles that the point is on are searched for, `GetLargestSurfaceRoundingSquared`; else 0, and only
    /// a triangle that the point lies exactly on is taken for one.
    double surfaceRoundingSquared = 0;
    double distanceSquared = INFINITY;
    int triangle = -1;
    Vector3d weights = {};
    /// The lowest triangle that the point is on, if any.
    struct {
        int triangle = std::numeric_limits<int>::max();
        Vector3d weights;
    } onSurface;
};

SignedDistanceField::SignedDistanceField(Span<const PolygonMeshWithTransform> meshes)
    : scene_(meshes, CollisionScene::RayTree::Build),
      weldedVertices_(GetWeldedVertices(scene_)),
      vertexNormals_(scene_.GetVertices().size()) {
    std::vector<double> vertexRounding(vertexNormals_.size());
    for (int triangle = 0; triangle < scene_.GetTriangles().size(); ++triangle) {
        const std::array<Vector3d, 3>& corners = corners_.emplace_back(GetCorners(scene_, triangle));
        float& cornerFarthest = cornerFarthest_.emplace_back(0);
        for (const Vector3d& corner : corners)
            cornerFarthest = std::max(cornerFarthest, GetFarthestCoordinate(Vector3f(corner)));
        farthestCorner_ = std::max(farthestCorner_, cornerFarthest);
        distanceTerms_.emplace_back(corners[0], corners[1], corners[2]);
        const Vector3d area = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        const double roundingArea = GetRoundingArea(corners);
        const bool hasNormal = area.length() > roundingArea;
        const Vector3d& normal = faceNormals_.emplace_back(hasNormal ? area.normalized() : Vector3d());
        // Rounding of the corners turns a normal by about a float step over the triangle's height; the eight steps that
        // tell a flat triangle would cancel the sides of a real, if narrow, notch where a thin triangle lines it.
        normalRounding_.push_back(hasNormal ? roundingArea / FlatSteps / area.length() : 0);
        Bound& bound = bounds_.emplace_back(Bound{(corners[0] + corners[1] + corners[2]) / 3.0, normal, 0});
        for (const Vector3d& corner : corners) bound.radius = std::max(bound.radius, Distance(corner, bound.centre));
        for (int corner = 0; corner < 3; ++corner) {
            const Vector3d u = corners[(corner + 1) % 3] - corners[corner],
                           v = corners[(corner + 2) % 3] - corners[corner];
            const double angle = std::atan2(area.length(), Dot(u, v));
            const int vertex = weldedVertices_[scene_.GetTriangles()[triangle][corner]];
            vertexNormals_[vertex] += angle * normal;
            vertexRounding[vertex] += angle * normalRounding_.back();
        }
    }
    for (std::size_t vertex = 0; vertex < vertexNormals_.size(); ++vertex) {
        const int welded = weldedVertices_[vertex];
        if (welded != static_cast<int>(vertex))
            vertexNormals_[vertex] = vertexNormals_[welded];
        else if (IsRoundingAlone(vertexNormals_[vertex], vertexRounding[vertex]))
            vertexNormals_[vertex] = {};
    }
    ComputeEdgeNormals();
    BuildClusters();
}

void SignedDistanceField::BuildClusters() {
    constexpr int Sizes[] = {GroupSize, ClusterSize};
    std::vector<Vector3d> centres;
    for (const Bound& bound : bounds_) centres.push_back(bound.centre);
    clusteredTriangles_.resize(centres.size());
    std::iota(clusteredTriangles_.begin(), clusteredTriangles_.end(), 0);
    std::vector<std::vector<int>> ends(2);
    if (!centres.empty()) SplitIntoClusters(centres, clusteredTriangles_, Sizes, 0, ends, 0);

    for (int first = 0; const int end : ends[1]) {
        clusters_.push_back(GetCylinder(Span<const int>(clusteredTriangles_).subspan(first, end - first)));
        clusters_.back().first = std::exchange(first, end);
        clusters_.back().end = end;
    }
    for (const int triangle : clusteredTriangles_) clusteredBounds_.push_back(bounds_[triangle]);
    for (int first = 0, firstCluster = 0; const int end : ends[0]) {
        groups_.push_back(GetCylinder(Span<const int>(clusteredTriangles_).subspan(first, end - first)));
        groups_.back().first = firstCluster;
        while (firstCluster < std::ssize(clusters_) && clusters_[firstCluster].end <= end) ++firstCluster;
        groups_.back().end = firstCluster;
        first = end;
    }

    // The new scene keeps a reference to its device.
    const std::shared_ptr<RTCDeviceTy> device(rtcNewDevice(nullptr), rtcReleaseDevice);
    QV_REQUIRE(device, "Embree cannot run on this processor");
    clusterScene_.reset(rtcNewScene(device.get()), rtcReleaseScene);
    if (!groups_.empty()) {
        const std::shared_ptr<RTCGeometryTy> geometry(rtcNewGeometry(device.get(), RTC_GEOMETRY_TYPE_USER),
                                                      rtcReleaseGeometry);
        rtcSetGeometryUserPrimitiveCount(geometry.get(), static_cast<unsigned>(groups_.size()));
        rtcSetGeometryUserData(geometry.get(), this);
        rtcSetGeometryBoundsFunction(
            geometry.get(),
            [](const RTCBoundsFunctionArguments* arguments) {
                const auto& field = *static_cast<const SignedDistanceField*>(arguments->geometryUserPtr);
                const Cluster& group = field.groups_[arguments->primID];
                Vector3f low = Vector3f::Filled(INFINITY), high = Vector3f::Filled(-INFINITY);
                for (int i = field.clusters_[group.first].first; i < field.clusters_[group.end - 1].end; ++i)
                    for (int corner = 0; corner < 3; ++corner) {
                        const Vector3f& vertex =
                            field.scene_
                                .GetVertices()[field.scene_.GetTriangles()[field.clusteredTriangles_[i]][corner]];
                        for (int axis = 0; axis < 3; ++axis) {
                            low[axis] = std::min(low[axis], vertex[axis]);
                            high[axis] = std::max(high[axis], vertex[axis]);
                        }
                    }
                *arguments->bounds_o = {low.x(), low.y(), low.z(), 0, high.x(), high.y(), high.z(), 0};
            },
            this);
        rtcCommitGeometry(geometry.get());
        rtcAttachGeometry(clusterScene_.get(), geometry.get());
    }
    rtcCommitScene(clusterScene_.get());
}

auto SignedDistanceField::GetCylinder(Span<const int> triangles) const -> Cluster {
    Vector3d centre, normal;
    for (const int triangle : triangles) {
        for (const Vector3d& corner : corners_[triangle]) centre += corner;
        normal += Cross(corners_[triangle][1] - corners_[triangle][0], corners_[triangle][2] - corners_[triangle][0]);
    }
    centre /= 3.0 * static_cast<double>(triangles.size());
    normal = normal.length() > 0 ? normal.normalized() : Vector3d(0, 0, 1);
    const auto forEachCorner = [&](auto visit) {
        for (const int triangle : triangles)
            for (const Vector3d& corner : corners_[triangle]) visit(corner - centre);
    };
    // A curved patch lies more to one side of its centre than to the other: centre the cylinder on its corners.
    double lowest = INFINITY, highest = -INFINITY;
    forEachCorner([&](const Vector3d& offset) {
        lowest = std::min(lowest, Dot(offset, normal));
        highest = std::max(highest, Dot(offset, normal));
    });
    centre += normal * ((lowest + highest) / 2);

    Cluster cylinder{centre, normal, 0, 0, 0, 0};
    forEachCorner([&](const Vector3d& offset) {
        const double height = std::abs(Dot(offset, normal));
        cylinder.halfHeight = std::max(cylinder.halfHeight, height);
        cylinder.radius = std::max(cylinder.radius, std::sqrt(std::max(offset.lengthSquared() - height * height, 0.0)));
    });
    // Rounding in the sums above must not leave a corner outside.
    const double allowance = 1e-12 * (cylinder.radius + cylinder.halfHeight);
    cylinder.halfHeight = cylinder.halfHeight * (1 + 1e-9) + allowance;
    cylinder.radius = cylinder.radius * (1 + 1e-9) + allowance;
    return cylinder;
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
            sides.push_back(
                {std::minmax(weldedVertices_[indices[(corner + 1) % 3]], weldedVertices_[indices[(corner + 2) % 3]]),
                 triangle, corner});
    }
    std::ranges::stable_sort(sides, {}, &Side::edge);

    edgeNormals_.resize(faceNormals_.size());
    for (size_t first = 0, end = 0; first < sides.size(); first = end) {
        Vector3d sum;
        double rounding = 0;
        for (; end < sides.size() && sides[end].edge == sides[first].edge; ++end) {
            sum += faceNormals_[sides[end].triangle];
            rounding += normalRounding_[sides[end].triangle];
        }
        if (IsRoundingAlone(sum, rounding)) sum = {};
        for (size_t i = first; i < end; ++i) edgeNormals_[sides[i].triangle][sides[i].corner] = sum;
    }
}

Vector3d SignedDistanceField::GetPseudonormal(int triangle, const Vector3d& weights) const {
    constexpr double Tolerance = 1e-12;
    if (faceNormals_[triangle] == Vector3d()) return GetFlatPseudonormal(triangle, weights, Tolerance);
    for (int corner = 0; corner < 3; ++corner)
        if (weights[corner] > 1 - Tolerance) return vertexNormals_[scene_.GetTriangles()[triangle][corner]];
    for (int corner = 0; corner < 3; ++corner)
        if (weights[corner] < Tolerance) return edgeNormals_[triangle][corner];
    return faceNormals_[triangle];
}

Vector3d SignedDistanceField::GetFlatPseudonormal(int triangle, const Vector3d& weights, double tolerance) const {
    // A triangle without area is a segment, its longest side, and which of its points is the closest is rounding. Its
    // ends are corners of their own; anywhere else the point lies on all of its sides at once.
    const std::array<Vector3d, 3>& corners = corners_[triangle];
    int middle = 0;
    for (int corner = 1; corner < 3; ++corner)
        if (Distance(corners[(corner + 1) % 3], corners[(corner + 2) % 3]) >
            Distance(corners[(middle + 1) % 3], corners[(middle + 2) % 3]))
            middle = corner;
    // Two corners at one place, as at a pole written once per face, are one end, and share their weights.
    const Geometry::Vector3i& indices = scene_.GetTriangles()[triangle];
    for (int corner = 0; corner < 3; ++corner) {
        if (corner == middle) continue;
        double weight = 0;
        for (int other = 0; other < 3; ++other)
            if (weldedVertices_[indices[other]] == weldedVertices_[indices[corner]]) weight += weights[other];
        if (weight > 1 - tolerance) return vertexNormals_[indices[corner]];
    }
    const std::array<Vector3d, 3>& sides = edgeNormals_[triangle];
    return sides[0] + sides[1] + sides[2];
}

auto SignedDistanceField::GetSample(const Vector3f& point, int nearbyTriangle) const -> std::optional<Sample> {
    if (!point.IsFinite()) return std::nullopt;
    Closest closest{*this, Vector3d(point)};
    // A search that starts with a small radius passes over most of the tree.
    if (nearbyTriangle >= 0 && nearbyTriangle < std::ssize(scene_.GetTriangles())) closest.Consider(nearbyTriangle);
    RTCPointQuery query{point.x(), point.y(), point.z(), 0, closest.GetRadius()};
    RTCPointQueryContext context;
    rtcInitPointQueryContext(&context);
    rtcPointQuery(clusterScene_.get(), &query, &context, Closest::ConsiderGroup, &closest);
    // Only a point as near the surface as rounding may lie on a triangle other than the closest one, and it searches
    // again, for every triangle within that rounding.
    if (const double reach = closest.GetLargestSurfaceRoundingSquared(); closest.distanceSquared <= reach) {
        closest.surfaceRoundingSquared = reach;
        RTCPointQuery again{point.x(), point.y(), point.z(), 0, closest.GetRadius()};
        rtcInitPointQueryContext(&context);
        rtcPointQuery(clusterScene_.get(), &again, &context, Closest::ConsiderGroup, &closest);
    }
    return GetSample(closest);
}

auto SignedDistanceField::GetSampleByTryingEveryTriangle(const Vector3f& point) const -> std::optional<Sample> {
    if (!point.IsFinite()) return std::nullopt;
    Closest closest{*this, Vector3d(point)};
    closest.surfaceRoundingSquared = closest.GetLargestSurfaceRoundingSquared();
    for (int triangle = 0; triangle < std::ssize(corners_); ++triangle) closest.ConsiderExactly(triangle);
    return GetSample(closest);
}

auto SignedDistanceField::GetSample(Closest closest) const -> std::optional<Sample> {
    if (closest.triangle < 0) return std::nullopt;
    if (closest.onSurface.triangle < std::ssize(corners_))
        std::tie(closest.triangle, closest.weights) = std::pair(closest.onSurface.triangle, closest.onSurface.weights);

    const auto& [a, b, c] = corners_[closest.triangle];
    const Vector3d offset = closest.point - (a * closest.weights[0] + b * closest.weights[1] + c * closest.weights[2]);
    const Vector3d pseudonormal = GetPseudonormal(closest.triangle, closest.weights);
    const double rounding = GetSurfaceRounding(closest.point, corners_[closest.triangle]);
    const double side =
        Dot(offset, pseudonormal) < 0 && !IsInPlaneOfPseudonormal(offset, pseudonormal, rounding) ? -1 : 1;

    // On the surface, the offset is only rounding, and so is its way: a point that comes back to the surface after
    // leaving it, as a strand folded back onto its root, is set off it by the rounding of the coordinates that it was
    // reached by, and so takes the surface's normal as a point exactly on it does, at any scale.
    // A pseudonormal of rounding alone gives no way, and such a point keeps the way of its offset.
    const double offsetLength = offset.length();
    const bool isOnSurface =
        offsetLength <= 1e-9 * Distance(a, b) || (offsetLength <= rounding && pseudonormal != Vector3d());
    const Vector3d normal = isOnSurface ? pseudonormal : side * offset;
    return Sample{static_cast<float>(side * offset.length()), closest.triangle, Vector3f(normal.normalized())};
}

}  // namespace Quorvel::Plumara
