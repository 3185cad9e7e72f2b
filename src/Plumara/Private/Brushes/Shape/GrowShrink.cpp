/*
 * Changes guide lengths by the vertical part of a drag. The press caches the shape of each picked
 * guide and sets the length scale to 1; each move adds its step to the scale, and ScaleGuides lays
 * the guides along the cached shapes by it. In whole-strand mode the present points are scaled by
 * the step instead. A line stroke does the picking, caching and scaling together in PostCompute,
 * which also drops the cached shapes.
 */
#include "Plumara/Private/Brushes/Shape/GrowShrink.h"

#include <cmath>

#include "NativeTools/Assert.h"
#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {
namespace {

/// The least that the length scale falls to, so that a strand never collapses or turns through its root.
constexpr float SmallestLengthScale = 0.001f;
/// Each pixel of an upward drag grows the strands by a hundredth.
constexpr float GrowthPerPixel = 0.01f;

}  // namespace

// The strips come out in the order of `strands`, one for each, so that ScaleGuides can pair them
// by position. Without an editor the list is left empty.
void GrowShrink::GeneratedCachedStrips(const std::vector<int>& strands, std::vector<ArcLength>& strips) const {
    strips.clear();
    if (!Editor()) return;
    const IHair& hair = Editor()->GetGuides();
    for (const int strand : strands) strips.emplace_back(hair.GetStrandPoints(strand, IHair::Strand));
}

void GrowShrink::CacheStrips() {
    GeneratedCachedStrips(affected_, strips_);
    if (parameters_.IsMirroringBrushChanges()) GeneratedCachedStrips(mirrorAffected_, mirrorStrips_);
    lengthScale_ = 1;
}

bool GrowShrink::PreCompute(const Vector2f& cursor) {
    BeginLineStroke(cursor);
    if (!Base::PreCompute(cursor)) return false;
    // The caching reads the affected lists, so it comes after the base has handled the press.
    CacheStrips();
    return true;
}

float GrowShrink::GetStep(const Vector2f& previous, const Vector2f& current, bool shrink) const {
    // With absolute drags 30 pixels up or down both give 0.3, or -0.3 when shrinking. Otherwise 30
    // up give 0.3 and 30 down give -0.3, as y runs downwards.
    if (parameters_.GrowShrinkAbsoluteDrag)
        return std::abs(previous.y() - current.y()) * (shrink ? -1 : 1) * GrowthPerPixel;
    return (previous.y() - current.y()) * GrowthPerPixel;
}

void GrowShrink::Grow(const Vector2f& previous, const Vector2f& current, bool shrink) {
    // The scale sums the steps since the press: at strength 1, 50 pixels up take it from 1 to 1.5,
    // and 50 back down return it to 1.
    lengthScale_ += parameters_.GetStrength(true) * GetStep(previous, current, shrink);
    // Written as a negated comparison so that a NaN falls to the smallest scale too.
    if (!(lengthScale_ > SmallestLengthScale)) lengthScale_ = SmallestLengthScale;
    ScaleGuides(previous, current, shrink, affected_, strips_);
    if (parameters_.IsMirroringBrushChanges()) ScaleGuides(previous, current, shrink, mirrorAffected_, mirrorStrips_);
}

void GrowShrink::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (MoveLineStroke(current, buttons)) return;
    // Only this mode picks anew on every move. It can do so because whole-strand scaling does not
    // use the cached strips, which would no longer match the new list.
    if (parameters_.GrowShrinkWholeStrand && parameters_.GrowShrinkAbsoluteDrag) {
        ClearAffectList();
        UpdateAffectList(previous, current, false);
    }
    Grow(previous, current, HasButton(buttons, Alternate));
}

void GrowShrink::PostCompute() {
    if (IsLineShape()) {
        // The whole stroke is one change of length, picked and cached as a press at its start would be.
        BrushLineActive = false;
        PickAndAnchor(BrushLinePointStart, BrushLinePointEnd);
        if (!surfaceMode_) brushToWorld_ = GetScreenPlaneFrame(anchorPoint_);
        // Must follow the picking and come before Grow: it caches the guides just picked and puts
        // the scale back to 1, so that the line's drag counts from there.
        CacheStrips();
        Grow(BrushLinePointStart, BrushLinePointEnd, HasButton(BrushLineModifierButtons, Alternate));
        BrushLineModifierButtons = NoButtons;
    }
    strips_.clear();
    mirrorStrips_.clear();
    Base::PostCompute();
}

void GrowShrink::ScaleGuides(const Vector2f& previous, const Vector2f& current, bool shrink,
                             const std::vector<int>& strands, const std::vector<ArcLength>& strips) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    const float step = parameters_.GetStrength(true) * GetStep(previous, current, shrink);
    const ShapeEdits::LengthLimits limits{parameters_.GetMinLimiter(), parameters_.GetMaxLimiter()};
    const bool wholeStrand = parameters_.GrowShrinkWholeStrand;
    // strips[k] has to be the shape of strands[k], so lists of unequal size change nothing rather
    // than read past the end.
    if (!wholeStrand && !QV_VERIFY_AS(strips.size() == strands.size(), "lineStrips.size() == strandIndices.size()"))
        return;

    for (std::size_t k = 0; k < strands.size(); ++k) {
        const int strand = strands[k];
        std::vector<Vector3f> points = hair.GetStrandPoints(strand, IHair::Strand);
        // Whole-strand steps build on the present points, move after move. The other way passes
        // the scale summed since the press and starts from the cached shape, so errors do not pile
        // up.
        const bool changed = wholeStrand
                                 ? ShapeEdits::ScaleWholeStrand(points, step, limits)
                                 : ShapeEdits::LayAlongCachedStrip(points, strips[k], lengthScale_, step, limits);
        if (changed) hair.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
    }
}

}  // namespace Quorvel::Plumara::Brushes
