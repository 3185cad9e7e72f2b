/*
 * Keeps a ramp as a list of knots and edits it one current knot at a time. SetCurPt finds or adds
 * that knot, and the other edits act on it through currentPointIndex_. An edit that can change the
 * order of the knots sorts them and then looks its knot up again by id. Those edits hold mutex_
 * and most end in FinishChange, which numbers the knots and then tells the owner. The owner is
 * thus called with the lock held and must not start another such edit from CurveChanged.
 */
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"

#include <algorithm>
#include <cfloat>

#include "NativeTools/Saturate.h"

namespace Quorvel::Plumara {
namespace {

// The guards lie half a unit outside [0, 1], so a knot whose position was saturated to that range
// never sorts past them.
constexpr float FirstGuardPosition = -0.5f;
constexpr float LastGuardPosition = 1.5f;
constexpr float MiddlePosition = 0.6f;
constexpr float MiddleValue = 0.4f;

// With y = -0.3 the result is -0.3 without positiveOnly, 0 with it, and 0.3 with both flags.
// mirrorNegative alone has no effect.
float ClampValue(float y, bool positiveOnly, bool mirrorNegative) {
    if (y >= 0 || !positiveOnly) return y;
    return mirrorNegative ? -y : 0;
}

}  // namespace

CurveDiagramData::CurveDiagramData() {
    SetRamp(false);
}

// ramp_ is left to its default initializer, which binds it to the new curve and not to the one
// copied from.
CurveDiagramData::CurveDiagramData(const CurveDiagramData& other) : RampFunction(), knots_(other.knots_) {
    RebuildCache();
}

CurveDiagramData& CurveDiagramData::operator=(const CurveDiagramData& other) {
    knots_ = other.knots_;
    currentPointIndex_ = -1;
    RebuildCache();
    return *this;
}

// Both directions share the middle knot: rising gives 0, 0.4, 1 and falling 1, 0.4, 0 at positions
// 0, 0.6 and 1.
void CurveDiagramData::SetRamp(bool rising) {
    SetThreeKnots(rising ? 0 : 1, MiddleValue, rising ? 1 : 0);
}

void CurveDiagramData::SetFlat(float value) {
    SetThreeKnots(value, value, value);
}

void CurveDiagramData::SetThreeKnots(float atRoot, float inMiddle, float atTip) {
    knots_ = {
        {FirstGuardPosition, atRoot}, {0, atRoot}, {MiddlePosition, inMiddle}, {1, atTip}, {LastGuardPosition, atTip}};
    RebuildCache();
}

void CurveDiagramData::SetKnots(const std::vector<ControlPoint>& knots, bool notify) {
    knots_ = knots;
    // Ids may be stale from here on. They are renumbered at once only if an owner is told;
    // otherwise ValidateCache does it.
    isCacheValid_ = false;
    if (notify && owner_) FinishChange(true);
}

void CurveDiagramData::ValidateCache() {
    if (!isCacheValid_) RebuildCache();
}

void CurveDiagramData::Save(std::vector<float>& data) const {
    if (!QV_VERIFY(knots_.size() >= 2)) return;
    data.clear();
    for (size_t k = 1; k + 1 < knots_.size(); ++k) data.insert(data.end(), {knots_[k].position, knots_[k].value});
}

void CurveDiagramData::Load(Span<const float> data) {
    if (!data.empty()) {
        // Six floats give three interior knots and five in all; an odd float at the end is
        // ignored.
        const int interiorCount = data.size() / 2;
        knots_.resize(interiorCount + 2);
        for (int k = 0; k < interiorCount; ++k) {
            knots_[k + 1].position = data[2 * k];
            knots_[k + 1].value = data[2 * k + 1];
        }
        knots_.front().position = FirstGuardPosition;
        knots_.front().value = knots_[1].value;
        knots_.back().position = LastGuardPosition;
        knots_.back().value = knots_[interiorCount].value;
    }
    currentPointIndex_ = -1;
    // The owner is told even when the data was empty.
    FinishChange(true);
}

int CurveDiagramData::SetCurPt(float x, float y, bool addIfNotFound, bool positiveOnly, bool notify,
                               bool mirrorNegative) {
    const std::lock_guard lock(mutex_);
    const int count = static_cast<int>(knots_.size());
    x = Saturate(x);

    currentPointIndex_ = -1;
    // Takes the first knot within the radius, not the nearest, and skips the guards. A knot found
    // this way keeps its position and value.
    for (int k = 1; k + 1 < count && currentPointIndex_ < 0; ++k)
        if (std::abs(x - knots_[k].position) < pointSelectThresholdRadius_) currentPointIndex_ = k;

    if (currentPointIndex_ < 0 && addIfNotFound) {
        knots_.push_back({x, ClampValue(y, positiveOnly, mirrorNegative)});
        // The new knot starts behind the last guard. Added at 0.3 to the default five knots it has
        // index 5, and the sort brings it to 2.
        currentPointIndex_ = count;
        SortAndFollowCurrentKnot();
    }
    FinishChange(notify);
    return currentPointIndex_;
}

int CurveDiagramData::MoveCurPt(float x, float y, bool positiveOnly, bool notify, bool mirrorNegative) {
    const std::lock_guard lock(mutex_);
    if (!CheckCurrentKnot()) return -1;
    knots_[currentPointIndex_].position = Saturate(x);
    knots_[currentPointIndex_].value = ClampValue(y, positiveOnly, mirrorNegative);
    SortAndFollowCurrentKnot();
    // Comes after the sort, because only the new index tells whether the knot is next to a guard.
    CopyToAdjacentGuards(&ControlPoint::value);
    FinishChange(notify);
    return currentPointIndex_;
}

void CurveDiagramData::EraseCurPt(bool notify) {
    const std::lock_guard lock(mutex_);
    if (!CheckCurrentKnot()) return;
    knots_.erase(knots_.begin() + currentPointIndex_);
    FinishChange(notify);
}

void CurveDiagramData::SetCurPtInterp(Geometry::Interpolation interpolation, bool notify) {
    const std::lock_guard lock(mutex_);
    if (!CheckCurrentKnot()) return;
    knots_[currentPointIndex_].interpolation = interpolation;
    CopyToAdjacentGuards(&ControlPoint::interpolation);
    FinishChange(notify);
}

void CurveDiagramData::CancelMove() {
    const std::lock_guard lock(mutex_);
    // Without a BeginMove the snapshot is empty and the knots must stay.
    if (knotsBeforeMove_.size() < 2) return;
    knots_ = knotsBeforeMove_;
    currentPointIndex_ = -1;
    RebuildCache();
}

float CurveDiagramData::GetSplinePoint(float x, const float* values, unsigned count) {
    // The cast comes before the subtraction, so a count below 3 gives a negative number instead of
    // wrapping.
    const int spanCount = static_cast<int>(count) - 3;
    if (spanCount < 1) {
        QV_FAIL("", "{}", spanCount);
        throw std::logic_error("Assert failed");
    }
    const float scaled = Saturate(x) * static_cast<float>(spanCount);
    // At x = 1 the product equals spanCount, so the last span is taken with t = 1. With five
    // values, x = 0.75 gives 1.5: span 1, t = 0.5, halfway from values[2] to values[3].
    const int span = std::min(static_cast<int>(scaled), spanCount - 1);
    const float t = scaled - static_cast<float>(span);

    const float* const p = values + span;
    const float a = -0.5f * p[0] + 1.5f * p[1] - 1.5f * p[2] + 0.5f * p[3];
    const float b = p[0] - 2.5f * p[1] + 2 * p[2] - 0.5f * p[3];
    const float c = -0.5f * p[0] + 0.5f * p[2];
    // Gives p[1] at t = 0 and p[2] at t = 1, with slope (p[2] - p[0]) / 2 at the start, so
    // adjoining spans meet smoothly.
    return ((a * t + b) * t + c) * t + p[1];
}

bool CurveDiagramData::PosCompareFunc(const ControlPoint& a, const ControlPoint& b) {
    return std::abs(a.position - b.position) < FLT_MIN ? a.id < b.id : a.position < b.position;
}

void CurveDiagramData::RebuildCache() {
    for (size_t k = 0; k < knots_.size(); ++k) knots_[k].id = static_cast<int>(k);
    isCacheValid_ = true;
}

void CurveDiagramData::FinishChange(bool notify) {
    RebuildCache();
    if (notify && owner_) owner_->CurveChanged(*this);
}

bool CurveDiagramData::CheckCurrentKnot() {
    if (currentPointIndex_ >= std::ssize(knots_)) currentPointIndex_ = -1;
    return currentPointIndex_ >= 0;
}

void CurveDiagramData::SortAndFollowCurrentKnot() {
    // Makes each id equal the index before the sort, so that currentPointIndex_ is also the id to
    // search for afterwards.
    RebuildCache();
    std::stable_sort(knots_.begin(), knots_.end(), PosCompareFunc);
    const auto current = std::ranges::find(knots_, currentPointIndex_, &ControlPoint::id);
    currentPointIndex_ = static_cast<int>(current - knots_.begin());
}

template <class Field>
void CurveDiagramData::CopyToAdjacentGuards(Field ControlPoint::*field) {
    // A lone interior knot is next to both guards and sets both.
    const Field value = knots_[currentPointIndex_].*field;
    if (currentPointIndex_ == 1) knots_.front().*field = value;
    if (currentPointIndex_ == std::ssize(knots_) - 2) knots_.back().*field = value;
}

// The curve holds no flat array for GetData to return, so the stored form is built on each call.
std::vector<float> CurveDiagramData::RampImpl::GetDataAsVector() const {
    std::vector<float> data;
    curve_.Save(data);
    return data;
}

}  // namespace Quorvel::Plumara
