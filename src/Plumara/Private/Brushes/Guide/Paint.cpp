/*
 * Turns a drag into new channel values on the guides it passes. A freehand move paints at once
 * through PaintStep, while a move that MoveLineStroke takes paints nothing and the whole line is
 * painted once in PostCompute. PaintStep fills the affected lists, PaintGuides makes an amount for
 * each guide from the drag, and the per-strand or per-vertex method writes it with the formulas of
 * GuideEdits. PaintGuides reads the point weights, so they must be assigned before it runs.
 */
#include "Plumara/Private/Brushes/Guide/Paint.h"

#include <algorithm>

#include "NativeTools/Log.h"
#include "Plumara/Private/Brushes/Guide/GuideEdits.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {

namespace {

/// A paint step is a tenth of the pixels dragged: upwards when it adds, else in any direction and at most 1.
constexpr float PaintPerPixel = 0.1f;

}  // namespace

// The stroke writes channel values and moves no points, hence channels without shape. The root
// carries a channel value like the other points, so it is painted too.
Paint::Paint(Parameters& parameters) : Base(parameters) {
    changedComponents_.shape = false;
    changedComponents_.channels = true;
    includeRoot_ = true;
}

void Paint::FaceAwayAtAnchor() {
    const Vector3f away = View().GetViewToWorldTransform().column(2).normalized();
    brushToWorld_ = Xform3f::LookAt(anchorPoint_, away, {0, 1, 0});
    brushDepth_ = GetDistanceFromEye(anchorPoint_);
}

bool Paint::PreCompute(const Vector2f& cursor) {
    const bool started = Base::PreCompute(cursor);
    // The frame is set after the base has handled the press. A line stroke gets it in PostCompute
    // instead, just before it paints.
    if (!BeginLineStroke(cursor)) FaceAwayAtAnchor();
    return started;
}

bool Paint::PaintStep(const Vector2f& previous, const Vector2f& current) {
    if (!Editor()) return false;
    if (Editor()->GetSelectedChannelIndex() == -1) {
        QV_LOG_WARNING("Please select a strand channel to paint");
        return false;
    }
    // Adding paints the same guides as blending does; only the formula differs.
    ClearAffectList();
    UpdateAffectList(previous, current, false);
    if (affected_.empty() && mirrorAffected_.empty()) return false;
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    PaintGuides(previous, current, affected_);
    if (parameters_.IsMirroringBrushChanges()) PaintGuides(previous, current, mirrorAffected_);
    return true;
}

void Paint::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons) {
    if (MoveLineStroke(current)) return;
    PaintStep(previous, current);
}

void Paint::PostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        FaceAwayAtAnchor();
        // A line that painted nothing ends through AbandonStroke and does not reach the base's
        // PostCompute.
        if (!PaintStep(BrushLinePointStart, BrushLinePointEnd)) return AbandonStroke();
    }
    Base::PostCompute();
}

void Paint::PaintGuides(const Vector2f& previous, const Vector2f& current, const std::vector<int>& strands) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    // Adding keeps the sign: 5 pixels up give 0.5 and 5 down give -0.5. Blending takes the length
    // of the move: 3 across and 4 down give 0.5, and 20 pixels stop at 1, since a blend by more
    // than 1 would overshoot the paint value.
    const float step = parameters_.PaintAdditive ? (previous.y() - current.y()) * PaintPerPixel
                                                 : std::min(PaintPerPixel * Distance(previous, current), 1.0f);
    const bool perStrand = editor->IsRootChannelSelected();
    std::vector<float> weights;
    for (const int strand : strands) {
        const int count = hair.GetStrandPointCount(strand);
        if (count < 0) continue;
        float amount = parameters_.GetStrength(true) * step * GetSelectionFactor(hair, strand);
        amount *= GetStrandShare();
        weights.assign(count, 0.0f);
        editor->GetVertexWeights(strand, 0, count, weights.data());
        if (perStrand) {
            PaintStrandChannel(hair, strand, amount, weights);
        } else {
            PaintVertexChannel(hair, strand, amount, weights);
        }
    }
}

void Paint::PaintStrandChannel(IHair& hair, int strand, float amount, const std::vector<float>& weights) const {
    const int first = Editor()->GetSelectedChannelIndex();
    const int available = hair.GetStrandChannelCount(IHair::PerStrand) - first;
    if (first < 0 || available <= 0) return;
    // A position channel takes the reach of the weights as its new value; neither the amount nor
    // the old value counts.
    if (Editor()->IsPositionChannelDisplayMode()) {
        hair.SetStrandChannelData(first, strand, GuideEdits::GetPaintedPosition(weights));
        return;
    }
    // Stays inside the channels that exist: with 5 channels and the first at 3, only 2 components
    // are written even if 3 are asked for.
    const int components = std::min({available, parameters_.PaintComponentCount, 3});
    for (int i = 0; i < components; ++i) {
        const float value = hair.GetStrandChannelData(first + i, strand);
        hair.SetStrandChannelData(
            first + i, strand,
            GuideEdits::PaintStrandValue(value, amount, parameters_.PaintAdditive, parameters_.PaintValue[i]));
    }
}

void Paint::PaintVertexChannel(IHair& hair, int strand, float amount, const std::vector<float>& weights) const {
    const int first = Editor()->GetSelectedChannelIndex();
    const int components =
        std::min({hair.GetStrandChannelCount(IHair::PerVertex) - first, parameters_.PaintComponentCount, 3});
    const int firstVertex = hair.GetStrandFirstVertexIndex(strand);
    const int count = static_cast<int>(weights.size());
    if (first < 0 || firstVertex < 0) return;
    std::vector<float> values(count);
    for (int i = 0; i < components; ++i) {
        // A component that cannot be read is skipped, or the buffer's old contents would be
        // written into it.
        if (!hair.GetStrandChannelData(IHair::PerVertex, first + i, firstVertex, count, values.data())) continue;
        // A value of 0.2 with weight 0.5, amount 0.5 and paint value 1 becomes 0.25 + 0.75 * 0.2 =
        // 0.4 by blending and 0.45 by adding.
        for (int j = 0; j < count; ++j)
            values[j] = GuideEdits::PaintVertexValue(values[j], weights[j] * amount, parameters_.PaintAdditive,
                                                     parameters_.PaintValue[i]);
        hair.SetStrandChannelData(IHair::PerVertex, first + i, firstVertex, count, values.data());
    }
}

}  // namespace Quorvel::Plumara::Brushes
