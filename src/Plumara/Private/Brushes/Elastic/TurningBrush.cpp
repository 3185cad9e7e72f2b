#include "Plumara/Private/Brushes/Elastic/TurningBrush.h"

namespace Quorvel::Plumara::Brushes {

TurningBrush::TurningBrush(Parameters& parameters, KelvinletType type, TargetFunction target)
    : ElasticBase(parameters), target_(target) {
    kelvinletType_ = type;
    lockBrushOnMouseDown_ = true;
}

bool TurningBrush::PreCompute(const Vector2f& cursor) {
    if (IsElastic()) return ElasticPreCompute(cursor);
    BeginLineStroke(cursor);
    const bool started = Base::PreCompute(cursor);
    // The turn is about the view axis through the anchor, on the surface too.
    brushToWorld_ = GetScreenPlaneFrame(anchorPoint_);
    lockBrushOnMouseDown_ = !parameters_.GetIsCenterMoving();
    return started;
}

void TurningBrush::Turn(const Vector2f& previous, const Vector2f& current) const {
    TransformGuides(previous, current, affected_, brushToWorld_, target_);
    if (parameters_.IsMirroringBrushChanges())
        TransformGuides(previous, current, mirrorAffected_,
                        parameters_.GetBrushMirrorPlaneObjectTransform() * brushToWorld_, target_);
}

void TurningBrush::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (IsElastic()) return ElasticBrushMoved(previous, current, buttons);
    if (MoveLineStroke(current)) return;
    // On the surface the base lays the brush under the cursor again.
    Base::BrushMoved(previous, current, buttons);
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    Turn(previous, current);
}

void TurningBrush::PostCompute() {
    if (IsElastic()) return ElasticPostCompute();
    if (IsLineShape()) {
        // The whole stroke is one turn, picked and anchored as a press at its start would be.
        BrushLineActive = false;
        PickAndAnchor(BrushLinePointStart, BrushLinePointEnd);
        brushToWorld_ = GetScreenPlaneFrame(anchorPoint_);
        if (surfaceMode_) ComputeBrushToWorldTransformFromSurface(BrushLinePointEnd);
        Turn(BrushLinePointStart, BrushLinePointEnd);
    }
    Base::PostCompute();
}

}  // namespace Quorvel::Plumara::Brushes
