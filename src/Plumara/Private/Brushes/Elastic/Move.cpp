/*
 * Combs strands by the drag between successive cursor positions, or hands the stroke to the
 * elastic path. Each classic step first lets the base update the brush and then calls Comb; a line
 * stroke does the same once, on release.
 */
#include "Plumara/Private/Brushes/Elastic/Move.h"

namespace Quorvel::Plumara::Brushes {

bool Move::PreCompute(const Vector2f& cursor) {
    if (IsElastic()) return ElasticPreCompute(cursor);
    BeginLineStroke(cursor);
    return Base::PreCompute(cursor);
}

void Move::Comb(const Vector2f& previous, const Vector2f& current) {
    // When vertex weights are respected they are left as they are instead of being replaced by the
    // brush's.
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    MoveBothSides(GetBrushDirectionVector(previous, current), GetDragAmount(previous, current));
}

void Move::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (IsElastic()) return ElasticBrushMoved(previous, current, buttons);
    if (MoveLineStroke(current, buttons)) return;
    Base::BrushMoved(previous, current, buttons);
    Comb(previous, current);
}

void Move::PostCompute() {
    if (IsElastic()) return ElasticPostCompute();
    if (IsLineShape()) {
        BrushLineActive = false;
        // Must come before Comb, which works on the brush state for the whole line rather than for
        // the press.
        Base::BrushMoved(BrushLinePointStart, BrushLinePointEnd, BrushLineModifierButtons);
        Comb(BrushLinePointStart, BrushLinePointEnd);
    }
    PostProcessAffectedStrands(parameters_.GetResampleStrands(), false, true);
    Base::PostCompute();
}

}  // namespace Quorvel::Plumara::Brushes
