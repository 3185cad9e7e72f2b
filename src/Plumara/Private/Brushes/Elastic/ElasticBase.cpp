/*
 * Deforms whole guides by a Kelvinlet field instead of moving only the points under the brush. A
 * stroke runs ElasticPreCompute, then ElasticBrushMoved at each cursor step, then
 * ElasticPostCompute. DoMove turns a pair of cursor positions into a plane point, a drag and
 * scalar loads, which Apply or Apply2d evaluate against the source guides and write into the
 * editable ones. The steps share kelvinlet_, brushToWorld_ and BrushLinePointStart, so the press
 * must have set these before any move is applied.
 */
#include "Plumara/Private/Brushes/Elastic/ElasticBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"

namespace Quorvel::Plumara::Brushes {
namespace {

// Smallest absolute cosine between the brush plane's normal and a view ray for which the two are
// still intersected.
constexpr float ParallelRay = 0.0001f;

Vector2f Planar(const Vector3f& v) {
    return {v.x(), v.y()};
}

// Element i is a[i % 3] * b[i / 3], so i = 5 gives a[2] * b[1]. The caller passes the same vector
// twice, which makes the result symmetric and independent of row or column storage.
Geometry::Matrix3f Outer(const Vector3f& a, const Vector3f& b) {
    return Geometry::Matrix3f::Generate([&](int i) { return a[i % 3] * b[i / 3]; });
}

/// The points of strands in object space, to be read and written by many threads at once.
struct ObjectPoints {
    // The comma expression switches the hair to object space before its vertices are read.
    explicit ObjectPoints(const IHair& hair)
        : vertices((hair.SetCoordinateSpace(IHair::Object), hair.ReadVertices())), layout(hair.GetStrandLayout()) {}

    /// Empty for a strand that the hair does not hold.
    Span<const Vector3f> operator[](int strand) const {
        return strand >= 0 && strand < layout.GetStrandCount() ? layout.Slice(vertices, strand)
                                                               : Span<const Vector3f>();
    }

    Span<const Vector3f> vertices;
    StrandLayout layout;
};

}  // namespace

ElasticBase::ElasticBase(Parameters& parameters) : Base(parameters) {
    kelvinlet_.useFixedRoot_ = true;
}

bool ElasticBase::UpdateAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection) {
    if (!IsElastic()) return Base::UpdateAffectList(previous, current, ignoreSelection);
    return ElasticUpdateAffectList(previous, current, ignoreSelection);
}

bool ElasticBase::ElasticUpdateAffectList(const Vector2f&, const Vector2f&, bool ignoreSelection) {
    return UpdateAffectListAllOrSelected(!ignoreSelection && parameters_.GetAffectSelectedOnly());
}

bool ElasticBase::ElasticPreCompute(const Vector2f& press) {
    if (IsLineShape()) {
        // The end starts at the press, so a line released without a move has zero length rather
        // than the end of an earlier stroke.
        BrushLinePointEnd = press;
        BrushLineActive = true;
    }
    // Kept for every shape, not just lines: DoMove uses it as the fixed centre and to tell left
    // from right.
    BrushLinePointStart = press;
    if (!Base::PreCompute(press) || brushDepth_ < 0.001f) return false;
    // These three hold for the whole stroke, while ConfigureField reads the other settings again
    // at each application. A radius of 50 gives an epsilon of 5. The type is copied here, so a
    // derived brush must choose kelvinletType_ before it calls this.
    kelvinlet_.epsilon_ = parameters_.GetBrushRadius() / 10;
    kelvinlet_.strength_ = parameters_.GetStrength(true);
    kelvinlet_.type_ = kelvinletType_;
    return true;
}

void ElasticBase::ElasticBrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    // While a line is being drawn nothing is deformed; ElasticPostCompute applies it in one go.
    if (MoveLineStroke(current, buttons)) return;
    DoMove(previous, current);
}

void ElasticBase::DoMove(const Vector2f& previous, const Vector2f& current) {
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    const bool centerMoving = parameters_.GetIsCenterMoving();
    // With a fixed centre the drag and its length span the whole way from the press, while the
    // horizontal amount below still covers only the last step.
    const Vector2f center = centerMoving ? previous : BrushLinePointStart;
    const Vector3f drag = GetBrushDirectionVector(center, current);

    // Dragging to the left of the press turns a fixed load the other way.
    const bool flip = BrushLinePointStart.x() > current.x();
    // With the press at x = 100 and a step from 80 to 70, the difference is -10 and flip is true,
    // so the converted amount is negated. Unless the reverse setting is also on, the field then
    // gets a negative sign.
    float horizontal = ToDragAmount(current.x() - previous.x());
    if (flip) horizontal = -horizontal;
    float forceScale = ToDragAmount(Distance(center, current));
    // Taken before the off-surface scaling below, so that scaling reaches the force but not the
    // amount.
    float amount = centerMoving ? forceScale : horizontal;
    if (!surfaceMode_) forceScale = ScaleOffSurface(forceScale);
    const bool reverse = parameters_.GetReverseSign() != (flip && !centerMoving);

    const Vector3f planePoint = GetBrushPlanePoint(center);
    if (parameters_.GetUse2dField()) {
        Apply2d(planePoint, drag, forceScale, amount / 10, reverse, affected_);
    } else {
        Apply(planePoint, drag, forceScale, amount, reverse, affected_);
    }
}

void ElasticBase::ElasticPostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        // The start stands in for the previous cursor, so the horizontal amount too covers the
        // whole line.
        DoMove(BrushLinePointStart, BrushLinePointEnd);
    }
    PostProcessAffectedStrands(parameters_.GetResampleStrands(), false, true);
    Base::PostCompute();
}

// Unprojects the pixel at depths 0 and 1 to get a ray, then solves for the distance along it. With
// the near point at the origin, ray and normal both along z and the plane at z = 5, the cosine is
// 1 and the distance 5. The distance is not clamped, so a plane behind the near point gives a
// point behind it.
Vector3f ElasticBase::GetBrushPlanePoint(const Vector2f& cursor) const {
    const IView3d& view = View();
    const Xform3f viewToWorld = view.GetViewToWorldTransform();
    const Vector3f near = viewToWorld * view.GetViewCoordinate(cursor, 0);
    const Vector3f direction = (viewToWorld * view.GetViewCoordinate(cursor, 1) - near).normalized();
    const Vector3f normal = brushToWorld_.column(2).normalized();
    const float cosine = Dot(normal, direction);
    // Written as a negated comparison so that a NaN cosine, as from a degenerate frame, also ends
    // up here.
    if (!(std::abs(cosine) > ParallelRay)) {
        QV_FAIL("brushWorldPlane.GetIntersection( screenWorldRay, &screenViewRayIntersection )");
        return {};
    }
    return near + direction * (Dot(normal, brushToWorld_.translation() - near) / cosine);
}

void ElasticBase::ConfigureField(bool reverse) {
    kelvinlet_.SetPoissonRatio(parameters_.GetPoissonRatio());
    kelvinlet_.sign_ = reverse ? -1 : 1;
    kelvinlet_.integration_ =
        parameters_.GetUseRK4Integration() ? RegularizedKelvinlet::RK4 : RegularizedKelvinlet::Euler;
    kelvinlet_.useMultiscale_ = parameters_.GetUseMultiscale();
}

// A fixed grab applies the full drag from the press at every step. Read from the already moved
// guides, drags of 3 and then 5 units would add up to 8 instead of ending at 5. The other loads
// are increments and build on the current shape.
const IHair& ElasticBase::GetSourceGuides() const {
    if (kelvinletType_ == KelvinletType::Grab && !parameters_.GetIsCenterMoving())
        return Editor()->GetGuidesBeforeEditing();
    return Editor()->GetEditableGuides();
}

// The points are a slice of the writable vertices, so the correction happens in place; the shape
// before the move supplies the reference lengths.
void ElasticBase::FinishStrand(Span<const Vector3f> before, Span<Vector3f> points) const {
    if (!parameters_.GetPreserveStrandLength()) return;
    // The elastic brushes keep the total length when asked to keep segments, and the segments otherwise.
    if (parameters_.GetPreserveSegmentLength()) {
        GuideGeometryOptimizer::PreserveTotalLength(before, points, true);
    } else {
        GuideGeometryOptimizer::PreserveLengths(before, points, true);
    }
}

Vector3f ElasticBase::GetLoadCenter(const Vector3f& planePoint) const {
    // The load sits in the depth of the guides as the brush sees them: in their middle, moved by the depth setting.
    // The bounds are those of the guides the field reads, so that a grab which lays the whole drag on the shape of
    // the press keeps its centre where the press put it instead of following the guides it has already moved.
    const Xform3f objectToWorld = GetObjectToWorld();
    const Xform3f objectToBrush = Inverse(brushToWorld_) * objectToWorld;
    const Box3f box = GetObjectBounds(GetSourceGuides());
    float zMin = std::numeric_limits<float>::max(), zMax = std::numeric_limits<float>::lowest();
    // A box aligned to the object axes is generally tilted in brush space, so all eight corners
    // are needed for its depth range. The bits of the index pick the sides: corner 5 takes the
    // maximum x, minimum y and maximum z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3f position((corner & 1) ? box.pmax().x() : box.pmin().x(),
                                (corner & 2) ? box.pmax().y() : box.pmin().y(),
                                (corner & 4) ? box.pmax().z() : box.pmin().z());
        const float z = (objectToBrush * position).z();
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    // For depths from 2 to 8, a setting of 0 gives the middle, 5, and a setting of 0.75 gives 6 *
    // 0.75 / 1.5 + 5 = 8, the far end of the range.
    const float depth = (zMax - zMin) * parameters_.GetDepth3d() / 1.5f + (zMin + zMax) * 0.5f;
    const Vector2f onPlane = Planar(Inverse(brushToWorld_) * planePoint);
    return Inverse(objectToWorld) * (brushToWorld_ * Vector3f(onPlane.x(), onPlane.y(), depth));
}

void ElasticBase::Apply(const Vector3f& planePoint, const Vector3f& drag, float forceScale, float amount, bool reverse,
                        Span<const int> strands) {
    if (!Editor()) return;
    ConfigureField(reverse);
    const Xform3f objectToWorld = GetObjectToWorld();
    const Xform3f worldToObject = Inverse(objectToWorld);
    // The field is evaluated in object space, so the brush axes, the force and the centre all have
    // to be brought there.
    kelvinlet_.twistAxis_ = TransformVector(worldToObject, brushToWorld_.column(2));
    const Vector3f x = TransformVector(worldToObject, brushToWorld_.column(0));
    const Vector3f y = TransformVector(worldToObject, brushToWorld_.column(1));
    // Stretches along the brush's x axis and squeezes along its y axis; for axes (1,0,0) and
    // (0,1,0) the matrix is diagonal with 1, -1, 0.
    kelvinlet_.SetPinchMatrix<3>(Outer(x, x) - Outer(y, y));

    // The written guides are made private first, so that the points read stay those of the source.
    IHair& target = Editor()->GetEditableGuides();
    target.SetCoordinateSpace(IHair::Object);
    const Span<Vector3f> written = target.WriteVertices();
    const StrandLayout layout = target.GetStrandLayout();
    const ObjectPoints source(GetSourceGuides());
    // Computed before the loop, because the bounds may be those of the very guides that the loop
    // changes.
    const Vector3f center = GetLoadCenter(planePoint);
    const Vector3f force = TransformVector(worldToObject, drag) * forceScale;
    const bool mirror = parameters_.IsMirroringBrushChanges();
    // Read from right to left: object to world, mirror there, and back to object space.
    const Xform3f mirrorInObject = worldToObject * parameters_.GetBrushMirrorPlaneObjectTransform() * objectToWorld;

    // Each strand's slice is written by the iteration that owns it, without locks, so the list
    // must not name a strand twice.
    ParallelFor(0, strands.size(), [&](int first, int last) {
        std::vector<Vector3f> before;
        for (int k = first; k < last; ++k) {
            const int strand = strands[k];
            const Span<const Vector3f> points = source[strand];
            // Moves are matched to points by index, so a strand whose point count differs between
            // source and target is left as it is.
            if (strand >= layout.GetStrandCount() || layout[strand].vertexCount != points.size()) continue;
            // Source and target can be the same hair, so the old shape is copied before it is
            // overwritten; FinishStrand needs it too.
            before.assign(points.begin(), points.end());
            const std::vector<Vector3f> moves =
                mirror ? kelvinlet_.GetDisplacementsMirror(center, force, amount, before, mirrorInObject, true)
                       : kelvinlet_.GetDisplacements(center, force, amount, before, true);
            if (static_cast<int>(moves.size()) != points.size())
                QV_THROW(Logic, "int( displacements.size() ) == pointCount");
            const Span<Vector3f> out = layout.Slice(written, strand);
            for (int i = 0; i < out.size(); ++i) out[i] = before[i] + moves[i];
            FinishStrand(before, out);
        }
    });
    target.InvalidateGeometryCache();
}

void ElasticBase::Apply2d(const Vector3f& planePoint, const Vector3f& drag, float forceScale, float amount,
                          bool reverse, Span<const int> strands) {
    if (!Editor()) return;
    ConfigureField(reverse);
    // In brush space the pinch axes are simply x and y, so the matrix is constant.
    kelvinlet_.SetPinchMatrix<2>({1, 0, 0, -1});

    const Xform3f worldToBrush = Inverse(brushToWorld_);
    const Xform3f objectToBrush = worldToBrush * GetObjectToWorld();
    const Xform3f brushToObject = Inverse(objectToBrush);
    const Vector3f brushPlanePoint = worldToBrush * planePoint;
    const Vector3f brushDrag = TransformVector(worldToBrush, drag);
    const Vector2f center = Planar(brushPlanePoint);
    const Vector2f force = Planar(brushDrag) * forceScale;
    const bool mirror = parameters_.IsMirroringBrushChanges();
    const Xform3f mirrorInBrush = worldToBrush * parameters_.GetBrushMirrorPlaneObjectTransform() * brushToWorld_;
    const Vector2f mirroredCenter = Planar(mirrorInBrush * brushPlanePoint);
    // The whole 3D drag is mirrored before its depth is dropped, since the mirror can turn depth
    // into movement within the plane.
    const Vector2f mirroredForce = Planar(TransformVector(mirrorInBrush, brushDrag) * forceScale);

    IHair& target = Editor()->GetEditableGuides();
    target.SetCoordinateSpace(IHair::Object);
    const Span<Vector3f> written = target.WriteVertices();
    const StrandLayout layout = target.GetStrandLayout();
    const ObjectPoints source(GetSourceGuides());
    ParallelFor(0, strands.size(), [&](int first, int last) {
        std::vector<Vector3f> before;
        std::vector<Vector2f> planar;
        for (int k = first; k < last; ++k) {
            const int strand = strands[k];
            const Span<const Vector3f> points = source[strand];
            if (strand >= layout.GetStrandCount() || layout[strand].vertexCount != points.size()) continue;
            before.assign(points.begin(), points.end());
            planar.resize(points.size());
            // Only the position within the brush plane reaches the field; the depth of a point
            // does not affect its load.
            for (int i = 0; i < points.size(); ++i) planar[i] = Planar(objectToBrush * points[i]);
            const std::vector<Vector2f> moves =
                mirror ? kelvinlet_.GetDisplacements2dMirror(center, force, mirroredCenter, mirroredForce, amount,
                                                             planar, true)
                       : kelvinlet_.GetDisplacements2d(center, force, amount, planar, true);
            if (static_cast<int>(moves.size()) != points.size())
                QV_THROW(Logic, "int( displacements2d.size() ) == pointCount");
            const Span<Vector3f> out = layout.Slice(written, strand);
            for (int i = 0; i < out.size(); ++i)
                out[i] = before[i] + TransformVector(brushToObject, Vector3f(moves[i].x(), moves[i].y(), 0));
            FinishStrand(before, out);
        }
    });
    target.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plumara::Brushes
