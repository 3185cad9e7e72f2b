#include "Plumara/Private/Brushes/BrushesBase.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Assert.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {
namespace {

/// The angle between two points of the outline: a full turn in 24 steps.
constexpr float OutlineStep = 0.2617994f;
/// A coordinate beyond this is taken as a hit that went wrong, not a place to put the brush.
constexpr float FarthestHit = 1e9f;
constexpr float LargestBrushDepth = 100000000;

/// A drag moves the guides by a fifth of its pixels; off the surface, by a fifth of that and at most 1.
constexpr float DragPerPixel = 0.2f;

// The share of the strength that a stroke gives a strand: more when its weights grow from root to tip.
constexpr float AttenuatedStrandShare = 0.7f, WholeStrandShare = 0.2f;
/// A ray more nearly parallel to the brush plane than this never meets it.
constexpr float ParallelRay = 0.0001f;

Geometry::Matrix3f GetRotation(const Xform3f& transform) {
    return Geometry::Matrix3f::FromColumns(transform.column(0), transform.column(1), transform.column(2));
}

/// The ray through a pixel, in world space: its origin on the near plane and its unit direction.
struct WorldRay {
    Vector3f origin, direction;
};

WorldRay GetWorldRay(const IView3d& view, const Xform3f& viewToWorld, const Vector2f& cursor) {
    const Vector3f near = viewToWorld * view.GetViewCoordinate(cursor, 0);
    const Vector3f far = viewToWorld * view.GetViewCoordinate(cursor, 1);
    return {near, (far - near).normalized()};
}

}  // namespace

Base::Base(Parameters& parameters) : parameters_(parameters) {
    // A brush is sized at once, so that a press that no hover came before still has its radius.
    UpdateBrushSize(true);
}

Base::~Base() = default;

Xform3f Base::GetObjectToWorld() const {
    return Editor() ? Editor()->GetObjectToWorldTransform() : Xform3f::Identity();
}

float Base::GetSelectionFactor(const IHair& guides, int strand) const {
    return parameters_.GetAffectSelectedOnly() ? guides.GetStrandChannelData(0, strand) : 1;
}

float Base::GetDragAmount(const Vector2f& a, const Vector2f& b) const {
    const float d = ToDragAmount(Distance(a, b));
    return surfaceMode_ ? d : ScaleOffSurface(d);
}

float Base::ToDragAmount(float pixels) {
    return DragPerPixel * pixels;
}

float Base::ScaleOffSurface(float amount) {
    return std::min(DragPerPixel * amount, 1.0f);
}

float Base::GetStrandShare() const {
    return parameters_.AttenuateAlongStrand ? AttenuatedStrandShare : WholeStrandShare;
}

bool Base::BeginLineStroke(const Vector2f& cursor) const {
    if (!IsLineShape()) return false;
    BrushLinePointStart = BrushLinePointEnd = cursor;
    BrushLineActive = true;
    return true;
}

bool Base::MoveLineStroke(const Vector2f& cursor) const {
    if (!IsLineShape()) return false;
    BrushLinePointEnd = cursor;
    return true;
}

bool Base::MoveLineStroke(const Vector2f& cursor, ModifierButtons buttons) const {
    if (!MoveLineStroke(cursor)) return false;
    BrushLineModifierButtons = buttons;
    return true;
}

Xform3f Base::GetScreenPlaneFrame(const Vector3f& position) const {
    const Vector3f towardsViewer = -View().GetViewToWorldTransform().column(2).normalized();
    return Xform3f::LookAt(position, towardsViewer, {0, 1, 0});
}

float Base::GetDistanceFromEye(const Vector3f& point) const {
    return Distance(View().GetViewToWorldTransform().translation(), point);
}

Box3f Base::GetObjectBounds(const IHair& guides) {
    guides.SetCoordinateSpace(IHair::Object);
    Box3f bounds;
    for (const Vector3f& point : guides.ReadVertices()) bounds += point;
    return bounds;
}

void Base::UpdateBrushSize(bool force) {
    const float radius = parameters_.GetBrushRadius();
    // A brush that lies on the surface by default follows the depth at which it lies, wherever it is placed; one that
    // Control puts there keeps the width that it took when Control was first held, until the size changes.
    const bool atDepth = surfaceMode_ && brushDepth_ > 0 && brushDepth_ < LargestBrushDepth;
    const bool followsDepth = atDepth && parameters_.SurfaceBrushByDefault;
    if (!force && cachedRadius_ == radius && (!followsDepth || cachedDepth_ == brushDepth_)) return;
    cachedDepth_ = atDepth ? brushDepth_ : -1;
    if (atDepth) {
        // The pixel radius at the depth of the brush, in world units.
        const IView3d& view = View();
        radius_ =
            Distance(view.GetViewCoordinate({radius, 0}, brushDepth_), view.GetViewCoordinate({0, 0}, brushDepth_));
        height_ = radius_;
    } else {
        radius_ = radius;
        height_ = parameters_.GetBrushHeight();
    }
    UpdateDisplayedBrushShape();
    cachedRadius_ = radius;
}

void Base::UpdateDisplayedBrushShape() const {
    for (int i = 0; i < OutlinePointCount; ++i) {
        const float angle = static_cast<float>(i) * OutlineStep;
        BrushCirclePoints_[i] = Vector2f(std::cos(angle), std::sin(angle)) * radius_;
        BrushCirclePointsIn3d_[i] = {BrushCirclePoints_[i].x(), BrushCirclePoints_[i].y(), 0};
    }
    const float r = radius_, h = height_;
    BrushSquarePoints_.fill({});
    BrushSquarePoints_[0] = {-r, -h};
    BrushSquarePoints_[1] = {r, -h};
    BrushSquarePoints_[2] = {r, h};
    BrushSquarePoints_[3] = {-r, h};
    for (int i = 0; i < OutlinePointCount; ++i)
        BrushSquarePointsIn3d_[i] = {BrushSquarePoints_[i].x(), BrushSquarePoints_[i].y(), 0};
}

void Base::BeginMoveChange() const {
    if (!Editor()) return;
    const ChangedComponents& c = changedComponents_;
    Editor()->BeginTrackingChanges({c.shape, c.roots, c.selection, c.channels, false});
}

void Base::EndMoveChange() const {
    if (Editor()) Editor()->CommitChanges();
}

void Base::AbandonStroke() const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    editor->RevertChanges();
    if (auto* guidesEditor = dynamic_cast<GuidesEditor*>(editor)) guidesEditor->EndTrackingChanges();
}

void Base::CursorMoved(const Vector2f&, const Vector2f& current, ModifierButtons buttons) {
    const bool wasOnSurface = surfaceMode_;
    surfaceMode_ = false;
    if (surfaceModeAllowed_) {
        bool onSurface = HasButton(buttons, Control) && surfaceModeByModifierAllowed_ && !HasButton(buttons, Shift);
        if (parameters_.SurfaceBrushByDefault) onSurface = !onSurface;
        surfaceMode_ = onSurface;
        if (onSurface) ComputeBrushToWorldTransformFromSurface(current);
    }
    UpdateBrushSize(wasOnSurface != surfaceMode_);
    if (parameters_.IsMirroringBrushChanges()) mirrorCursor_ = current;
}

bool Base::ComputeBrushToWorldTransformFromSurface(const Vector2f& cursor) {
    const Xform3f objectToWorld = GetObjectToWorld();
    // The mesh's points are in its own space, which is the guides' unless it stands elsewhere among them.
    const Xform3f& meshToObject = parameters_.SurfaceMeshToObject;
    const Xform3f meshToWorld = meshToObject == Xform3f::Identity() ? objectToWorld : objectToWorld * meshToObject;
    const IPolygonMeshSA* mesh = parameters_.SurfaceMesh;
    if (!mesh) {
        brushToWorld_ = Xform3f::Identity();
        return true;
    }
    const IView3d& view = View();
    const Vector3f eye = view.GetViewToWorldTransform().translation();
    unsigned triangle = 0;
    Vector3f barycentric;
    const int triangleCount = mesh->GetTriangleCount();
    if (!view.HitTest(*mesh, meshToWorld, cursor, triangle, barycentric) ||
        triangle >= static_cast<unsigned>(triangleCount)) {
        brushDepth_ = Distance(objectToWorld.translation(), eye);
        return false;
    }

    const int face = static_cast<int>(triangle);
    const MeshSurfacePosition hit{face, barycentric};
    const Vector3f point = meshToWorld * hit.Interpolate(mesh->GetTriangleVertices(face).data());
    const Vector3f normal = TransformVector(meshToWorld, mesh->GetVertexNormal(face, barycentric, false)).normalized();
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::abs(point[axis]) <= FarthestHit)) return true;
    brushToWorld_ = Xform3f::LookAt(point, normal, {0, 1, 0});
    brushDepth_ = Distance(eye, point);
    return true;
}

void Base::PickAndAnchor(const Vector2f& from, const Vector2f& to) {
    // Both sides of the mirror start afresh, so that the strands of either are tidied at the release.
    affectedFlags_.clear();
    mirrorAffectedFlags_.clear();
    if (changedComponents_.Any()) BeginMoveChange();
    UpdateAffectList(from, to, false);
    const Vector3f nearest =
        parameters_.GetRespectVertexWeights() ? GetStrandPointClosestToBrushCenterInWorldSpace() : AssignWeights(false);
    if (surfaceMode_ && parameters_.SurfaceMesh) {
        // The weights on the surface track no point: the brush is anchored where it lies, and keeps the depth of
        // its place, which its width was measured at.
        anchorPoint_ = brushToWorld_.translation();
        return;
    }
    anchorPoint_ = nearest;
    brushDepth_ = GetDistanceFromEye(anchorPoint_);
}

bool Base::PreCompute(const Vector2f& cursor) {
    PickAndAnchor(cursor, cursor);
    if (!surfaceMode_) brushToWorld_ = GetScreenPlaneFrame(anchorPoint_);
    return true;
}

void Base::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons) {
    if (!lockBrushOnMouseDown_) UpdateAffectList(previous, current, false);
    if (surfaceMode_) ComputeBrushToWorldTransformFromSurface(current);
    if (parameters_.IsMirroringBrushChanges()) mirrorCursor_ = current;
}

void Base::PostCompute() {
    if (changedComponents_.Any()) EndMoveChange();
}

bool Base::UpdateAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection) {
    if (!Editor()) return false;
    affected_.clear();
    mirrorAffected_.clear();
    if (!surfaceMode_) return UpdateScreenSpaceAffectList(previous, current, ignoreSelection);

    affected_.reserve(50);
    const Xform3f viewToWorld = View().GetViewToWorldTransform();
    if (!UpdateSurfaceBrushAffectList(ignoreSelection, viewToWorld, brushToWorld_, affected_, affectedFlags_))
        return false;
    if (!parameters_.IsMirroringBrushChanges()) return true;
    const Xform3f mirror = parameters_.GetBrushMirrorPlaneObjectTransform();
    return UpdateSurfaceBrushAffectList(ignoreSelection, viewToWorld, mirror * brushToWorld_, mirrorAffected_,
                                        mirrorAffectedFlags_);
}

bool Base::UpdateSurfaceBrushAffectList(bool ignoreSelection, const Xform3f&, const Xform3f& brushToWorld,
                                        std::vector<int>& list, std::vector<bool>& flags) const {
    IHair& hair = Editor()->GetGuides();
    const int strandCount = hair.GetStrandCount();
    flags.resize(strandCount, false);
    if (!QV_VERIFY(hair.GetVertexCount() > 0)) return false;

    const bool selectedOnly = !ignoreSelection && parameters_.GetAffectSelectedOnly();
    const Xform3f objectToBrush = Inverse(brushToWorld) * GetObjectToWorld();
    const Geometry::Matrix3f rotation = GetRotation(GetObjectToWorld());
    const Vector3f brushNormal = brushToWorld.column(2);
    const float radiusSquared = radius_ * radius_;

    hair.SetCoordinateSpace(IHair::Object);
    const HairSelectionStatus status(hair, selectedOnly, true, true);
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    for (int strand = 0; strand < strandCount; ++strand) {
        if (status.IsHidden(strand) || status.IsFrozen(strand)) continue;
        if (selectedOnly && !status.IsSelected(strand)) continue;
        if (parameters_.AffectFacingStrandsOnly &&
            Dot(IView3d::GetStrandSurfaceNormal(hair, rotation, strand), brushNormal) < 0)
            continue;
        for (const Vector3f& point : layout.Slice(vertices, strand)) {
            if (radiusSquared > (objectToBrush * point).lengthSquared()) {
                list.push_back(strand);
                flags[strand] = true;
                break;
            }
        }
    }
    return true;
}

void Base::PickOnScreen(const Vector2f& previous, const Vector2f& current, const Xform3f& viewToWorld,
                        bool selectedOnly, std::vector<int>& list) const {
    const IHair& hair = Editor()->GetGuides();
    const IView3d& view = View();
    const Xform3f objectToWorld = GetObjectToWorld();
    const auto width = static_cast<float>(view.GetWidth()), height = static_cast<float>(view.GetHeight());
    const Geometry::Matrix4f projection = view.GetProjectionMatrix();
    const bool facing = parameters_.AffectFacingStrandsOnly;
    const bool rootsOnly = parameters_.GetAffectByRootsOnly();
    switch (parameters_.GetShape()) {
        case Parameters::Circle:
        case Parameters::Square: {
            const auto region =
                parameters_.GetShape() == Parameters::Square ? IView3d::RectangleRegion : IView3d::CircleRegion;
            IView3d::HitTest(hair, current, width, height, projection, viewToWorld, objectToWorld, region, radius_,
                             height_, rootsOnly, !rootsOnly, facing, selectedOnly, list);
            return;
        }
        case Parameters::Line:
            IView3d::IntersectionTest(hair, previous, current, width, height, projection, viewToWorld, objectToWorld,
                                      facing, selectedOnly, list);
            return;
    }
}

bool Base::UpdateScreenSpaceAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection) {
    const bool selectedOnly = !ignoreSelection && parameters_.GetAffectSelectedOnly();
    PickOnScreen(previous, current, View().GetViewToWorldTransform(), selectedOnly, affected_);
    affectedFlags_.resize(Editor()->GetGuides().GetStrandCount(), false);
    for (const int strand : affected_) affectedFlags_[strand] = true;
    if (parameters_.IsMirroringBrushChanges()) UpdateAffectedByMirrorStrandIndices(previous, current, selectedOnly);
    return !affected_.empty() || !mirrorAffected_.empty();
}

void Base::UpdateAffectedByMirrorStrandIndices(const Vector2f& previous, const Vector2f& current, bool selectedOnly) {
    mirrorAffected_.clear();
    // The strands that the brush covers in the mirrored view are those that the mirrored brush covers.
    const Xform3f viewToWorld = parameters_.GetBrushMirrorPlaneObjectTransform() * View().GetViewToWorldTransform();
    PickOnScreen(previous, current, viewToWorld, selectedOnly, mirrorAffected_);
    mirrorAffectedFlags_.resize(Editor()->GetGuides().GetStrandCount(), false);
    for (const int strand : mirrorAffected_) mirrorAffectedFlags_[strand] = true;
}

bool Base::UpdateAffectListAllOrSelected(bool selectedOnly) {
    if (!Editor()) return false;
    affected_.clear();
    mirrorAffected_.clear();
    const IHair& hair = Editor()->GetGuides();
    const int strandCount = hair.GetStrandCount();
    const HairSelectionStatus status(hair, selectedOnly, true, true);
    for (int strand = 0; strand < strandCount; ++strand) {
        if (status.IsHidden(strand) || status.IsFrozen(strand)) continue;
        if (selectedOnly && !status.IsSelected(strand)) continue;
        affected_.push_back(strand);
    }
    mirrorAffected_ = affected_;
    affectedFlags_.resize(strandCount, false);
    mirrorAffectedFlags_.resize(strandCount, false);
    for (const int strand : affected_) affectedFlags_[strand] = mirrorAffectedFlags_[strand] = true;
    return !affected_.empty();
}

Vector3f Base::GetBrushDirectionVector(const Vector2f& previous, const Vector2f& current) const {
    const IView3d& view = View();
    const Xform3f viewToWorld = view.GetViewToWorldTransform();
    const WorldRay from = GetWorldRay(view, viewToWorld, previous);
    const WorldRay to = GetWorldRay(view, viewToWorld, current);

    const Vector3f normal = brushToWorld_.column(2).normalized();
    const float d = Dot(normal, brushToWorld_.translation());
    const bool absolute = parameters_.AbsoluteBrushPlaneOffset;
    // The plane through the brush's origin. Its offset is the same whichever way the normal faces, and taking its
    // size alone would lay the plane through the reflection of the brush's origin in the world's where the offset is
    // negative: the drag would follow where the world's origin lies, and turn round behind the eye.
    const float offset = absolute ? d : -d;

    const float fromCosine = Dot(normal, from.direction), toCosine = Dot(normal, to.direction);
    if (!(std::abs(fromCosine) > ParallelRay)) {
        QV_FAIL("brushWorldPlane.GetIntersection( fromWorldRay, &fromViewRayIntersection )");
        return {};
    }
    if (!(std::abs(toCosine) > ParallelRay)) {
        QV_FAIL("brushWorldPlane.GetIntersection( toWorldRay, &toViewRayIntersection )");
        return {};
    }
    const float fromT = (offset - Dot(normal, from.origin)) / fromCosine;
    const float toT = (offset - Dot(normal, to.origin)) / toCosine;
    Vector3f drag = (to.origin + to.direction * toT) - (from.origin + from.direction * fromT);
    if (absolute) return drag;

    const bool negativeZ = view.IsNegativeZCoordinateAllowed();
    if ((fromT < 0 && !negativeZ) || (negativeZ && view.IsPerspectiveView() && fromT > 0)) drag = -drag;
    return drag;
}

}  // namespace Quorvel::Plumara::Brushes
