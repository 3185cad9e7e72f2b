#include "Plumara/Private/Brushes/Guide/GuideEdits.h"

#include <algorithm>

#include "Plumara/Private/Brushes/ArcLength.h"
#include "Plumara/Private/Strands/PointBlend.h"

namespace Quorvel::Plumara::Brushes::GuideEdits {

namespace {

/// A paint step moves a per-strand value a tenth of its amount.
constexpr float StrandPaintRate = 0.1f;
/// A weight below this leaves a point unpainted.
constexpr float UnpaintedWeight = 0.0001f;
/// How far past the last painted point a painted position ends, as a share of the strand.
constexpr float PaintedPositionMargin = 0.01f;

/// `RevertStrand` by the blend given.
template <PointBlend blend>
void RevertStrandBy(Span<Vector3f> points, Span<const Vector3f> reference, Span<const float> weights, float strength) {
    for (int i = 0; i < points.size(); ++i) {
        const float f = std::clamp(weights[i] * strength, 0.0f, 1.0f);
        points[i] = blend(points[i], reference[i], f);
    }
}

}  // namespace

bool CutStrand(Span<Vector3f> points, Span<const float> weights) {
    const int n = points.size();
    if (n < 2) return false;
    int i = 1;
    while (i < n && !(weights[i] > 0)) ++i;
    if (i == n) return false;
    const float t = weights[i];
    const ArcLength arc(points);
    // The points spread up to the cut, the cut too, are the length up to it over the segments apart.
    const float before = arc.GetLengthTo(i - 1), upToCut = before + (1 - t) * (arc.GetLengthTo(i) - before);
    const bool keepShared = arc.MustKeepSharedAt(upToCut / arc.GetLength() / static_cast<float>(n - 1));
    const Vector3f cut = (keepShared ? BlendKeepingShared : Blend)(points[i], points[i - 1], t);

    // The cut lies on segment i, so the strand up to it is the old one up to point i - 1 and then on to the cut.
    const float cutLength = arc.GetLengthTo(i - 1) + Distance(cut, points[i - 1]);
    for (int j = 1; j < n - 1; ++j)
        points[j] = arc.GetPointAtLength(cutLength * static_cast<float>(j) / (n - 1), keepShared);
    points[n - 1] = cut;
    return true;
}

void RevertStrand(Span<Vector3f> points, Span<const Vector3f> reference, Span<const float> weights, float strength) {
    if (MustKeepSharedAlong(points)) return RevertStrandBy<BlendKeepingShared>(points, reference, weights, strength);
    RevertStrandBy<Blend>(points, reference, weights, strength);
}

std::set<StrandId> ComposeSelection(const std::set<StrandId>& selected, Span<const StrandId> affected,
                                    ModifierButtons buttons, const SelectButtons& selectButtons) {
    std::set<StrandId> result;
    if (buttons == selectButtons.add) {
        result = selected;
        result.insert(affected.begin(), affected.end());
    } else if (buttons == selectButtons.remove) {
        result = selected;
        for (const StrandId id : affected) result.erase(id);
    } else if (buttons == NoButtons || buttons == Shift) {
        result.insert(affected.begin(), affected.end());
    }
    return result;
}

float PaintStrandValue(float value, float amount, bool additive, float paintValue) {
    const float j = StrandPaintRate * amount;
    return additive ? value + j : value * (1 - j) + paintValue * j;
}

float PaintVertexValue(float value, float weightedAmount, bool additive, float paintValue) {
    if (additive) return value + weightedAmount * paintValue;
    return weightedAmount * paintValue + (1 - weightedAmount) * value;
}

float GetPaintedPosition(Span<const float> weights) {
    const int n = weights.size();
    if (n < 2) return PaintedPositionMargin;
    int a = 1;
    while (a < n && !(weights[a] < UnpaintedWeight)) ++a;
    return static_cast<float>(a) / static_cast<float>(n - 1) + PaintedPositionMargin;
}

}  // namespace Quorvel::Plumara::Brushes::GuideEdits
