// How the brushes change guide shapes: moves along the drag, turns about the brush axis, and the tidying at the end.

#include <algorithm>
#include <vector>

#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Brushes/StrandMoves.h"
#include "Plumara/Private/Editing/GuideControlPointsData.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"

namespace Quorvel::Plumara::Brushes {
namespace {

// Falls back to the identity when the hair has no per-strand transforms or the read fails, which
// treats the strand's points as already in object space.
Xform3f GetStrandToObject(const IHair& hair, int strand) {
    Xform3f transform = Xform3f::Identity();
    if (hair.HasStrandToObjectTransforms() && !hair.GetStrandToObjectTransforms(strand, 1, &transform))
        transform = Xform3f::Identity();
    return transform;
}

/// Reads a strand's points in strand space; false for a strand whose points cannot be read.
bool ReadStrand(const IHair& hair, int strand, std::vector<Vector3f>& points) {
    const int count = hair.GetStrandPointCount(strand);
    if (count < 0) return false;
    points.resize(count);
    return hair.GetStrandPoints(strand, 0, count, points.data(), IHair::Strand);
}

// The buffer is reused from strand to strand, so it is zeroed first and no weight of the strand
// before can carry over.
void ReadWeights(const IGuidesEditor& editor, int strand, int count, std::vector<float>& weights) {
    weights.assign(count, 0.0f);
    editor.GetVertexWeights(strand, 0, count, weights.data());
}

/// Applies a transform to the points past the root, which stays exactly where it is.
void TransformTail(const Xform3f& transform, Span<Vector3f> points) {
    for (int i = 1; i < points.size(); ++i) points[i] = transform * points[i];
}

}  // namespace

// Both settings together choose the bend within the frame's plane; otherwise the control points do
// the move, and the frame is ignored.
void Base::MoveGuides(const Vector3f& direction, float factor, const Xform3f& frame, Span<const int> strands) const {
    if (parameters_.GetUse2dField() && parameters_.GetPreserveStrandLength()) {
        DoMoveGuidesOld(direction, factor, frame, strands);
    } else {
        DoMoveGuides(direction, factor, frame, strands);
    }
}

// Works on the lists left by the latest pick, so a pick has to come first. With mirroring on, a
// strand in both lists is moved twice, once by the drag and once by its reflection.
void Base::MoveBothSides(const Vector3f& drag, float amount) const {
    MoveGuides(drag, amount, brushToWorld_, affected_);
    if (!parameters_.IsMirroringBrushChanges()) return;
    // The mirror's axes take the drag across; its translation does not move a direction.
    const Xform3f mirror = parameters_.GetBrushMirrorPlaneObjectTransform();
    MoveGuides(TransformVector(mirror, drag), amount, mirror * brushToWorld_, mirrorAffected_);
}

void Base::DoMoveGuides(const Vector3f& direction, float factor, const Xform3f&, Span<const int> strands) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    // The drag arrives in world space and is handed on in object space: for an object scaled by 2,
    // a world drag of 4 becomes 2.
    const Vector3f objectDirection = TransformVector(Inverse(GetObjectToWorld()), direction);
    const GuideGeometryOptimizer::Options options{.optimize = parameters_.GetOptimizeStrandGeometry(),
                                                  .preserveLength = parameters_.GetPreserveStrandLength(),
                                                  .totalLengthOnly = !parameters_.GetPreserveSegmentLength()};
    GuideControlPointsData controlPoints;
    for (const int strand : strands) {
        // With strength 0.8, factor 0.5 and a selection value of 0.5, the strand gets 0.2. The
        // selection value is 1 unless only selected strands are affected.
        const float amount = parameters_.GetStrength(true) * factor * GetSelectionFactor(hair, strand);
        controlPoints.Move(hair, *editor, strand, objectDirection, amount, options, false, 1);
    }
}

void Base::DoMoveGuidesOld(const Vector3f& direction, float factor, const Xform3f& frame,
                           Span<const int> strands) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    const Xform3f worldToFrame = Inverse(frame);
    const Vector3f frameDirection = TransformVector(worldToFrame, direction);
    // Only the part of the drag in the frame's XY plane bends the strand; movement along its Z
    // axis is dropped.
    const Vector2f drag(frameDirection.x(), frameDirection.y());
    const Xform3f objectToFrame = worldToFrame * GetObjectToWorld();

    std::vector<Vector3f> points;
    std::vector<float> weights;
    for (const int strand : strands) {
        if (!ReadStrand(hair, strand, points)) continue;
        const float amount = parameters_.GetStrength(true) * factor * GetSelectionFactor(hair, strand);
        // Reads right to left: strand to object, object to world, world to frame. It is rebuilt in
        // the loop because strands can have transforms of their own.
        const Xform3f strandToFrame = objectToFrame * GetStrandToObject(hair, strand);
        ReadWeights(*editor, strand, static_cast<int>(points.size()), weights);
        for (Vector3f& point : points) point = strandToFrame * point;
        // Kept in frame space before the bend, so that the root can be put back whatever the bend
        // does to the first point.
        const Vector3f root = points.empty() ? Vector3f() : points[0];
        StrandMoves::BendInPlane(points, weights, drag, amount);
        TransformTail(Inverse(strandToFrame), points);
        if (!points.empty()) points[0] = Inverse(strandToFrame) * root;
        hair.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
    }
}

void Base::TransformGuides(const Vector2f& previous, const Vector2f& current, Span<const int> strands,
                           const Xform3f& frame, TargetFunction target) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    // The vertical part of the drag alone picks the way round; a purely sideways drag gives -1.
    const float sign = current.y() - previous.y() > 0 ? 1.0f : -1.0f;
    // Object space into the frame: the strands turn about the frame's own axis and centre.
    const Xform3f objectToFrame = Inverse(frame) * GetObjectToWorld();
    // A tenth per pixel, at most 1: a step of 4 pixels gives 0.4, and 10 or more give 1.
    const float amount = std::min(Distance(current, previous) * 0.1f, 1.0f);
    const StrandMoves::Smoothing smoothing{.factor = parameters_.TransformSmoothing,
                                           .uniform = parameters_.UniformTransformSmoothing};

    std::vector<Vector3f> points;
    std::vector<float> weights;
    for (const int strand : strands) {
        if (!ReadStrand(hair, strand, points)) continue;
        const int count = static_cast<int>(points.size());
        // A strand with no point past its root has nothing to turn and is written back as read.
        if (count >= 2) {
            const Xform3f strandToFrame = objectToFrame * GetStrandToObject(hair, strand);
            const Xform3f frameToStrand = Inverse(strandToFrame);
            ReadWeights(*editor, strand, count, weights);
            float k = parameters_.GetStrength(true) * amount * GetSelectionFactor(hair, strand);
            k *= GetStrandShare();
            // Saved in strand space before the conversion, so that the root returns unchanged,
            // without the rounding of a round trip through the frame.
            const Vector3f root = points[0];
            for (Vector3f& point : points) point = strandToFrame * point;
            StrandMoves::TurnAzimuths(points, weights, k, sign, target, smoothing);
            TransformTail(frameToStrand, points);
            points[0] = root;
        }
        hair.SetStrandPoints(strand, 0, count, points.data(), IHair::Strand);
    }
}

void Base::ResampleGuides(Span<const int> strands) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    std::vector<Vector3f> points;
    for (const int strand : strands) {
        if (!ReadStrand(hair, strand, points)) continue;
        GuideGeometryOptimizer::Resample(points);
        // The size is read after resampling, so that the write matches what the vector then holds.
        hair.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
    }
}

// Covers the strands picked at any time since the press, not just those under the brush at the
// release: the index lists are rebuilt at each pick, while the flags accumulate. Asking for
// segment lengths has no effect unless lengths are preserved at all.
void Base::PostProcessAffectedStrands(bool resample, bool preserveLength, bool preserveSegmentLength) const {
    if (!resample && !preserveLength) return;
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    const IHair& before = editor->GetGuidesBeforeEditing();
    const auto flagged = [](const std::vector<bool>& flags, int strand) {
        // The flags can be shorter than the strand count, as the mirror's are when mirroring is
        // off; a strand past their end counts as untouched.
        return strand < static_cast<int>(flags.size()) && flags[strand];
    };

    std::vector<Vector3f> points, reference;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        // One pass over both sets of flags tidies a strand once even when both sides picked it.
        if (!flagged(affectedFlags_, strand) && !flagged(mirrorAffectedFlags_, strand)) continue;
        if (!ReadStrand(hair, strand, points)) continue;
        // A strand that the stroke created has nothing to keep the length of.
        if (preserveLength && strand < before.GetStrandCount() && ReadStrand(before, strand, reference) &&
            reference.size() == points.size()) {
            if (preserveSegmentLength) {
                GuideGeometryOptimizer::PreserveLengths(reference, points, true);
            } else {
                GuideGeometryOptimizer::PreserveTotalLength(reference, points, true);
            }
        }
        // Comes after the length step, which needs as many points as the strand had before
        // editing.
        if (resample) GuideGeometryOptimizer::Resample(points);
        hair.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
    }
}

}  // namespace Quorvel::Plumara::Brushes
