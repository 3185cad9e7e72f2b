/*
 * Keeps a triangle mesh that may move and tells how a sphere meets it. Vertices go in first, then
 * triangles, whose indices are checked against them; a change to either makes the cached normals,
 * the box and the collision model stale. A query lets the model, built on first need, pick a face,
 * and then works out the closest point, its corner weights, the normal, the surface velocity and
 * the signed distance from the mesh's own vertices. The topology supplies the faces across an edge
 * and whether the mesh is closed, which decides how a point behind the surface counts.
 */
#include "Ruvo/solver/Mesh/PolygonMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/Log.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelQuorvel.h"
#include "Ruvo/solver/Mesh/WeldedVertices.h"

namespace Quorvel::Ruvo {
namespace {

// Projects the point onto the segment and clamps the share to its ends. From (0,0,0) to (2,0,0),
// the point (3,1,0) has the share 6/4, clamped to 1, so the squared distance is 2. A segment
// without length counts as its point `a`, which avoids a division by zero.
Real GetDistanceToSegmentSquared(const Vector3r& point, const Vector3r& a, const Vector3r& b) {
    const Vector3r side = b - a;
    const Real lengthSquared = side.lengthSquared();
    const Real along = lengthSquared > 0 ? std::clamp(Dot(point - a, side) / lengthSquared, Real(0), Real(1)) : 0;
    return DistanceSquared(point, a + side * along);
}

/// A negative index becomes one beyond any vertex.
template <class Index>
std::vector<unsigned> CopyIndices(int triangleCount, const Index* indices) {
    // The count is widened before it is multiplied, so three times a large `int` cannot overflow.
    return {indices, indices + 3 * static_cast<std::size_t>(std::max(triangleCount, 0))};
}

// The sign comes from the side of the contact's plane, so `contact` must have its point and normal
// before this is called. Only the normal's direction matters, not its length, and a point in the
// plane counts as in front.
Real GetSignedDistance(Real distanceSquared, const Vector3r& position, const CollisionTestResult& contact) {
    const Real distance = std::sqrt(distanceSquared);
    return Dot(position - contact.point, contact.normal) < 0 ? -distance : distance;
}

std::unique_ptr<PolygonMeshCollisionModel> CreateSphereTreeModel() {
    return std::make_unique<PolygonMeshCollisionModelQuorvel>();
}

}  // namespace

PolygonMesh::PolygonMesh() : PolygonMesh(CreateSphereTreeModel) {}

// `shared_from_this` needs a shared pointer that already owns the mesh. A second call only
// replaces the same owner, so a single release undoes several of them.
Ruvo_PolygonMesh* PolygonMesh::AcquireHandle() {
    self_ = shared_from_this();
    return this;
}

void PolygonMesh::ReleaseHandle() {
    // This may be the last owner, so it leaves the member before it lets go.
    const std::shared_ptr<PolygonMesh> self = std::move(self_);
}

template <class Vertex>
void PolygonMesh::AssignVertices(const Vertex* vertices, int count) {
    // Copied before anything changes, so the source may be the mesh's own vertices.
    std::vector<Vector3r> copy(vertices, vertices + std::max(count, 0));
    // With the same count, the previous positions stay, so that the next velocity update sees the
    // motion. With another count they start equal to the new ones, so that update finds no motion.
    // The three vertex arrays must keep one length, as they are indexed together without checks.
    if (copy.size() != vertices_.size()) {
        Clear();
        previousVertices_ = copy;
        vertexVelocities_.resize(copy.size());
    }
    vertices_ = std::move(copy);
    WeldMovedVertices();
    InvalidateCache();
    model_.Reset();
}

// Moving vertices can change which of them coincide, and with that the edges. Those are rebuilt
// only when the welding differs, which spares the work for a mesh that merely moves or deforms.
void PolygonMesh::WeldMovedVertices() {
    if (GetFaceCount() == 0) return;
    std::vector<unsigned> welded = GetWeldedVertices(vertices_, topology_.GetIndices());
    if (welded == topology_.GetWeldedVertices()) return;
    std::vector<unsigned> indices = topology_.GetIndices();
    topology_ = IndexedFaceMesh(std::move(indices), std::move(welded));
}

void PolygonMesh::SetVertices(const Vector3r* vertices, int count) {
    AssignVertices(vertices, count);
}

void PolygonMesh::SetVertices(const Ruvo_Vector3* vertices, int count) {
    AssignVertices(vertices, count);
}

void PolygonMesh::SetFaces(const int* cornerCounts, int faceCount, const int* indices) {
    // Checked before anything is stored, so a refused call leaves the mesh as it was.
    if (std::any_of(cornerCounts, cornerCounts + std::max(faceCount, 0), [](int corners) { return corners != 3; })) {
        QV_LOG_ERROR("Non-triangle mesh faces are not supported");
        throw std::runtime_error("Non-triangle mesh faces are not supported yet.");
    }
    SetTriangles(faceCount, indices, false);
}

void PolygonMesh::SetTriangles(int count, const int* indices, bool fixNormals) {
    SetTrianglesIndices(count, indices);
    CheckWinding(fixNormals);
}

void PolygonMesh::SetTriangles(int count, const unsigned* indices, bool fixNormals) {
    SetTrianglesIndices(count, indices);
    CheckWinding(fixNormals);
}

void PolygonMesh::SetTrianglesIndices(int count, const int* indices) {
    SetTopology(CopyIndices(count, indices));
}

void PolygonMesh::SetTrianglesIndices(int count, const unsigned* indices) {
    SetTopology(CopyIndices(count, indices));
}

void PolygonMesh::SetTopology(std::vector<unsigned> indices) {
    // `GetCorner` and the velocity lookup index without checks and rely on this one. It comes
    // before any member is touched, so a throw leaves the old triangles in place. An index given
    // as -1 arrives as 4294967295 and is refused here too.
    if (std::ranges::any_of(indices, [&](unsigned index) { return index >= vertices_.size(); })) {
        QV_LOG_ERROR("Mesh face vertex index larger than vertex count");
        throw std::runtime_error("Face vertex index larger than vertex count.");
    }
    std::vector<unsigned> welded = GetWeldedVertices(vertices_, indices);
    topology_ = IndexedFaceMesh(std::move(indices), std::move(welded));
    InvalidateCache();
    model_.Reset();
}

void PolygonMesh::CheckWinding(bool fixNormals) {
    const std::vector<int> inverted = fixNormals ? topology_.GetFacesWithInvertedNormals() : std::vector<int>();
    if (!inverted.empty()) {
        QV_LOG_INFO("Trying to fix mesh normals...");
        std::vector<unsigned> indices = topology_.GetIndices();
        // Swapping two corners reverses the face. With (0,1,2) and (0,1,3), both run from 0 to 1,
        // so the second is listed as inverted and becomes (1,0,3), which runs along the shared
        // edge the other way.
        for (const std::size_t face : inverted) std::swap(indices[3 * face], indices[3 * face + 1]);
        SetTopology(std::move(indices));
    }
    // Looked at again after the flips, since not every surface can be made to agree. The triangles
    // stay set either way.
    if (!topology_.AreNormalsOneSided()) {
        QV_LOG_WARNING(
            "Mesh is broken (face normals are not one-sided), this will lead to unpredictable collision results.");
    }
}

void PolygonMesh::SetVertexVelocities(std::vector<Vector3r> velocities) {
    // Keeps one velocity for each vertex, as `GetContactPointVelocity` reads them by vertex index.
    velocities.resize(vertices_.size());
    vertexVelocities_ = std::move(velocities);
}

// A vertex that went from x = 1 to x = 1.5 in a `dt` of 0.5 gets the velocity 1. The positions are
// remembered even when `dt` is 0, so motion up to such a call is not counted in the next.
// Velocities set by hand are overwritten.
void PolygonMesh::UpdateVertexVelocities(Real dt) {
    const Real rate = InverseOrZero(dt);
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        vertexVelocities_[i] = (vertices_[i] - previousVertices_[i]) * rate;
    }
    previousVertices_ = vertices_;
}

void PolygonMesh::Clear() {
    // The triangles go first, so that none of them names a vertex that is gone. This also makes
    // the caches and the model stale.
    SetTopology({});
    vertices_.clear();
    previousVertices_.clear();
    vertexVelocities_.clear();
}

int PolygonMesh::CopyVertices(Ruvo_Vector3* vertices, int maxCount) const {
    const int count = std::clamp(maxCount, 0, GetVertexCount());
    std::copy_n(vertices_.begin(), count, vertices);
    return count;
}

int PolygonMesh::CopyTriangles(int* indices, int maxCount) const {
    // The limit is in triangles but the result in indices: with 4 faces and a limit of 2, 6 are
    // written. The buffer needs room for three times `maxCount`.
    const int count = 3 * std::clamp(maxCount, 0, GetFaceCount());
    std::copy_n(topology_.GetIndices().begin(), count, indices);
    return count;
}

void PolygonMesh::UpdateFaceNormals() {
    if (areFaceNormalsValid_) return;
    faceNormals_.resize(GetFaceCount());
    // The cache must still be marked stale here: once it is valid, `GetFaceNormal` returns the
    // stored entry instead of computing it.
    for (int face = 0; face < GetFaceCount(); ++face) faceNormals_[face] = GetFaceNormal(face);
    // Bounds the walk over faces without area in `GetFaceAcross`.
    facesWithoutNormalCount_ = int(std::ranges::count(faceNormals_, Vector3r()));
    areFaceNormalsValid_ = true;
}

void PolygonMesh::UpdateBoundingBox(Real tolerance) {
    // The tolerance takes effect only when the box is stale; a call with another one leaves a
    // valid box as it is.
    if (isBoundingBoxValid_) return;
    if (!vertices_.empty()) boundingBox_ = Geometry::GetBoundsOfPoints(vertices_);
    boundingBox_.enlarge(tolerance);
    isBoundingBoxValid_ = true;
}

Vector3r PolygonMesh::GetFaceNormal(int face) const {
    if (areFaceNormalsValid_) return faceNormals_[face];
    const Vector3r &a = GetCorner(face, 0), &b = GetCorner(face, 1), &c = GetCorner(face, 2);
    const Vector3r u = b - a, v = c - a;
    const Vector3r area = Cross(u, v);
    // A face that thin has only rounding for a normal: any one, and another at another size or place.
    const Real farthest = std::max({GetFarthestCoordinate(a), GetFarthestCoordinate(b), GetFarthestCoordinate(c)});
    // The cross product's length is compared with the error that the corners' rounding can put
    // into it, which grows with the sides. For sides (1,0,0) and (1,h,0) with a small h, the
    // length is h and the sides add up to about 2, so h must exceed twice the rounding.
    return area.length() > GetRoundingAt(farthest) * (u.length() + v.length()) ? NormalizedOrZero(area) : Vector3r();
}

Geometry::Box3f PolygonMesh::GetFaceBoundingBox(int face, Real tolerance) const {
    Geometry::Box3f box;
    for (int corner = 0; corner < 3; ++corner) box += GetCorner(face, corner);
    box.enlarge(tolerance);
    return box;
}

const PolygonMeshCollisionModel* PolygonMesh::GetModel() const {
    // Returned before a model is created, so the queries must be ready for null.
    if (GetFaceCount() == 0) return nullptr;
    bool succeeded = true;
    const PolygonMeshCollisionModel& model = model_.GetValue([&](std::unique_ptr<PolygonMeshCollisionModel>& slot) {
        slot = createModel_();
        succeeded = slot->Build(vertices_, topology_.GetIndices());
    });
    return succeeded ? &model : nullptr;
}

CollisionTestResult PolygonMesh::CollisionTest(const Vector3r& position, const Vector3r& /*previousPosition*/,
                                               Real radius) const {
    if (BuildBVH()) return CollisionTest(position, radius);
    QV_LOG_WARNING("Mesh collision test called before setting mesh faces");
    return {};
}

CollisionTestResult PolygonMesh::CollisionTest(const Vector3r& position, Real radius) const {
    const PolygonMeshCollisionModel* model = GetModel();
    if (!model) return {};
    const auto nearest = model->Distance(position, radius);
    const int face = nearest.faceIndex;
    // An index outside the mesh is taken as no face found, and gives the failed result.
    if (face < 0 || face >= GetFaceCount()) return {};

    CollisionTestResult result;
    Vector3r weights;
    const Real distanceSquared = DistancePointTriangle(position, face, result.point, weights);
    result.normal = GetContactNormal(position, result.point, face, weights);
    result.velocity = GetContactPointVelocity(face, weights);
    // Reads the point and the normal of `result`, so it has to follow both.
    result.distance = GetSignedDistance(distanceSquared, position, result);
    // Inside a closed mesh the distance is negative, so a point 5 deep collides at any radius from
    // 0 up. An open mesh has only a surface: 5 behind it, a radius of 0.1 does not reach.
    result.isColliding = radius >= (topology_.isClosed() ? result.distance : std::abs(result.distance));
    return result;
}

CollisionTestResult PolygonMesh::ContinuousCollisionTest(const Vector3r& position, const Vector3r& previousPosition,
                                                         Real radius) const {
    const PolygonMeshCollisionModel* model = GetModel();
    if (!model) return {};
    const auto met = model->Intersect(previousPosition, position, radius);
    if (!met.isHit && !met.isBehindFace) return {};

    CollisionTestResult result;
    Vector3r weights;
    const Real distanceSquared = DistancePointTriangle(position, met.faceIndex, result.point, weights);
    // The face's own normal, not the mean at an edge as in the static test; only a face without
    // one takes it from its neighbours.
    result.normal = GetFaceNormal(met.faceIndex);
    if (result.normal == Vector3r()) result.normal = GetContactNormalWithoutArea(position, result.point, met.faceIndex);

    // An open mesh has no inside, so it faces whichever side the point came from.
    if (!topology_.isClosed() && Dot(previousPosition - position, result.normal) < 0) result.normal = -result.normal;
    result.velocity = GetContactPointVelocity(met.faceIndex, weights);
    result.distance = GetSignedDistance(distanceSquared, position, result);
    // Signed for open meshes too, unlike in the static test. A point that went from z = -1 to z =
    // 0.5 through a face at z = 0 has its normal turned down, so its distance is -0.5 and it
    // collides even at radius 0.
    result.isColliding = radius >= result.distance;
    return result;
}

Real PolygonMesh::DistancePointTriangle(const Vector3r& point, int face, Vector3r& closestPoint,
                                        Vector3r& weights) const {
    // In double: in float, a thin face's parameters lose their digits, and its closest point slides along it.
    const Geometry::Vector3d a(GetCorner(face, 0)), b(GetCorner(face, 1)), c(GetCorner(face, 2));
    Geometry::Vector2d st;
    double distanceSquared = GetDistanceToTriangleSquared(Geometry::Vector3d(point), a, b, c, &st);
    if (std::isnan(st.x())) {
        // Its corners lie in a line, though in float they may not: the closest point lies on one of its sides.
        distanceSquared = std::numeric_limits<double>::infinity();
        const Geometry::Vector3d corners[] = {a, b, c};
        // Each side is tried as a segment, and the share along it becomes the weights of its two
        // ends. A quarter of the way from `b` to `c`, the weights are (0, 0.75, 0.25), of which
        // `st` holds the last two.
        for (int side = 0; side < 3; ++side) {
            const Geometry::Vector3d &from = corners[side], &to = corners[(side + 1) % 3];
            const Geometry::Vector3d along = to - from;
            const double share =
                along.lengthSquared() > 0
                    ? std::clamp(Dot(Geometry::Vector3d(point) - from, along) / along.lengthSquared(), 0.0, 1.0)
                    : 0;
            const double sideDistanceSquared = DistanceSquared(Geometry::Vector3d(point), from + along * share);
            // Written as a negation so that a distance that is not a number is skipped as well.
            if (!(sideDistanceSquared < distanceSquared)) continue;
            distanceSquared = sideDistanceSquared;
            Geometry::Vector3d cornerWeights;
            cornerWeights[side] = 1 - share;
            cornerWeights[(side + 1) % 3] = share;
            st = {cornerWeights[1], cornerWeights[2]};
        }
        // No side gave a usable distance: the first corner stands in, and the squared distance
        // stays infinite.
        if (std::isnan(st.x())) st = {0, 0};
    }
    weights = Vector3r(1 - st.x() - st.y(), st.x(), st.y());
    // Built from the same parameters as the weights, so that the point and the velocity blended by
    // those weights belong to one place.
    closestPoint = Vector3r(a + (b - a) * st.x() + (c - a) * st.y());
    return Real(distanceSquared);
}

Vector3r PolygonMesh::GetContactNormal(const Vector3r& point, const Vector3r& closestPoint, int face,
                                       const Vector3r& weights) const {
    const Vector3r faceNormal = GetFaceNormal(face);
    if (faceNormal == Vector3r()) return GetContactNormalWithoutArea(point, closestPoint, face);
    // Weights of (0.5, 0, 0.5) stop at corner 1, and the side opposite it is (1 + 1) % 3 = 2, from
    // corner 2 to corner 0. At a corner two weights are 0, and the first of them picks the side.
    int corner = 0;
    while (corner < 3 && weights[corner] != 0) ++corner;
    if (corner == 3) return faceNormal;

    // The point lies on the edge opposite the first corner without weight.
    const unsigned neighbour = GetFaceAcross(face, (corner + 1) % 3, closestPoint);
    if (neighbour != IndexedFaceMesh::NoFace) return (faceNormal + GetFaceNormal(neighbour)) * 0.5f;
    return GetBorderNormal(point, closestPoint, face, faceNormal);
}

Vector3r PolygonMesh::GetContactNormalWithoutArea(const Vector3r& point, const Vector3r& closestPoint, int face) const {
    // The closest point lies on two of the face's sides, the nearest ones to it; the faces beyond them meet there.
    std::array<Real, 3> distances;
    for (int side = 0; side < 3; ++side)
        distances[side] =
            GetDistanceToSegmentSquared(closestPoint, GetCorner(face, side), GetCorner(face, (side + 1) % 3));
    // With corners at 0, 2 and 1 on a line and the closest point at 0.5, the sides are 0, 0.5 and
    // 0 away, so the second is left out. On a tie the first side is.
    const int farthestSide = int(std::ranges::max_element(distances) - distances.begin());
    Vector3r sum;
    int count = 0;
    for (int side = 0; side < 3; ++side) {
        if (side == farthestSide) continue;
        const unsigned across = GetFaceAcross(face, side, closestPoint);
        if (across == IndexedFaceMesh::NoFace) continue;
        sum += GetFaceNormal(across);
        ++count;
    }
    if (count == 2) return sum * 0.5f;
    // Reached when at least one of the two sides is a border. `sum` then holds the other side's
    // face normal, or zero if there is none, and serves only where the point is too near to give a
    // direction.
    return GetBorderNormal(point, closestPoint, face, sum);
}

unsigned PolygonMesh::GetFaceAcross(int face, int side, const Vector3r& closestPoint) const {
    // A row of faces without area may be as long as a polygon's side has corners. A search that passes over more of
    // them than the mesh has goes round faces without area that close on themselves, and ends as at a border.
    const int maxPassed = areFaceNormalsValid_ ? facesWithoutNormalCount_ : GetFaceCount();
    // One look more than there are faces to pass: with two faces without area in a row, the third
    // look still reaches the face beyond them. Without valid cached normals their number is
    // unknown, so the face count bounds the search.
    for (int passed = 0; passed <= maxPassed; ++passed) {
        const IndexedFaceMesh::Edge& edge = topology_.GetEdge(face, side);
        // A collapsed face may lie along an edge that does not list it, and then gets the first
        // face of that edge.
        const unsigned across = edge.GetOtherFace(face);
        if (across == IndexedFaceMesh::NoFace || GetFaceNormal(int(across)) != Vector3r()) return across;

        // A face without area is passed over, through its other side nearest the point.
        Real nearest = std::numeric_limits<Real>::infinity();
        for (int next = 0; next < 3; ++next) {
            // Edges are told apart by address, as they all live in the topology's one array. This
            // keeps the walk from going back through the side by which it came in.
            if (&topology_.GetEdge(int(across), next) == &edge) continue;
            const Real distance = GetDistanceToSegmentSquared(closestPoint, GetCorner(int(across), next),
                                                              GetCorner(int(across), (next + 1) % 3));
            if (distance < nearest) {
                nearest = distance;
                side = next;
            }
        }
        face = int(across);
    }
    return IndexedFaceMesh::NoFace;
}

Vector3r PolygonMesh::GetBorderNormal(const Vector3r& point, const Vector3r& closestPoint, int face,
                                      const Vector3r& faceNormal) const {
    // Nearer than rounding, the point has no direction from the border.
    Real farthest = GetFarthestCoordinate(point);
    // Rounding grows with the size of the coordinates, so the largest among the point and the
    // corners sets the limit.
    for (int corner = 0; corner < 3; ++corner)
        farthest = std::max(farthest, GetFarthestCoordinate(GetCorner(face, corner)));
    const Real distance = Distance(point, closestPoint);
    // A point (3,4,0) away from the border gets the normal (0.6, 0.8, 0). Such a normal points to
    // the point itself, so the signed distance comes out positive beside a border. The limit also
    // keeps a distance of 0 from becoming a divisor.
    return distance <= GetRoundingAt(farthest) ? faceNormal : (point - closestPoint) / distance;
}

// Blends the corners' velocities by weight: halfway between a corner moving at (2,0,0) and one at
// rest, the surface moves at (1,0,0). It reads the vertices as written, not welded, so copies at a
// seam may each have a velocity of their own.
Vector3r PolygonMesh::GetContactPointVelocity(int face, const Vector3r& weights) const {
    const auto weighted = [&](int corner) {
        return weights[corner] * vertexVelocities_[topology_.GetVertex(face, corner)];
    };
    return weighted(0) + weighted(1) + weighted(2);
}

}  // namespace Quorvel::Ruvo
