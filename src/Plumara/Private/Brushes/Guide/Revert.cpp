/*
 * Blends guide points towards the guides that the editor gives as they were before any changes.
 * PreCompute takes that reference for a freehand stroke, and PostCompute takes it for a line,
 * which reverts once at its end. RevertBothSides then picks and weights the guides, and
 * RevertGuides does the blending.
 */
#include "Plumara/Private/Brushes/Guide/Revert.h"

#include "Plumara/Private/Brushes/Guide/GuideEdits.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara::Brushes {

bool Revert::PreCompute(const Vector2f& cursor) {
    const bool started = Base::PreCompute(cursor);
    if (!BeginLineStroke(cursor) && Editor()) referenceGuides_ = &Editor()->GetGuidesBeforeAnyChanges();
    return started;
}

void Revert::RevertBothSides(const Vector2f& previous, const Vector2f& current) {
    UpdateAffectList(previous, current, false);
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    RevertGuides(affected_);
    if (parameters_.IsMirroringBrushChanges()) RevertGuides(mirrorAffected_);
}

void Revert::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (MoveLineStroke(current, buttons)) return;
    Base::BrushMoved(previous, current, buttons);
    RevertBothSides(previous, current);
}

void Revert::PostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        // PreCompute does not take the reference for a line stroke, so it is taken here, before
        // the blend that reads it.
        if (Editor()) referenceGuides_ = &Editor()->GetGuidesBeforeAnyChanges();
        Base::BrushMoved(BrushLinePointStart, BrushLinePointEnd, BrushLineModifierButtons);
        RevertBothSides(BrushLinePointStart, BrushLinePointEnd);
    }
    Base::PostCompute();
}

void Revert::RevertGuides(const std::vector<int>& strands) const {
    IGuidesEditor* editor = Editor();
    if (!editor || !referenceGuides_) return;
    IHair& hair = editor->GetEditableGuides();
    const IHair& reference = *referenceGuides_;
    // Planting and deleting guides shifts indices, so a guide finds its input by id.
    const StrandKeys keys(hair);
    const bool byId = hair.HasStrandIds() && reference.HasStrandIds();
    const float strength = parameters_.GetStrength(true);

    std::vector<Vector3f> points, original;
    std::vector<float> weights;
    for (const int strand : strands) {
        // Unless both sides have ids, the index itself is the match. The range check that follows
        // keeps a bad match from being read.
        const int source = byId ? FindStrandByKey(reference, keys[strand]) : strand;
        if (source < 0 || source >= reference.GetStrandCount()) continue;
        const int count = hair.GetStrandPointCount(strand);
        // Points are blended in pairs by index, so both guides must have the same number of them.
        if (count < 0 || count != reference.GetStrandPointCount(source)) continue;
        points.resize(count);
        original.resize(count);
        // Zeros first, so that a weight the editor does not fill in leaves its point where it is.
        weights.assign(count, 0.0f);
        if (!hair.GetStrandPoints(strand, 0, count, points.data(), IHair::Strand) ||
            !reference.GetStrandPoints(source, 0, count, original.data(), IHair::Strand))
            continue;
        editor->GetVertexWeights(strand, 0, count, weights.data());
        // Each step starts from the present shape: weight 1 at strength 0.5 goes halfway, and a
        // second such step covers half of the rest, three quarters in all.
        GuideEdits::RevertStrand(points, original, weights, strength);
        hair.SetStrandPoints(strand, 0, count, points.data(), IHair::Strand);
    }
}

}  // namespace Quorvel::Plumara::Brushes
