/*
 * Keeps a fixed number of control points on each guide and turns the selected ones into vertex
 * weights that steer edits of the guides. InitFromGuides sizes the lists and then runs Update,
 * which hands the weights to the editor before it refreshes positions and influence ranges,
 * because the ranges are found from those weights. Move and Transform read the weights back from
 * the editor, work in strand space and write the points to the guides, while MoveElastic works in
 * object space without weights. Control points lie in flat lists, at strand * countPerStrand_ + c,
 * and the selection uses the same order.
 */
#include "Plumara/Private/Editing/GuideControlPointsData.h"

#include <cfloat>

#include "NativeTools/Log.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Strands/PointBlend.h"
#include "Plumara/Private/Strands/PointsCopy.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// Guides of up to 64 points are handled without a heap allocation.
template <class T>
using PerPoint = boost::container::small_vector<T, 64>;

/// Empty for a guide that is not there.
PerPoint<Vector3f> ReadPoints(const IHair& guides, int strand, IHair::CoordinateSpace space) {
    const bool exists = strand >= 0 && strand < guides.GetStrandCount();
    PerPoint<Vector3f> points(exists ? std::max(guides.GetStrandPointCount(strand), 0) : 0);
    // A failed read also gives an empty list, so callers need a single test for a guide they can't
    // use.
    if (!guides.GetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), space)) points.clear();
    return points;
}

/// The weights from the second point on; zeros where the editor has none.
PerPoint<float> ReadWeights(const IGuidesEditor& editor, int strand, size_t pointCount) {
    // Element i belongs to point i + 1. The guide must have at least one point, as 0 - 1 would
    // wrap round to a huge size; callers return on empty points first.
    PerPoint<float> weights(pointCount - 1);
    editor.GetVertexWeights(strand, 1, static_cast<int>(weights.size()), weights.data());
    return weights;
}

// Guides without transforms have their strand space taken as object space.
Xform3f GetStrandToObject(const IHair& guides, int strand) {
    const Span<const Xform3f> transforms = guides.ReadStrandToObjectTransforms();
    return strand < transforms.size() ? transforms[strand] : Xform3f::Identity();
}

/// The last point at or before a position along the guide.
int GetPointBefore(float position, int pointCount) {
    // Rounds down: halfway along 6 points is 0.5 * 5 = 2.5, so point 2. Positions outside 0 to 1
    // end up at the root or the tip.
    return static_cast<int>(Saturate(position) * static_cast<float>(pointCount - 1));
}

Vector3f GetPointAt(Span<const Vector3f> points, float position) {
    const int before = GetPointBefore(position, points.size());
    // The tip has no next point to blend with; a guide of one point ends here too.
    if (before == points.size() - 1) return points.back();
    const float along = Saturate(position) * static_cast<float>(points.size() - 1);
    const PointBlend blend = MustKeepSharedAlong(points) ? BlendKeepingShared : Blend;
    // With 5 points, position 0.6 is 2.4 segments along, which blends points 2 and 3 by 0.4.
    return blend(points[before], points[before + 1], along - static_cast<float>(before));
}

}  // namespace

void GuideControlPointsData::InitFromGuides(const IHair& guides, IGuidesEditor& editor) {
    const size_t strandCount = guides.GetStrandCount();
    controlPoints_.resize(strandCount * countPerStrand_);
    // The value true goes to added elements alone, so new control points start selected and
    // existing ones keep their state.
    controlPointSelection_.resize(controlPoints_.size(), true);
    influenceRanges_.resize(strandCount);
    Update(guides, editor);
}

void GuideControlPointsData::InitFromGuides(const IHair& guides, IGuidesEditor& editor, int countPerStrand) {
    // The count is divided by throughout, so it may not be 0.
    countPerStrand = std::max(countPerStrand, 1);
    if (countPerStrand != countPerStrand_) {
        countPerStrand_ = countPerStrand;
        const size_t count = static_cast<size_t>(guides.GetStrandCount()) * countPerStrand;
        // The member first gets an empty selection of the new size, from which SetCPSelection
        // works out the number of strands, and the old flags are then fitted into it. Passing them
        // before the resize would fit them to the wrong layout.
        SetCPSelection(std::exchange(controlPointSelection_, std::vector<bool>(count)));
    }
    InitFromGuides(guides, editor);
}

void GuideControlPointsData::Update(const IHair& guides, IGuidesEditor& editor) {
    const int controlPointCount = GetControlPointCount(), strandCount = guides.GetStrandCount();
    if (controlPointCount == 0) return;
    // Guides that have gained or lost strands must go through InitFromGuides first.
    QV_REQUIRE(controlPointCount == countPerStrand_ * strandCount);

    editor.PrepareVertexWeights();
    std::vector<float> weights;
    for (int strand = 0; strand < strandCount; ++strand) {
        // ComputeWeights skips the root and returns early for strands without a selection, so it
        // relies on zeros being there already.
        weights.assign(std::max(guides.GetStrandPointCount(strand), 0), 0);
        ComputeWeights(strand, weights);
        editor.SetVertexWeights(strand, 0, static_cast<int>(weights.size()), weights.data());
    }
    // Comes last because the influence ranges are worked out from the weights just set.
    UpdateControlPointPositions(guides, editor);
}

// Splits the guide into equal parts and puts one control point at the same place in each: with 4
// per strand and a positionOnStrand_ of 0.5 they lie at 0.125, 0.375, 0.625 and 0.875.
float GuideControlPointsData::GetPositionAlongStrand(int controlPoint) const {
    return (static_cast<float>(controlPoint) + positionOnStrand_) / static_cast<float>(countPerStrand_);
}

float GuideControlPointsData::GetFalloff(float distance, float segmentLength) const {
    // A point within half a segment gets full weight, so an influence_ shorter than the spacing of
    // the points can still take hold of the nearest one.
    if (distance <= segmentLength / 2) return 1;
    if (!useSmoothFalloff_) return distance <= influence_ ? 1 : 0;
    // With an influence_ of 0.4, a distance of 0.2 gives 0.5. An influence_ of 0 is not divided
    // by, since no distance is below it.
    return distance < influence_ ? 0.5f + 0.5f * std::cos(Geometry::Pi * distance / influence_) : 0;
}

void GuideControlPointsData::ComputeWeights(int strand, Span<float> weights) const {
    const auto source = useSoftSelection_ ? softSelectionSources_.find(strand) : softSelectionSources_.end();
    // Under soft selection a strand may be ruled by another one: it takes the selected control
    // points of its source in place of its own. Strands without a source decide for themselves.
    const int deciding = source == softSelectionSources_.end() ? strand : source->second;
    if (!IsCPSelectedForStrand_Any(deciding)) return;

    const float step = GetPointPosition(1, weights.size());
    for (int point = 1; point < weights.size(); ++point) {
        // The falloffs of the selected control points add up, so the sum may pass 1 where they
        // overlap.
        float weight = 0;
        for (int c = 0; c < countPerStrand_; ++c)
            if (controlPointSelection_[deciding * countPerStrand_ + c])
                weight += GetFalloff(std::abs(static_cast<float>(point) * step - GetPositionAlongStrand(c)), step);
        // Attenuates the sum before it is clamped: 1.3 at a strength of 0.5 gives 0.65, while
        // clamping first would give 0.5.
        if (strandStrengthAttenuationDiagram_)
            weight *= strandStrengthAttenuationDiagram_->Evaluate(GetPointPosition(point, weights.size()));
        weights[point] = Saturate(weight);
    }
}

void GuideControlPointsData::UpdateControlPointPositions(const IHair& guides, const IGuidesEditor& editor) {
    for (int index = 0; index < GetControlPointCount(); ++index) UpdateControlPointPosition(index, guides, editor);
}

void GuideControlPointsData::UpdateControlPointPosition(int index, const IHair& guides, const IGuidesEditor& editor) {
    const int strand = index / countPerStrand_, controlPoint = index % countPerStrand_;
    if (index < 0 || index >= GetControlPointCount() || strand >= guides.GetStrandCount()) {
        QV_LOG_WARNING("Invalid strand index {} in UpdateControlPointPosition", strand);
        return;
    }
    const PerPoint<Vector3f> points = ReadPoints(guides, strand, IHair::Object);
    // If the points can't be read, the control point keeps its last position.
    if (!points.empty()) controlPoints_[index] = GetPointAt(points, GetPositionAlongStrand(controlPoint));
    // The range belongs to the whole strand, so it is refreshed once, along with the strand's
    // first control point.
    if (controlPoint == 0) UpdateStrandInfluencePoints(strand, guides, editor);
}

void GuideControlPointsData::UpdateStrandInfluencePoints(int strand, const IHair& guides, const IGuidesEditor& editor) {
    if (strand >= 0 && strand < GetStrandCount())
        influenceRanges_[strand] = GetInfluenceLimitPointsInObjectCoordinates(guides, editor, strand);
}

auto GuideControlPointsData::GetInfluenceLimitPointsInObjectCoordinates(const IHair& guides,
                                                                        const IGuidesEditor& editor, int strand)
    -> InfluenceRange {
    const PerPoint<Vector3f> points = ReadPoints(guides, strand, IHair::Object);
    if (points.empty()) return {};
    const PerPoint<float> weights = ReadWeights(editor, strand, points.size());

    const auto tip = static_cast<unsigned>(weights.size());
    unsigned first = 0, last = 0;
    // Widens the weighted stretch by one point at each end, within the guide. With 7 points and
    // weights on 3 and 4, first becomes 2 and last ends at 5. As last is at least 1 once a weight
    // is found, 0 can mean that none was. Without weights both ends stay at the root.
    for (unsigned point = 1; point <= tip; ++point) {
        // Written as a negation so that a weight that is not a number is skipped as well.
        if (!(weights[point - 1] >= FLT_MIN)) continue;
        if (last == 0) first = point - 1;
        last = std::min(point + 1, tip);
    }
    return {points[first], points[last], first, last};
}

auto GuideControlPointsData::GetInfluencePoints(int strand) const -> InfluenceRange {
    return strand >= 0 && strand < GetStrandCount() ? influenceRanges_[strand] : InfluenceRange();
}

void GuideControlPointsData::Move(IHair& guides, const IGuidesEditor& editor, int strand, const Vector3f& offset,
                                  float amount, const GuideGeometryOptimizer::Options& options, bool resample,
                                  int iterations) {
    PerPoint<Vector3f> points = ReadPoints(guides, strand, IHair::Strand);
    if (points.empty()) return;
    const PerPoint<float> weights = ReadWeights(editor, strand, points.size());
    const Xform3f strandToObject = GetStrandToObject(guides, strand);
    // The offset comes in object space and the points are in strand space. It is turned as a
    // direction, so the strand's position does not shift it.
    const Vector3f strandOffset = TransformVector(Inverse(strandToObject), offset);

    if (options.optimize) {
        GuideGeometryOptimizer::Move(points, weights, strandOffset, amount, options, iterations);
    } else {
        GuideGeometryOptimizer::LegacyMoveBrush(points, weights, strandOffset, options.preserveLength, amount);
    }
    if (resample) GuideGeometryOptimizer::Resample(points);
    guides.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
    // Carries the stored control points along with the new shape, without a full Update.
    FollowPoints(strand, points, strandToObject);
}

// Stored control points and ranges are left alone here; UpdateControlPointPositions brings them up
// to date.
void GuideControlPointsData::Transform(IHair& guides, const IGuidesEditor& editor, int strand, const Xform3f& transform,
                                       float amount, const GuideGeometryOptimizer::Options& options,
                                       bool resample) const {
    PerPoint<Vector3f> points = ReadPoints(guides, strand, IHair::Strand);
    if (points.empty()) return;
    const PerPoint<float> weights = ReadWeights(editor, strand, points.size());
    const Xform3f strandToObject = GetStrandToObject(guides, strand);

    // The transform is meant in object space. Read from right to left, the points go out to object
    // space, are transformed there and come back.
    GuideGeometryOptimizer::Transform(points, weights, Inverse(strandToObject) * transform * strandToObject, amount,
                                      options);
    if (resample) GuideGeometryOptimizer::Resample(points);
    guides.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
}

void GuideControlPointsData::MoveElastic(IHair& guides, int strand, const Vector3f& center, const Vector3f& force,
                                         float amount, bool preserveLength, bool resample) {
    PerPoint<Vector3f> points = ReadPoints(guides, strand, IHair::Object);
    if (points.empty()) return;
    // The points are changed in place below, while PreserveLengths still needs the old ones to
    // compare with.
    const PointsCopy before(points);
    const std::vector<Vector3f> displacements = kelvinlet_.GetDisplacements(center, force, amount, before, true);
    for (size_t i = 0; i < points.size(); ++i) points[i] += displacements[i];

    if (preserveLength) GuideGeometryOptimizer::PreserveLengths(before, points, true);
    if (resample) GuideGeometryOptimizer::Resample(points);
    guides.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
    // The points are in object space already, hence the identity.
    FollowPoints(strand, points, Xform3f::Identity());
}

// Needs at least one point. It takes the point at or before each position without blending, unlike
// UpdateControlPointPosition.
void GuideControlPointsData::FollowPoints(int strand, Span<const Vector3f> points, const Xform3f& pointsToObject) {
    if (strand >= GetStrandCount()) return;
    const auto pointBefore = [&](float position) {
        return pointsToObject * points[GetPointBefore(position, points.size())];
    };
    for (int c = 0; c < countPerStrand_; ++c)
        controlPoints_[strand * countPerStrand_ + c] = pointBefore(GetPositionAlongStrand(c));
    // Just the two end positions are moved, and the indices found from the weights stay. A place
    // beyond the guide is clamped: a control point at 0.125 with an influence_ of 0.2 reaches to
    // -0.075, which is the root.
    influenceRanges_[strand].first = pointBefore(GetPositionAlongStrand(0) - influence_);
    influenceRanges_[strand].last = pointBefore(GetPositionAlongStrand(countPerStrand_ - 1) + influence_);
}

Vector3f GuideControlPointsData::GetAverage(int first, int last, bool all) const {
    Vector3f sum;
    int count = 0;
    for (int index = std::max(first, 0); index < std::min(last, GetControlPointCount()); ++index) {
        if (!all && !controlPointSelection_[index]) continue;
        sum += controlPoints_[index];
        ++count;
    }
    // With nothing to average, the empty sum is returned instead of being divided by 0.
    return count > 0 ? sum / static_cast<float>(count) : sum;
}

Vector3f GuideControlPointsData::GetCPAverage(bool all) const {
    return GetAverage(0, GetControlPointCount(), all);
}

Vector3f GuideControlPointsData::GetCPAverageForStrand(int strand, bool all) const {
    return GetAverage(strand * countPerStrand_, (strand + 1) * countPerStrand_, all);
}

// The root mean square of the distances from the control points to both ends of their strand's
// influence range. One control point with ends at 3 and 4 gives sqrt((9 + 16) / 2), about 3.54.
float GuideControlPointsData::GetRmsInfluenceRadius(bool all) const {
    float sum = 0;
    int count = 0;
    for (int index = 0; index < GetControlPointCount(); ++index) {
        if (!all && !controlPointSelection_[index]) continue;
        const InfluenceRange range = GetInfluencePoints(index / countPerStrand_);
        sum += DistanceSquared(controlPoints_[index], range.first) + DistanceSquared(controlPoints_[index], range.last);
        count += 2;
    }
    return count > 0 ? std::sqrt(sum / static_cast<float>(count)) : 0;
}

void GuideControlPointsData::SetCPSelected(int index, bool isSelected) {
    if (index >= 0 && index < std::ssize(controlPointSelection_)) controlPointSelection_[index] = isSelected;
}

// Accepts a selection made with another number of control points per strand, which is worked out
// from its length. For 10 strands with 3 each, a list of 20 flags holds 2 per strand: those are
// copied and the third is cleared.
void GuideControlPointsData::SetCPSelection(const std::vector<bool>& selection) {
    const size_t count = countPerStrand_, strandCount = controlPointSelection_.size() / count;
    if (strandCount == 0) return;
    const size_t givenCount = selection.size() / strandCount;

    std::vector<bool> fitted(controlPointSelection_.size());
    for (size_t strand = 0; strand < strandCount; ++strand)
        for (size_t c = 0; c < std::min(count, givenCount); ++c)
            fitted[strand * count + c] = selection[strand * givenCount + c];
    controlPointSelection_ = std::move(fitted);
}

bool GuideControlPointsData::IsCPSelectedForStrand_Any(int strand, const std::vector<bool>& selection) const {
    if (strand < 0) return false;
    const size_t first = static_cast<size_t>(strand) * countPerStrand_;
    // Stops at the end of the selection, so a strand beyond it counts as not selected.
    for (size_t index = first; index < std::min(first + countPerStrand_, selection.size()); ++index)
        if (selection[index]) return true;
    return false;
}

// One selected control point is enough to select its strand.
void GuideControlPointsData::SetHairSelectionFromCPSelection(IHair& guides) const {
    const StrandKeys ids(guides);
    std::vector<StrandId> selected;
    for (int strand = 0; strand < guides.GetStrandCount(); ++strand)
        if (IsCPSelectedForStrand_Any(strand)) selected.push_back(ids[strand]);
    guides.SetSelectedStrandIdSet(selected);
}

void GuideControlPointsData::AddCPSelectionFromStrandIndices(Span<const int> strands) {
    for (const int strand : strands) {
        // A strand with some control points selected keeps that choice; the others get all of
        // theirs selected.
        if (strand < 0 || strand >= GetStrandCount() || IsCPSelectedForStrand_Any(strand)) continue;
        for (int c = 0; c < countPerStrand_; ++c) SetCPSelected(strand * countPerStrand_ + c, true);
    }
}

void GuideControlPointsData::AddCPSelectionFromHairSelection(const IHair& guides) {
    std::vector<StrandId> ids;
    guides.GetSelectedStrandIdSet(ids);
    std::vector<int> strands(ids.begin(), ids.end());
    // Without ids the set holds strand indices, and the copy above is already right. With ids, the
    // lookup overwrites the copy, and if it fails nothing is selected.
    if (guides.HasStrandIds() && !guides.GetStrandIndices(ids.data(), static_cast<int>(ids.size()), strands.data()))
        return;
    AddCPSelectionFromStrandIndices(strands);
}

// Just stores the settings; the weights follow at the next Update. The sources map a strand to the
// one whose control points rule it.
void GuideControlPointsData::SetSoftSelectionParameters(bool use, int ringCount, float reach,
                                                        std::map<int, int> sources) {
    useSoftSelection_ = use;
    softSelectionRingCount_ = ringCount;
    softSelectionReach_ = reach;
    softSelectionSources_ = std::move(sources);
}

}  // namespace Quorvel::Plumara
