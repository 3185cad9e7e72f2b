/*
 * Drag steps are passed on to a brush object held by the parameters, which does the actual editing
 * through the guides editor. Freehand steps go out as the cursor moves, whereas a line stroke is
 * only recorded and then sent as a single step from its start to its end. Either way the step goes
 * through the same weighting, mirroring and change to object space, and the strands are
 * post-processed once at the release.
 */
#include "Plumara/Private/Brushes/UserDefined.h"

#include "Plumara/Private/Brushes/IBrush.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"

namespace Quorvel::Plumara::Brushes {

UserDefined::UserDefined(Parameters& parameters) : Base(parameters) {
    changedComponents_.roots = false;
}

bool UserDefined::PreCompute(const Vector2f& cursor) {
    BeginLineStroke(cursor);
    // This is set before the base class handles the press and is read again at the release of a
    // line stroke.
    lockBrushOnMouseDown_ = !parameters_.GetIsCenterMoving();
    return Base::PreCompute(cursor);
}

void UserDefined::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    // Nothing happens until the release, which applies the whole stroke.
    if (MoveLineStroke(current, buttons)) return;
    Base::BrushMoved(previous, current, buttons);
    ApplyStep(previous, current);
}

void UserDefined::PostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        // The stroke picks the strands it crosses, even when the press's pick is otherwise kept.
        if (lockBrushOnMouseDown_) UpdateAffectList(BrushLinePointStart, BrushLinePointEnd, false);
        Base::BrushMoved(BrushLinePointStart, BrushLinePointEnd, BrushLineModifierButtons);
        ApplyStep(BrushLinePointStart, BrushLinePointEnd);
    }
    // Resampling and the keeping of lengths come after the line's step, so they act on what the
    // brush object has made of the strands.
    PostProcessAffectedStrands(parameters_.GetResampleStrands(), parameters_.GetPreserveStrandLength(),
                               parameters_.GetPreserveSegmentLength());
    Base::PostCompute();
}

void UserDefined::ApplyStep(const Vector2f& previous, const Vector2f& current) {
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    const Vector3f direction = GetBrushDirectionVector(previous, current);
    const float strength = GetDragAmount(previous, current);
    ApplyToStrands(direction, strength, affected_);
    if (parameters_.IsMirroringBrushChanges()) {
        // Only the direction is mirrored; both sides get the same strength.
        const Vector3f mirrored = TransformVector(parameters_.GetBrushMirrorPlaneObjectTransform(), direction);
        ApplyToStrands(mirrored, strength, mirrorAffected_);
    }
}

void UserDefined::ApplyToStrands(const Vector3f& worldDirection, float strength, Span<const int> strands) const {
    IGuidesEditor* editor = Editor();
    const std::shared_ptr<IBrush>& brush = parameters_.GetUserBrush();
    if (!editor || !brush) return;
    // The inverse takes the drag from world to object space. For guides scaled by 2, a world drag
    // of (4, 0, 0) becomes (2, 0, 0), while `strength` is passed on unchanged.
    const Vector3f direction = TransformVector(Inverse(editor->GetObjectToWorldTransform()), worldDirection);
    brush->ApplyToStrandList(*editor, parameters_, direction, strength, strands);
}

}  // namespace Quorvel::Plumara::Brushes
