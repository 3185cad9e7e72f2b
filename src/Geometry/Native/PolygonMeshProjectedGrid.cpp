/*
 * Flattens the mesh along one axis and answers queries by following the line along that axis
 * through a point. Initialize projects each face and lists it in the grid cells its box touches; a
 * query picks the one cell of its point and lets Intersects narrow the faces there, first by box
 * and outline, then by triangles. Outlines and bins are stored, but corners and face normals are
 * read from the mesh at query time, so the mesh must have its face normals up to date.
 */
#include "Geometry/Native/PolygonMeshProjectedGrid.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <optional>

#include "Geometry/Native/Polygon.h"
#include "Geometry/Native/PolygonMesh.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Geometry {
namespace {

constexpr int DefaultResolution = 10;
constexpr float InflateAmount = 1e-4f;
/// A triangle whose area in the projection is below this share of the product of its edges' lengths lies along the
/// axis: a share, so that the same triangle at another size is met alike.
constexpr double ParallelShare = 1e-5;
constexpr double BarycentricTolerance = 1e-5;

/// Hits nearer to each other than this share of the mesh's height are the same place.
constexpr float RelativeHeightTolerance = 1e-4f;
constexpr int UsualCrossingCount = 16;

struct Crossing {
    float height;
    bool facesUp;
};

/// Where on the axis the line along it through `point` meets a triangle.
std::optional<float> IntersectTriangle(const Vector3d& point, int axis, const Vector3d& a, const Vector3d& b,
                                       const Vector3d& c) {
    // A cross product's component on the axis is an area in the projection.
    const Vector3d edge1 = b - a, edge2 = c - a, offset = point - a;
    const double area = Cross(edge1, edge2)[axis];
    // Written as a negation so that a NaN area is refused too.
    if (!(area != 0 && std::abs(area) >= ParallelShare * edge1.length() * edge2.length())) return std::nullopt;
    // With axis 2, a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 2) and point (0.25, 0.5, 9), area is
    // 1, u is 0.25 and v is 0.5, which gives height 1. The point's own 9 plays no part.
    const double u = Cross(offset, edge2)[axis] / area, v = Cross(edge1, offset)[axis] / area;
    if (u < -BarycentricTolerance || v < -BarycentricTolerance) return std::nullopt;
    // u is tested by itself as well because v may be slightly negative: u = 1.000015 with v =
    // -0.000008 would pass on the sum alone.
    if (std::max(u, u + v) > 1 + BarycentricTolerance) return std::nullopt;
    return float(a[axis] + u * edge1[axis] + v * edge2[axis]);
}

}  // namespace

void PolygonMeshProjectedGrid::Initialize(const PolygonMesh& mesh, int axis, int resolution) {
    QV_REQUIRE_ARGUMENT(0 <= axis && axis < 3);
    *this = {};
    mesh_ = &mesh;
    axis_ = axis;
    resolution_ = resolution > 0 ? resolution : DefaultResolution;
    if (mesh.GetVertexCount() == 0 || mesh.GetFaceCount() == 0) return;

    const Box3f bounds = mesh.GetBoundingBox();
    heightTolerance_ = bounds.dim(axis) * RelativeHeightTolerance;
    gridMin_ = Project(bounds.pmin());
    cellSize_ = (Project(bounds.pmax()) - gridMin_) / float(resolution_);
    // Leaving here keeps bins_ empty, which FindBin takes as no result, so no query divides by a
    // zero cell size.
    if (!(cellSize_.x() > 0 && cellSize_.y() > 0 && cellSize_.IsFinite())) return;

    const int faceCount = int(mesh.GetFaceCount());
    polygons_.resize(faceCount);
    ParallelForEach(0, faceCount, [&](int face) { polygons_[face] = ProjectFace(face); });
    bins_.resize(std::size_t(resolution_) * resolution_);
    // One face at a time, since faces share bins; this also gives the bins their ascending order.
    for (int face = 0; face < faceCount; ++face) AddToBins(face);
}

Vector2f PolygonMeshProjectedGrid::Project(const Vector3f& point) const {
    // Axis 0 keeps (y, z), axis 1 keeps (x, z) and axis 2 keeps (x, y).
    return {point[axis_ == 0 ? 1 : 0], point[axis_ == 2 ? 1 : 2]};
}

PolygonMeshProjectedGrid::Polygon PolygonMeshProjectedGrid::ProjectFace(int face) const {
    Polygon polygon;
    polygon.points.resize(mesh_->GetFaceVertexCount(face));
    for (unsigned k = 0; k < polygon.points.size(); ++k) {
        polygon.points[k] = Project(mesh_->GetFaceVertex(face, k));
        polygon.bounds += polygon.points[k];
    }
    const Vector2f center = polygon.bounds.center();
    for (Vector2f& point : polygon.points) point += (point - center).normalized() * InflateAmount;
    polygon.bounds.enlarge(InflateAmount);
    return polygon;
}

void PolygonMeshProjectedGrid::AddToBins(int face) {
    const Box2f& bounds = polygons_[face].bounds;
    if (bounds.isEmpty()) return;
    // The same arithmetic as for a query, so that a point within the bounds always finds the face in its bin.
    const auto cellOf = [&](const Vector2f& point) {
        return Vector2i::Generate([&](int k) {
            // Clamping takes in inflated outlines that reach past the grid: of 10 columns, -0.01
            // lands in 0 and 10 lands in 9.
            return int(std::clamp((point[k] - gridMin_[k]) / cellSize_[k], 0.0f, float(resolution_ - 1)));
        });
    };
    const Vector2i first = cellOf(bounds.pmin()), last = cellOf(bounds.pmax());
    for (int row = first.y(); row <= last.y(); ++row)
        for (int column = first.x(); column <= last.x(); ++column)
            bins_[column + std::size_t(row) * resolution_].push_back(face);
}

const PolygonMeshProjectedGrid::Bin* PolygonMeshProjectedGrid::FindBin(const Vector3f& point) const {
    if (bins_.empty() || !point.IsFinite()) return nullptr;
    const Vector2f offset = Project(point) - gridMin_;
    const float column = offset.x() / cellSize_.x(), row = offset.y() / cellSize_.y();
    // Truncation lets the first row and column reach one cell further out.
    if (column <= -1 || row <= -1 || column >= resolution_ || row >= resolution_) return nullptr;
    // A column of -0.4 becomes 0, the cell where AddToBins put outlines that reach past the near
    // edge.
    return &bins_[int(column) + std::size_t(int(row)) * resolution_];
}

bool PolygonMeshProjectedGrid::Intersects(int face, const Vector3f& point, Vector3f& hit, int& triangleIndex) const {
    const Polygon& polygon = polygons_[face];
    const Vector2f projected = Project(point);
    if (!polygon.bounds.contains(projected) || !IsPointInsidePolygon(polygon.points, projected)) return false;

    const auto corner = [&](int k) { return Vector3d(mesh_->GetFaceVertex(face, k)); };
    // A fan around corner 0: a quad gives the triangles 0, 1, 2 and 0, 2, 3, and the first one met
    // wins. These are the true corners, so a point only in the inflated rim can pass the outline
    // test and still miss.
    for (int ordinal = 0; ordinal + 2 < int(polygon.points.size()); ++ordinal) {
        const std::optional<float> height =
            IntersectTriangle(Vector3d(point), axis_, corner(0), corner(ordinal + 1), corner(ordinal + 2));
        if (!height) continue;
        hit = point;
        hit[axis_] = *height;
        triangleIndex = ordinal;
        return true;
    }
    return false;
}

bool PolygonMeshProjectedGrid::IsInside(const Vector3f& point) const {
    const Bin* bin = FindBin(point);
    if (!bin) return false;
    boost::container::small_vector<Crossing, UsualCrossingCount> crossings;
    int above = 0, below = 0, triangle;
    Vector3f hit;
    for (const int face : *bin) {
        if (!Intersects(face, point, hit, triangle)) continue;
        const Crossing crossing{hit[axis_], mesh_->GetFaceNormal(face)[axis_] > 0};
        // Through an edge or a vertex the line meets several faces, yet crosses the surface once.
        const auto isSame = [&](const Crossing& other) {
            return other.facesUp == crossing.facesUp && std::abs(other.height - crossing.height) <= heightTolerance_;
        };
        // Hits at one height that face opposite ways stay separate, so a line touching an edge
        // between an upward and a downward face counts two and the parity holds.
        if (std::ranges::any_of(crossings, isSame)) continue;
        crossings.push_back(crossing);
        // A hit at the point's own height counts as below.
        ++(crossing.height > point[axis_] ? above : below);
    }
    // A closed surface gives odd counts on both sides for a point inside. One odd side is enough,
    // so 1 above and 2 below is inside, while 2 and 2, or 3 and 0, is not.
    return above > 0 && below > 0 && (above % 2 == 1 || below % 2 == 1);
}

int PolygonMeshProjectedGrid::GetClosestPolygonIndex(const Vector3f& point, float& distance, Vector3f& hit,
                                                     int& triangleIndex) const {
    const Bin* bin = FindBin(point);
    distance = bin ? std::numeric_limits<float>::max() : std::numeric_limits<float>::quiet_NaN();
    hit = Vector3f::Zero();
    triangleIndex = -1;
    if (!bin) return -1;

    int closestFace = -1, triangle;
    Vector3f candidate;
    for (const int face : *bin) {
        if (!Intersects(face, point, candidate, triangle)) continue;
        const float gap = std::abs(point[axis_] - candidate[axis_]);
        if (gap >= distance) continue;
        distance = gap;
        hit = candidate;
        triangleIndex = triangle;
        closestFace = face;
    }
    return closestFace;
}

bool PolygonMeshProjectedGrid::IsInsideDistanceAndNormal(const Vector3f& point, float& distance,
                                                         Vector3f& normal) const {
    float closestDistance;
    Vector3f hit;
    int triangle;
    const int face = GetClosestPolygonIndex(point, closestDistance, hit, triangle);
    if (face == -1) return false;
    distance = closestDistance;
    normal = mesh_->GetFaceNormal(face);
    // Point and hit differ only along the axis: one unit below an upward-facing hit the product is
    // negative, thus behind. On the face it is zero, which also gives true.
    return Dot(point - hit, normal) <= 0;
}

}  // namespace Quorvel::Geometry
