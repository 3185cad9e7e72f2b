/*
 * Gives a dynamics script access to the hair in strand, object or world space, and keeps the
 * solver meshes in step with the scene's. World space exists only here: reads fetch object-space
 * points and apply objectToWorld_, and writes go back through worldToObject_, which SetTransform
 * derives from it. Points to be written are checked for finiteness before they reach the hair.
 * Most single-strand queries go through Hair(), which requires a hair to be set, while the bulk
 * world-space calls return early without one.
 */
#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "NativeTools/Assert.h"
#include "NativeTools/Format.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Python/Dynamics/IDistributionMeshSource.h"

namespace Quorvel::Plumara {

namespace {

/// Below this a first segment points straight along Z.
constexpr float AlongZ = 1e-7f;

/// The shortest rotation (x, y, z, w) from +Z to a direction of some length.
Vector4f RotationFromZ(const Vector3f& direction) {
    // The direction must have a length above zero, since it is the divisor here;
    // GetStrandOrientationQuaternion checks that before it calls.
    const float length = direction.length();
    const float cosine = direction.z() / length;
    // Straight against +Z both the axis and z + length shrink to zero, leaving nothing to
    // normalise, so a half turn about Y is chosen out of the many that would do.
    if (std::abs(1 + cosine) < AlongZ) return {0, 1, 0, 0};
    if (std::abs(cosine - 1) < AlongZ) return {0, 0, 0, 1};
    // The axis is Z cross direction and w is length + z, which gives the half angle without
    // trigonometry. For (2, 0, 0) this is (0, 2, 0, 2), normalised to about (0, 0.71, 0, 0.71): a
    // quarter turn about Y, taking +Z to +X.
    const Vector4f rotation(-direction.y(), direction.x(), 0.f, direction.z() + length);
    return rotation / rotation.length();
}

bool IsFinite(const Vector3f& point) {
    return std::isfinite(point.x()) && std::isfinite(point.y()) && std::isfinite(point.z());
}

std::string DescribePoint(int strand, int point, const Vector3f& value) {
    return Format("strand {}, point {} is ({}, {}, {})", strand, point, value.x(), value.y(), value.z());
}

/// A point that is not finite would reach the archive and the renderer as it is: the script that gave it fails there.
void CheckFinite(Span<const Vector3f> points, int strand, int firstPoint) {
    for (int i = 0; i < points.size(); ++i)
        if (!IsFinite(points[i]))
            throw std::invalid_argument(DescribePoint(strand, firstPoint + i, points[i]) +
                                        ", where a finite one is wanted");
}

}  // namespace

std::string RuvoHairSimulator::DescribePointThatIsNotFinite() const {
    const IHair* hair = GetHair();
    if (!hair) return {};
    const Span<const Vector3f> vertices = hair->ReadVertices();
    const int count = static_cast<int>(vertices.size());
    // The first in index order, so the same on any number of threads.
    const int vertex = ParallelReduce(
        0, count, count,
        [&](int first, int last) {
            // Each range stops at its own first bad vertex. A range without one returns count,
            // which is larger than any index and so loses every min.
            for (int i = first; i < last; ++i)
                if (!IsFinite(vertices[i])) return i;
            return count;
        },
        [](int a, int b) { return std::min(a, b); });
    if (vertex == count) return {};
    // Finds the last strand that starts at or before the vertex, which steps over strands without
    // points. With first indices 0, 4, 4, 9 and vertex 5, it stops at strand 2, point 1.
    int strand = 0;
    while (strand + 1 < hair->GetStrandCount() && hair->GetStrandFirstVertexIndex(strand + 1) <= vertex) ++strand;
    return DescribePoint(strand, vertex - hair->GetStrandFirstVertexIndex(strand), vertices[vertex]) +
           " after the script";
}

IHair& RuvoHairSimulator::Hair() const {
    QV_REQUIRE(GetHair() != nullptr);
    return *GetHair();
}

int RuvoHairSimulator::GetStrandCount() const {
    return Hair().GetStrandCount();
}

int RuvoHairSimulator::GetStrandPointCount(int strand) const {
    return Hair().GetStrandPointCount(strand);
}

int RuvoHairSimulator::GetFirstVertexIndex(int strand) const {
    return Hair().GetStrandFirstVertexIndex(strand);
}

int RuvoHairSimulator::GetVertexCount() const {
    return GetHair() ? GetHair()->GetVertexCount() : 0;
}

bool RuvoHairSimulator::IsUsingPerStrandRotationAngles() const {
    return Hair().HasStrandRotations();
}

float RuvoHairSimulator::GetPerStrandRotationAngle(int strand) const {
    // The hair writes through the pointer in the result; 0 stands for an angle it could not give.
    float angle = 0;
    IHair::RotationsResult result{&angle, IHair::PerStrand};
    return Hair().GetPropertyValues(IHair::RotationsProperty, strand, 1, &result) ? angle : 0.f;
}

Xform3f RuvoHairSimulator::GetStrandToObjectTransform(int strand) const {
    Xform3f transform = Xform3f::Identity();
    if (!Hair().GetStrandToObjectTransforms(strand, 1, &transform)) return Xform3f::Identity();
    return transform;
}

Vector3f RuvoHairSimulator::GetStrandLatticeOffset(int strand) const {
    // The column is not normalised, so any scale in the two transforms shows in its length.
    return (objectToWorld_ * GetStrandToObjectTransform(strand)).column(0);
}

Vector4f RuvoHairSimulator::GetStrandOrientationQuaternion(int strand) const {
    const IHair* hair = GetHair();
    QV_REQUIRE(hair != nullptr);
    if (hair->GetStrandPointCount(strand) >= 2) {
        Vector3f points[2];
        if (hair->GetStrandPoints(strand, 0, 2, points, IHair::Object)) {
            // The difference is transformed as a vector, so the object's translation plays no
            // part.
            const Vector3f segment = TransformVector(objectToWorld_, points[1] - points[0]);
            // A first segment of no length has no direction; the strand's frame gives one.
            if (segment.lengthSquared() > 0) return RotationFromZ(segment);
        }
    }
    // Reached with fewer than two points, a failed read or a first segment of no length. The axes
    // are normalised because a scaled frame is not a pure rotation.
    const Xform3f frame = objectToWorld_ * GetStrandToObjectTransform(strand);
    const auto axis = [&](int i) { return frame.column(i).normalized(); };
    return RotationToQuaternion(axis(0), axis(1), axis(2));
}

bool RuvoHairSimulator::HasStrandGroups() const {
    return Hair().HasStrandGroups();
}

// 0 is also the answer when the group cannot be read; HasStrandGroups tells whether there are
// groups at all.
int RuvoHairSimulator::GetStrandGroup(int strand) const {
    int group = 0;
    return Hair().GetStrandGroups(strand, 1, &group) ? group : 0;
}

bool RuvoHairSimulator::KeepsSurfaceDependency() const {
    return Hair().HasSurfaceDependency();
}

MeshSurfacePosition RuvoHairSimulator::GetSurfaceDependency(unsigned strand) const {
    MeshSurfacePosition position;
    if (!Hair().GetSurfaceDependencies(static_cast<int>(strand), 1, &position)) {
        // Whatever the failed call left in the position is discarded, and a face index of -1 marks
        // that there is none.
        position = MeshSurfacePosition();
        position.faceIndex = -1;
    }
    return position;
}

Vector3f RuvoHairSimulator::GetStrandPoint(int strand, int point, CoordinateSpace space) const {
    Vector3f value;
    // The hair is not asked for world space, so such points are read in object space and
    // transformed below. The cast for the others relies on Strand and Object having the same
    // numbers in both enums.
    const IHair::CoordinateSpace read = space == World ? IHair::Object : static_cast<IHair::CoordinateSpace>(space);
    if (!Hair().GetStrandPoints(strand, point, 1, &value, read)) return {};
    return space == World ? objectToWorld_ * value : value;
}

void RuvoHairSimulator::SetStrandPoint(int strand, int point, const Vector3f& value, CoordinateSpace space) {
    // Checked first, so a rejected point changes neither the hair nor its geometry cache.
    CheckFinite(Span<const Vector3f>(&value, 1), strand, point);
    IHair& hair = Hair();
    hair.InvalidateGeometryCache();
    if (space == World) {
        const Vector3f objectPoint = worldToObject_ * value;
        hair.SetStrandPoints(strand, point, 1, &objectPoint, IHair::Object);
    } else {
        hair.SetStrandPoints(strand, point, 1, &value, static_cast<IHair::CoordinateSpace>(space));
    }
}

void RuvoHairSimulator::SetTransform(const Xform3f& objectToWorld, bool) {
    objectToWorld_ = objectToWorld;
    // The two matrices must change together: reads use one and writes the other, and a stale
    // inverse would put written points in the wrong place.
    worldToObject_ = Inverse(objectToWorld, true);
}

void RuvoHairSimulator::SetSubstepCount(int count) {
    // A count of zero or less becomes 1, and the selection goes back to the first substep. Only
    // the wrappers that exist at this moment are told.
    substepCount_ = count > 0 ? count : 1;
    selectedSubstep_ = 0;
    for (PolygonMeshWrapper& wrapper : meshWrappers_) wrapper.SetSubstepCount(substepCount_);
}

void RuvoHairSimulator::SelectSubstep(int index) {
    // With 4 substeps, index 9 selects 3 and index -2 selects 0.
    selectedSubstep_ = index < 0 ? 0 : std::min(index, substepCount_ - 1);
    for (PolygonMeshWrapper& wrapper : meshWrappers_) wrapper.SelectSubstep(selectedSubstep_);
}

void RuvoHairSimulator::ResetMeshes() {
    meshWrappers_.clear();
    // Clearing first makes every wrapper a new one, with no state from earlier meshes. Slot 0 is
    // the distribution mesh and slot 1 + i is collision mesh i; UpdateMeshes relies on the same
    // layout.
    meshWrappers_.resize(collisionMeshes.size() + 1);
    meshWrappers_[0].Reset(distributionMesh);
    for (size_t i = 0; i < collisionMeshes.size(); ++i) meshWrappers_[1 + i].Reset(collisionMeshes[i]);
}

bool RuvoHairSimulator::UpdateMeshes() {
    // Only the number of meshes is compared. On a mismatch nothing is moved, and ResetMeshes has
    // to run first; that also holds after Clear, which leaves no wrappers at all.
    if (meshWrappers_.size() != collisionMeshes.size() + 1) return false;
    meshWrappers_[0].Update(distributionMesh);
    for (size_t i = 0; i < collisionMeshes.size(); ++i) meshWrappers_[1 + i].Update(collisionMeshes[i]);
    return true;
}

void RuvoHairSimulator::Clear() {
    meshWrappers_.clear();
    SetTransform(Xform3f::Identity(), true);
    substepCount_ = 0;
    selectedSubstep_ = 0;
    SetHair(nullptr);
}

void RuvoHairSimulator::ValidateStrandTransforms() const {
    // A dynamic_cast of a null pointer yields null, so this one test covers both no hair and a
    // hair without a distribution mesh.
    const auto* source = dynamic_cast<const IDistributionMeshSource*>(GetHair());
    if (!source) return;
    // The shared pointer keeps the mesh alive while the hair works with the raw one.
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = source->GetDistributionMeshSA();
    GetHair()->ValidateStrandToObjectTransforms(mesh.get());
}

std::vector<Vector3f> RuvoHairSimulator::GetStrandPointsInWorldCoordinates(unsigned strand) {
    const int count = GetStrandPointCount(static_cast<int>(strand));
    // Must come before the vector is sized, since a negative count would turn into a huge size.
    if (count < 0) throw std::length_error("The hair has no strand " + std::to_string(strand));
    ValidateStrandTransforms();
    std::vector<Vector3f> points(count);
    if (!Hair().GetStrandPoints(static_cast<int>(strand), 0, count, points.data(), IHair::Object)) return {};
    for (Vector3f& point : points) point = objectToWorld_ * point;
    return points;
}

std::vector<Vector3f> RuvoHairSimulator::GetStrandsPointsInWorldCoordinates(Span<const int> strands, int first,
                                                                            int end) {
    first = std::max(first, 0);
    const IHair* hair = GetHair();
    if (!hair || first >= end || strands.empty()) return {};
    ValidateStrandTransforms();
    std::vector<Vector3f> points;
    for (const int strand : strands) {
        // Each strand is clipped by itself. For first 2 and end 10, a strand of 5 points gives
        // points 2, 3 and 4, and one of 2 points gives none. The result holds no strand
        // boundaries, so a caller has to work them out from the point counts.
        const int last = std::min(end, hair->GetStrandPointCount(strand));
        if (first >= last) continue;
        const size_t start = points.size();
        points.resize(start + (last - first));
        if (!hair->GetStrandPoints(strand, first, last - first, points.data() + start, IHair::Object)) {
            // Takes back the room made for this strand, so that a failed read leaves no filler
            // points among the real ones.
            points.resize(start);
        }
    }
    for (Vector3f& point : points) point = objectToWorld_ * point;
    return points;
}

void RuvoHairSimulator::SetStrandPointsInWorldCoordinates(unsigned strand, int first, int end,
                                                          Span<const Vector3f> points) {
    first = std::max(first, 0);
    IHair* hair = GetHair();
    if (!hair || first >= end) return;
    const int index = static_cast<int>(strand);
    if (hair->HasSurfaceDependency()) {
        MeshSurfacePosition position;
        if (hair->GetSurfaceDependencies(index, 1, &position) && position.barycentricCoordinate[2] < -0.5f) {
            hair->InvalidateGeometryCache();
        }
    }
    // Points in the strand's frame are inverse(strand to object) times world to object.
    Xform3f toHair = worldToObject_;
    const IHair::CoordinateSpace space = hair->GetCoordinateSpace();
    // The rightmost factor acts first: world to object, then object to strand. Writing in the
    // hair's own space needs the strand's frame for this case only.
    if (space == IHair::Strand) toHair = Inverse(GetStrandToObjectTransform(index), true) * worldToObject_;
    // The smallest of three limits wins: 4 points given, first 1, end 10 and a strand of 3 points
    // make min(4, 9, 2) = 2. A first beyond the strand's end gives a negative count, and nothing
    // is written.
    const int count =
        std::min({static_cast<int>(points.size()), end - first, hair->GetStrandPointCount(index) - first});
    if (count <= 0) return;
    // Only the points that will be written are checked; surplus ones may hold anything.
    CheckFinite(points.first(count), index, first);
    std::vector<Vector3f> converted(count);
    for (int i = 0; i < count; ++i) converted[i] = toHair * points[i];
    hair->SetStrandPoints(index, first, count, converted.data(), space);
}

std::vector<Vector3f> RuvoHairSimulator::GetExternalForces(const std::vector<Vector3f>& positions,
                                                           const std::vector<Vector3f>& velocities, double step,
                                                           double time) const {
    // One vector is handed from field to field in list order, with null fields skipped. It starts
    // empty and stays so when there are no fields, so callers cannot count on one force per
    // position.
    std::vector<Vector3f> forces;
    for (const std::shared_ptr<IForceField>& field : forceFields) {
        if (field) field->ComputeForces(forces, positions, velocities, step, time);
    }
    return forces;
}

std::vector<Vector3f> RuvoHairSimulator::GetExternalForces(const std::vector<Vector3f>& positions,
                                                           const std::vector<Vector3f>& velocities,
                                                           const std::vector<float>& masses, double step,
                                                           double time) const {
    std::vector<Vector3f> forces;
    for (const std::shared_ptr<IForceField>& field : forceFields) {
        if (field) field->ComputeForces__deprecated(forces, positions, velocities, masses, step, time);
    }
    return forces;
}

}  // namespace Quorvel::Plumara
