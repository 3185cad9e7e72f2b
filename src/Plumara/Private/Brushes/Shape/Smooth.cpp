/*
 * Each step of a stroke smooths the picked strands and, with mirroring on, those on the other
 * side. A strand goes either through the optimiser or towards a smoothed copy that is made when it
 * is first needed and kept for the stroke. The cache and the guides pointer are set together by
 * the reset, which has to run before any smoothing. A line stroke does nothing while it is drawn
 * and is applied as one step at the release.
 */
#include "Plumara/Private/Brushes/Shape/Smooth.h"

#include "Geometry/Native/LineStrip.h"
#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"

namespace Quorvel::Plumara::Brushes {
namespace {

/// How far the cached copy is smoothed.
constexpr float SplineSmoothing = 0.4f;

}  // namespace

void Smooth::ResetCache() {
    // Without an editor the pointer is null and the cache empty, and both `ValidateSplineCache`
    // and `SmoothGuides` then return at once.
    guides_ = Editor() ? &Editor()->GetEditableGuides() : nullptr;
    splineCache_.assign(guides_ ? guides_->GetStrandCount() : 0, ArcLength());
}

bool Smooth::PreCompute(const Vector2f& cursor) {
    const bool started = Base::PreCompute(cursor);
    // When a line stroke begins, the reset is left to `PostCompute`, which does it just before the
    // line is applied.
    if (!BeginLineStroke(cursor)) ResetCache();
    return started;
}

void Smooth::ValidateSplineCache(int strand) {
    if (!guides_ || strand < 0 || strand >= static_cast<int>(splineCache_.size())) return;
    // A filled entry is kept, since taking the strand again after a step would smooth a shape that
    // is already smoothed.
    if (splineCache_[strand].GetPointCount() > 0) return;
    Geometry::LineStrip3 strip(guides_->GetStrandPoints(strand, IHair::Strand));
    if (strip.GetPoints().size() >= 2) strip.smooth(SplineSmoothing);
    splineCache_[strand].Assign(strip.GetPoints());
}

void Smooth::SmoothBothSides(const Vector2f& previous, const Vector2f& current) {
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    const Vector3f drag = GetBrushDirectionVector(previous, current);
    const float amount = GetDragAmount(previous, current);
    SmoothGuides(drag, amount, affected_);
    if (parameters_.IsMirroringBrushChanges())
        SmoothGuides(TransformVector(parameters_.GetBrushMirrorPlaneObjectTransform(), drag), amount, mirrorAffected_);
}

void Smooth::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (MoveLineStroke(current, buttons)) return;
    Base::BrushMoved(previous, current, buttons);
    SmoothBothSides(previous, current);
}

void Smooth::PostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        ResetCache();
        Base::BrushMoved(BrushLinePointStart, BrushLinePointEnd, BrushLineModifierButtons);
        SmoothBothSides(BrushLinePointStart, BrushLinePointEnd);
    }
    // This follows the line's smoothing, so that it works on the final shape.
    PostProcessAffectedStrands(parameters_.GetResampleStrands(), false, true);
    Base::PostCompute();
}

void Smooth::SmoothGuides(const Vector3f& drag, float amount, const std::vector<int>& strands) {
    IGuidesEditor* editor = Editor();
    if (!editor || !guides_) return;
    const float strength = parameters_.GetStrength(true);
    std::vector<float> weights;
    for (const int strand : strands) {
        std::vector<Vector3f> points = guides_->GetStrandPoints(strand, IHair::Strand);
        const int count = static_cast<int>(points.size());
        // Two points form a single straight segment, which has no kink to smooth.
        if (count < 3) continue;
        weights.assign(count, 0.0f);
        editor->GetVertexWeights(strand, 0, count, weights.data());
        if (parameters_.GetOptimizeStrandGeometry()) {
            // The root's weight is left out: for 5 points the optimiser gets 4 weights, the first
            // being that of point 1.
            GuideGeometryOptimizer::Smooth(points, Span<const float>(weights).subspan(1), drag.length(),
                                           parameters_.GetPreserveStrandLength(), strength * amount);
        } else {
            ValidateSplineCache(strand);
            // `ValidateSplineCache` returns silently for a strand beyond the cache, so the index
            // is checked again before it is used.
            if (strand >= static_cast<int>(splineCache_.size())) continue;
            // The drag amount plays no part here. Each step covers a share of what is left to a
            // fixed target: at weight times strength 0.5, two steps leave a quarter of the
            // distance.
            ShapeEdits::BlendTowardsStrip(points, weights, splineCache_[strand], strength);
        }
        guides_->SetStrandPoints(strand, 0, count, points.data(), IHair::Strand);
    }
}

}  // namespace Quorvel::Plumara::Brushes
