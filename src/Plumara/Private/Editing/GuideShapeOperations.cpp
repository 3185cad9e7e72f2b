// The operations of the guides editor that create guides or change their shapes and roots.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Editing/SelectedStrands.h"
#include "Plumara/Private/Exchange/PackedStrands.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"
#include "Plumara/Private/Strands/PointBlend.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {

namespace {

/// A resampled point this near one of the shape's takes it as it is.
constexpr float OnShapePoint = 1e-5f;
/// A smaller turn of a strand towards a direction, in radians, leaves its rotation as it is.
constexpr float NegligibleRotation = 1e-5f;

HairBaseSA& AsHairBase(IHair& guides) {
    return dynamic_cast<HairBaseSA&>(guides);
}

/// Brings the frames up to date from the mesh, the points moving with them.
void ValidateTransforms(const HairBaseSA& guides, const IPolygonMeshSA* mesh) {
    guides.ValidateStrandToObjectTransformsImpl(mesh, true);
}

/// How much nearer than the distance a guide point may be and be left where it is: a share of the distance, so that
/// guides are pushed alike in a scene of any size, but never so little that the rounding of points where the mesh lies
/// decides it, as it would at a distance of 0 or one small beside the mesh's place.
float GetPushAwayTolerance(float distance, const IPolygonMeshSA& mesh) {
    std::vector<Vector3f> vertices(std::max(mesh.GetVertexCount(), 0));
    if (!vertices.empty()) mesh.GetVertices(0, static_cast<int>(vertices.size()), vertices.data());
    float farthest = 0;
    for (const Vector3f& vertex : vertices) farthest = std::max(farthest, GetFarthestCoordinate(vertex));
    constexpr float RoundingSteps = 4;
    return std::max(PushAwayFromSurface::ToleranceDefaultValue * distance, GetRoundingAt(farthest, RoundingSteps));
}

Xform3f GetFrame(const IHair& guides, int strand) {
    Xform3f frame = Xform3f::Identity();
    if (strand < 0 || strand >= guides.GetStrandCount() || !guides.GetStrandToObjectTransforms(strand, 1, &frame))
        return Xform3f::Identity();
    return frame;
}

/// Gives a strand the frame that its mesh made it where the mesh stands among the guides, kept rigid as the frames of
/// carried hair are; the strand keeps its shape in the frame. The identity leaves it as it is.
void CarryFrameFromMesh(IHair& guides, int strand, const Xform3f& meshToGuides) {
    if (meshToGuides == Xform3f::Identity()) return;
    const std::vector<Vector3f> shape = guides.GetStrandPoints(strand, IHair::Strand);
    const Xform3f frame = GetFrame(guides, strand);
    const auto turn = [&](int axis) { return TransformVector(meshToGuides, frame.column(axis)); };
    const Matrix3f rotation = GetRootRotation(Matrix3f::FromColumns(turn(0), turn(1), turn(2)));
    const Xform3f carried = Xform3f::FromColumns(rotation.column(0), rotation.column(1), rotation.column(2),
                                                 meshToGuides * frame.translation());
    guides.SetStrandToObjectTransforms(strand, 1, &carried);
    guides.SetStrandPoints(strand, 0, static_cast<int>(shape.size()), shape.data(), IHair::Strand);
}

/// Where point k of n lies along a strand: 0 at the root, 1 at the tip, and 0 for a strand of one point.
float GetPointFraction(int k, int n) {
    return n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
}

/// A straight strand from the root along its frame's Z axis, in object space.
std::vector<Vector3f> GetStraightStrand(const Xform3f& frame, int pointCount, float length) {
    std::vector<Vector3f> points(std::max(pointCount, 0));
    const Vector3f root = frame.translation(), z = frame.column(2);
    for (int k = 0; k < pointCount; ++k) points[k] = root + (GetPointFraction(k, pointCount) * length) * z;
    return points;
}

/// Gives a new strand an id of its own, as the ids of records and selections must be unique.
void AssignNewStrandId(IHair& guides, int strand) {
    if (!guides.HasStrandIds()) return;
    const StrandId unassigned = StrandIdInvalid;
    guides.SetStrandIds(strand, 1, &unassigned);
}

/// Appends a strand rooted at `position` and returns its index; `pointCount` becomes the number of points it has.
int AddStrand(HairBaseSA& guides, const MeshSurfacePosition& position, int& pointCount, const IPolygonMeshSA* mesh) {
    const int strand = guides.GetStrandCount();
    guides.SetStrandCount(strand + 1);
    guides.SetSurfaceDependencies(strand, 1, &position);
    const int firstVertex = guides.GetVertexCount();
    if (guides.HasStrandTopology()) {
        const StrandTopology topology{firstVertex, pointCount};
        guides.SetStrandTopologies(strand, 1, &topology);
    } else {
        pointCount = guides.GetGlobalStrandPointCount();
    }
    guides.SetVertexCount(firstVertex + pointCount);
    guides.InvalidateSurfaceTransforms();
    ValidateTransforms(guides, mesh);
    return strand;
}

void SetPoints(IHair& guides, int strand, Span<const Vector3f> points, IHair::CoordinateSpace space) {
    guides.SetStrandPoints(strand, 0, points.size(), points.data(), space);
}

/// Copies the channels and group of one strand to another.
void CopyStrandData(IHair& guides, int from, int to, int pointCount) {
    const int fromVertex = guides.GetStrandFirstVertexIndex(from), toVertex = guides.GetStrandFirstVertexIndex(to);
    std::vector<float> values(std::max(pointCount, 0));
    for (int channel = 0; channel < guides.GetStrandChannelCount(IHair::PerVertex); ++channel) {
        if (guides.GetStrandChannelData(IHair::PerVertex, channel, fromVertex, pointCount, values.data()))
            guides.SetStrandChannelData(IHair::PerVertex, channel, toVertex, pointCount, values.data());
    }
    for (int channel = 0; channel < guides.GetStrandChannelCount(IHair::PerStrand); ++channel)
        guides.SetStrandChannelData(channel, to, guides.GetStrandChannelData(channel, from));
    int group;
    if (guides.HasStrandGroups() && guides.GetStrandGroups(from, 1, &group)) guides.SetStrandGroups(to, 1, &group);
}

/// The closest root to the point among the selected guides, or all when none or every one is selected. -1 when the
/// guides are empty, and nothing when the search fails.
std::optional<int> FindClosestGuide(const HairBaseSA& guides, const Vector3f& point) {
    std::vector<StrandId> ids;
    const int selectedCount = guides.GetSelectedStrandCount();
    if (selectedCount > 0 && selectedCount < guides.GetStrandCount()) guides.GetSelectedStrandIdSet(ids);
    int closest = -1;
    if (!guides.GetClosestRoots(point, &closest, nullptr, 1, ids)) return std::nullopt;
    return closest;
}

/// The shape resampled to `count` points, linearly between its own. Far from the origin, it keeps each coordinate
/// that the shape's root and tip share, where rounding it would bend the shape.
std::vector<Vector3f> Resample(Span<const Vector3f> shape, int count) {
    std::vector<Vector3f> points(count);
    const int n = shape.size();
    const PointBlend blend =
        n > 1 && count > 1 && MustKeepShared(shape.front(), shape.back(), 1 / static_cast<float>(count - 1))
            ? BlendKeepingShared
            : Blend;
    for (int j = 0; j < count; ++j) {
        const float x = GetPointFraction(j, count) * static_cast<float>(n - 1);
        const int k = std::clamp(static_cast<int>(std::floor(x)), 0, n - 1);
        const float f = x - static_cast<float>(k);
        points[j] = f <= OnShapePoint || k + 1 >= n ? shape[k] : blend(shape[k], shape[k + 1], f);
    }
    return points;
}

float GetStrandRotation(const IHair& guides, int strand) {
    float rotation = 0;
    if (!guides.GetStrandRotationsImpl(strand, 1, &rotation, IHair::PerStrand)) return 0;
    return rotation;
}

void SetStrandRotation(IHair& guides, int strand, float rotation) {
    guides.SetStrandRotationsImpl(strand, 1, &rotation, IHair::PerStrand);
}

void UseStrandRotations(IHair& guides) {
    if (!guides.HasStrandRotations()) guides.SetUseStrandRotations(true);
}

/// The angle about the new frame's Z axis that turns its Y axis towards the old one.
float GetAngleTowards(const Xform3f& frame, const Vector3f& oldY) {
    const Vector3f local = TransformVector(Inverse(frame), oldY);
    Vector2f across(local.x(), local.y());
    const float length = across.length();
    across = length == 0 || !std::isfinite(length) ? Vector2f(1, 0) : across / length;
    const float angle = std::acos(std::clamp(across.y(), -1.0f, 1.0f));
    return across.x() > 0 ? angle : -angle;
}

}  // namespace

bool GuidesEditor::PlantGuide(unsigned triangleIndex, const Vector3f& barycentric,
                              const IPolygonMeshSA* distributionMesh, bool useClosestGuide, float length,
                              int pointCount) {
    return CommitEditOnMesh([&](HairBaseSA& guides) {
        return PlantGuideAmong(guides, triangleIndex, barycentric, distributionMesh, useClosestGuide, length,
                               pointCount);
    });
}

bool GuidesEditor::PlantGuideAmong(HairBaseSA& guides, unsigned triangleIndex, const Vector3f& barycentric,
                                   const IPolygonMeshSA* distributionMesh, bool useClosestGuide, float length,
                                   int pointCount) {
    ValidateTransforms(guides, distributionMesh);
    TrackUnless(trackedComponents_.shape || trackedComponents_.roots, ChangedHairComponents::All);
    // A root must lie on a triangle of the mesh, when there is one to check it against.
    if (pointCount < 1 ||
        (distributionMesh && triangleIndex >= static_cast<unsigned>(distributionMesh->GetTriangleCount())))
        return false;

    int closest = -1;
    if (useClosestGuide) {
        if (!QV_VERIFY(distributionMesh != nullptr)) return false;
        const std::array<Vector3f, 3> corners = distributionMesh->GetTriangleVertices(static_cast<int>(triangleIndex));
        const Vector3f point =
            barycentric.x() * corners[0] + barycentric.y() * corners[1] + barycentric.z() * corners[2];
        const std::optional<int> found = FindClosestGuide(guides, point);
        if (!found) {
            QV_LOG_ERROR("Cannot plant guide, closest root to specified strand(s) cannot be found");
            return false;
        }
        closest = *found;
        if (closest >= 0) pointCount = std::max(guides.GetStrandPointCount(closest), 1);
    }

    const int strand = AddStrand(guides, {static_cast<int>(triangleIndex), barycentric}, pointCount, distributionMesh);
    AssignNewStrandId(guides, strand);
    const Xform3f frame = GetFrame(guides, strand);
    std::vector<Vector3f> points;
    if (closest < 0) {
        points = GetStraightStrand(frame, pointCount, length);
    } else {
        points = guides.GetStrandPoints(closest, IHair::Object);
        points.resize(pointCount, points.empty() ? Vector3f() : points.back());
        const Vector3f shift = frame.translation() - points[0];
        for (Vector3f& point : points) point += shift;
        CopyStrandData(guides, closest, strand, pointCount);
    }
    SetPoints(guides, strand, points, IHair::Object);

    const StrandId selected = GetSelectionId(guides, strand);
    guides.SetSelectedStrandIds(&selected, 1);
    return true;
}

void GuidesEditor::CreateDrawStrands(const MeshSurfacePosition& position, const IPolygonMeshSA* mesh, int pointCount,
                                     float length) {
    HairBaseSA& guides = AsHairBase(GetEditableGuides());
    TrackUnless(trackedComponents_.shape || trackedComponents_.roots,
                {.shape = true, .roots = true, .channels = true, .strandRotations = true});
    if (pointCount < 1) return;
    const int strand = AddStrand(guides, position, pointCount, mesh);
    AssignNewStrandId(guides, strand);
    SetPoints(guides, strand, GetStraightStrand(GetFrame(guides, strand), pointCount, length), IHair::Object);
}

void GuidesEditor::UpdateDrawStrands(Span<const Vector3f> points, const IPolygonMeshSA* mesh, int pointCount) {
    HairBaseSA& guides = AsHairBase(GetEditableGuides());
    TrackUnless(trackedComponents_.shape || trackedComponents_.roots,
                {.shape = true, .roots = true, .channels = true, .strandRotations = true});
    QV_REQUIRE_RANGE(pointCount <= points.size());
    guides.InvalidateSurfaceTransforms();
    ValidateTransforms(guides, mesh);
    const int strand = guides.GetStrandCount() - 1;
    if (strand < 0 || pointCount < 0 || pointCount > guides.GetStrandPointCount(strand)) return;
    SetPoints(guides, strand, points.first(pointCount), IHair::Object);
}

void GuidesEditor::AdoptFromShape(const IHair& shape) {
    HairBaseSA& guides = AsHairBase(GetEditableGuides());
    TrackUnless(trackedComponents_.shape, ChangedHairComponents::All);
    const std::vector<int> selected = GetSelectedStrandIndices(guides);
    if (selected.empty()) {
        guides.CopyFrom(shape, true, true, true, true, true);
        CommitChanges();
        return;
    }
    if (guides.GetStrandCount() != shape.GetStrandCount()) {
        // Nothing to record: leave the guides and the owner as they were before the edit.
        RevertChanges();
        EndTrackingChanges();
        return;
    }
    for (const int strand : selected) {
        const std::vector<Vector3f> source = shape.GetStrandPoints(strand, IHair::Object);
        const int count = guides.GetStrandPointCount(strand);
        if (source.empty() || count < 1) continue;
        SetPoints(guides, strand, static_cast<int>(source.size()) == count ? source : Resample(source, count),
                  IHair::Object);
    }
    CommitChanges();
}

void GuidesEditor::PushAwayFromMesh(bool selectedOnly, float distance, const IPolygonMeshSA* mesh) {
    TrackUnless(trackedComponents_.shape, {.shape = true});
    CommitEditOnMesh([&](HairBaseSA& guides) {
        if (!mesh) return true;
        PushAwayFromSurface push;
        push.SetEditGuidesDefaults();
        push.distance_ = distance;
        push.tolerance_ = GetPushAwayTolerance(distance, *mesh);
        const PolygonMeshWithTransform target{mesh, Xform3f::Identity()};
        push.SetTargetCollisionObjects({&target, 1}, -1);
        push.affectSelectedOnly_ = selectedOnly;
        push.smoothing_ = 1.0f;
        push.Apply(guides, mesh);
        return true;
    });
}

void GuidesEditor::MoveStrandRoot(int strandIndex, const MeshSurfacePosition& position, const IPolygonMeshSA* mesh) {
    HairBaseSA& guides = AsHairBase(GetEditableGuides());
    if (strandIndex < 0 || strandIndex >= guides.GetStrandCount()) return;
    const IHair& before = GetGuidesBeforeEditing();
    const Vector3f oldY = strandIndex < before.GetStrandCount() && before.HasStrandToObjectTransforms()
                              ? GetFrame(before, strandIndex).column(1)
                              : Vector3f(0, 1, 0);

    // The mesh makes the frame in its own space, which is the guides' unless they are edited elsewhere.
    const Xform3f meshToGuides = GetMeshToEditedSpace();
    guides.SetSurfaceDependencies(strandIndex, 1, &position);
    if (guides.HasStrandRotations()) SetStrandRotation(guides, strandIndex, 0);
    guides.UpdateStrandTransformationsFromDistributionMesh(mesh, strandIndex, 1, true, true);
    CarryFrameFromMesh(guides, strandIndex, meshToGuides);

    const float angle = GetAngleTowards(GetFrame(guides, strandIndex), oldY);
    UseStrandRotations(guides);
    SetStrandRotation(guides, strandIndex, angle);
    guides.UpdateStrandTransformationsFromDistributionMesh(mesh, strandIndex, 1, true, true);
    CarryFrameFromMesh(guides, strandIndex, meshToGuides);
}

void GuidesEditor::TransformStrand(int strandIndex, const Xform3f& transform, bool) {
    IHair& guides = GetEditableGuides();
    if (strandIndex < 0 || strandIndex >= guides.GetStrandCount()) return;
    const std::vector<Vector3f> original = guides.GetStrandPoints(strandIndex, IHair::Object);
    const int n = static_cast<int>(original.size());
    if (n == 0) return;

    const Xform3f linear =
        Xform3f::FromColumns(transform.column(0), transform.column(1), transform.column(2), Vector3f());
    const bool isTranslation = linear == Xform3f::Identity();
    const Vector3f translation = isTranslation ? transform.translation() : Vector3f();
    std::vector<Vector3f> points = original;
    for (int k = 1; k < n; ++k) points[k] += translation * GetPointFraction(k, n);
    if (translation != Vector3f()) GuideGeometryOptimizer::PreserveLengths(original, points, true);
    const Vector3f root = original[0];
    for (int k = 1; k < n; ++k) points[k] = root + TransformVector(linear, points[k] - root);
    SetPoints(guides, strandIndex, points, IHair::Object);
}

void GuidesEditor::RotateSelectedRootsAddAngle(float angle) {
    HairBaseSA& guides = AsHairBase(GetEditableGuides());
    UseStrandRotations(guides);
    guides.SetCoordinateSpace(IHair::Object);
    for (const int strand : GetSelectedOrAllStrandIndices(guides))
        SetStrandRotation(guides, strand, GetStrandRotation(guides, strand) + angle);
    guides.InvalidateSurfaceTransforms();
}

void GuidesEditor::RotateSelectedRootsToDirection(const Vector3f& direction, const IPolygonMeshSA* mesh) {
    HairBaseSA& guides = AsHairBase(GetEditableGuides());
    ValidateTransforms(guides, mesh);
    guides.SetCoordinateSpace(IHair::Object);
    UseStrandRotations(guides);
    for (const int strand : GetSelectedOrAllStrandIndices(guides)) {
        const float current = GetStrandRotation(guides, strand);
        const float rotation = current + StrandRotator::GetRotationAngleFromVector(guides, strand, direction);
        if (std::abs(rotation - current) > NegligibleRotation) SetStrandRotation(guides, strand, rotation);
    }
    guides.InvalidateSurfaceTransforms();
    guides.ValidateStrandToObjectTransformsImpl(mesh, false);
}

}  // namespace Quorvel::Plumara
