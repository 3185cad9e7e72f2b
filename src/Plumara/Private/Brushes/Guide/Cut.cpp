/*
 * Shortens strands according to the vertex weights that the brush assigns. Each step updates the
 * brush, assigns weights and then cuts both sides, in that order, because CutGuides reads the
 * weights back from the editor. A line stroke does all this once, in PostCompute.
 */
#include "Plumara/Private/Brushes/Guide/Cut.h"

#include "Plumara/Private/Brushes/Guide/GuideEdits.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {

Cut::Cut(Parameters& parameters) : Base(parameters) {
    surfaceModeAllowed_ = false;
    changedComponents_.roots = false;
}

bool Cut::PreCompute(const Vector2f& cursor) {
    if (BeginLineStroke(cursor)) return Base::PreCompute(BrushLinePointStart);
    const bool started = Base::PreCompute(cursor);
    // A step of zero length makes a plain click cut without waiting for the cursor to move.
    if (started) BrushMoved(cursor, cursor, NoButtons);
    return started;
}

void Cut::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (MoveLineStroke(current)) return;
    Base::BrushMoved(previous, current, buttons);
    AssignWeights(true);
    CutBothSides();
}

void Cut::PostCompute() {
    if (IsLineShape()) {
        Base::BrushMoved(BrushLinePointStart, BrushLinePointEnd, NoButtons);
        AssignWeights(true);
        CutBothSides();
        BrushLineActive = false;
    }
    Base::PostCompute();
}

void Cut::CutBothSides() const {
    CutGuides(affected_);
    if (parameters_.IsMirroringBrushChanges()) CutGuides(mirrorAffected_);
}

void Cut::CutGuides(const std::vector<int>& strands) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    std::vector<Vector3f> points;
    std::vector<float> weights;
    for (const int strand : strands) {
        const int count = hair.GetStrandPointCount(strand);
        // A strand with fewer than two points has no segment to cut.
        if (count < 2) continue;
        points.resize(count);
        // Clears what the previous strand left in the shared buffer.
        weights.assign(count, 0.0f);
        if (!hair.GetStrandPoints(strand, 0, count, points.data(), IHair::Strand)) continue;
        editor->GetVertexWeights(strand, 0, count, weights.data());
        // The strand is written back only when the cut reports a change, and with the same number
        // of points.
        if (GuideEdits::CutStrand(points, weights))
            hair.SetStrandPoints(strand, 0, count, points.data(), IHair::Strand);
    }
}

}  // namespace Quorvel::Plumara::Brushes
