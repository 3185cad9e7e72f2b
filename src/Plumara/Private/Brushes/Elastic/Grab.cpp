/*
 * Drags the strands picked at the press, or hands the whole stroke to the elastic path when that
 * setting is on. Classically the weights are assigned once in PreCompute and reused by each
 * BrushMoved, while a line stroke is deferred to PostCompute.
 */
#include "Plumara/Private/Brushes/Elastic/Grab.h"

namespace Quorvel::Plumara::Brushes {

bool Grab::PreCompute(const Vector2f& cursor) {
    if (IsElastic()) return ElasticPreCompute(cursor);
    BeginLineStroke(cursor);
    const bool started = Base::PreCompute(cursor);
    // BrushMoved does not assign weights again, so these decide how firmly each point is held for
    // the rest of the drag.
    AssignWeights(false);
    lockBrushOnMouseDown_ = !parameters_.GetIsCenterMoving();
    return started;
}

void Grab::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (IsElastic()) return ElasticBrushMoved(previous, current, buttons);
    if (MoveLineStroke(current)) return;
    Base::BrushMoved(previous, current, buttons);
    MoveBothSides(GetBrushDirectionVector(previous, current), GetDragAmount(previous, current));
}

void Grab::PostCompute() {
    if (IsElastic()) return ElasticPostCompute();
    if (IsLineShape()) {
        BrushLineActive = false;
        // The strands picked at the press give way to those along the finished line.
        ClearAffectList();
        UpdateAffectList(BrushLinePointStart, BrushLinePointEnd, false);
        if (affected_.empty() && mirrorAffected_.empty()) return AbandonStroke();
        AssignWeights(false);
        MoveBothSides(GetBrushDirectionVector(BrushLinePointStart, BrushLinePointEnd),
                      GetDragAmount(BrushLinePointStart, BrushLinePointEnd));
    }
    PostProcessAffectedStrands(parameters_.GetResampleStrands(), false, true);
    Base::PostCompute();
}

}  // namespace Quorvel::Plumara::Brushes
