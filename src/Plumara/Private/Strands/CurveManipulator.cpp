#include "Plumara/Private/Strands/CurveManipulator.h"

#include <algorithm>

#include "Geometry/Native/Rounding.h"
#include "Plumara/Private/Strands/PointBlend.h"
#include "Plumara/Private/Strands/PointsCopy.h"

namespace Quorvel::Plumara {
namespace {

using Mode = GuideGeometryOptimizerMode;

/// A weight at or below this leaves a point out of the smoothing that weighted points take.
constexpr float NegligibleWeight = 1e-5f;
/// How many float steps of their coordinates two points must lie apart to give a direction between them.
constexpr float RoundingSteps = 8;
/// A window is smoothed by `SmoothNearChords` while its chord is under five times the distance.
constexpr float NearChordShare = 0.2f;

/// The length of the segment that ends at `point`.
float GetSegmentLength(Span<const Vector3f> points, int point) {
    return Distance(points[point], points[point - 1]);
}

/// Whether a distance between two points is longer than their rounding: nearer, the way between them is rounding's,
/// and another one at another size. Told by where they lie, not by a fixed length, so that a strand of short segments
/// or one at another size is fitted and smoothed as at its own size.
bool IsBeyondRounding(float distance, const Vector3f& a, const Vector3f& b) {
    return Geometry::IsBeyondRoundingBetween(distance, a, b, RoundingSteps);
}

/// `point`, slid along the line from `anchor` to the given distance.
Vector3f AtDistanceFrom(const Vector3f& anchor, const Vector3f& point, float distance) {
    return anchor + (point - anchor).normalized() * distance;
}

bool IsSmoothed(Mode mode, Span<const float> weights, int point) {
    if (mode != Mode::SmoothWeightedPoints && mode != Mode::SmoothUnweightedPoints) return true;
    const bool isWeighted = point <= weights.size() && weights[point - 1] > NegligibleWeight;
    return isWeighted == (mode == Mode::SmoothWeightedPoints);
}

/// Pulls every point between `first` and `last` that the mode smooths towards its place on the chord between them.
template <PointBlend blend>
void PullTowardsChord(Span<Vector3f> points, int first, int last, float pull, Mode mode, Span<const float> weights) {
    for (int point = first + 1; point < last; ++point) {
        const float along = static_cast<float>(point - first) / static_cast<float>(last - first);
        if (IsSmoothed(mode, weights, point))
            points[point] += (blend(points[first], points[last], along) - points[point]) * pull;
    }
}

/// Walks forward along a polyline by arc length, stepping over segments that have none.
class ArcWalker {
public:
    explicit ArcWalker(Span<const Vector3f> points) : points_(points), lastEnd_(points.size() - 1) {
        while (lastEnd_ > 0 && points[lastEnd_] == points[lastEnd_ - 1]) --lastEnd_;
    }

    bool HasLength() const { return lastEnd_ > 0; }

    /// The point that far along. Past the end it runs on along the last segment.
    Vector3f Advance(float arcLength) {
        while (end_ < lastEnd_ && (length_ == 0 || arcLength > lengthAtStart_ + length_)) {
            lengthAtStart_ += length_;
            length_ = GetSegmentLength(points_, ++end_);
        }
        return BlendKeepingShared(points_[end_ - 1], points_[end_],
                                  length_ > 0 ? (arcLength - lengthAtStart_) / length_ : 1);
    }

private:
    Span<const Vector3f> points_;
    int lastEnd_;
    int end_ = 0;
    float lengthAtStart_ = 0;
    float length_ = 0;
};

/// The end of the last segment of the path that has a length, along which a strand runs on past the path's tip:
/// points that repeat the tip give no direction to run on in.
int GetRunOnEnd(Span<const Vector3f> path) {
    int lastEnd = path.size() - 1;
    while (lastEnd > 1 && !IsBeyondRounding(GetSegmentLength(path, lastEnd), path[lastEnd - 1], path[lastEnd]))
        --lastEnd;
    return lastEnd;
}

}  // namespace

void CurveManipulator::Move(Weights weights, const Vector3f& offset, float amount) const {
    for (int point = 1; point < curvePoints_.size() && point <= weights.size(); ++point)
        curvePoints_[point] += weights[point - 1] * offset * amount;
}

void CurveManipulator::Transform(Weights weights, const Xform3f& transform, float amount) const {
    for (int point = 1; point < curvePoints_.size() && point <= weights.size(); ++point)
        curvePoints_[point] += (transform * curvePoints_[point] - curvePoints_[point]) * weights[point - 1] * amount;
}

void CurveManipulator::Smoothen(float amount, Mode mode, float distance, Weights weights, int window) const {
    const Span<Vector3f> points = curvePoints_;
    if (window < 2) return;
    // A coordinate that the whole strand shares, as in a plane of the axes, is one that its root and tip share. The
    // places on a window's chord are about a segment apart, on average no less than the strand's chord over its
    // segments.
    const bool keepsShared = MustKeepSharedAlong(points);
    for (int first = 0; first < points.size() - window; ++first) {
        int last = first + window;
        if (mode == Mode::SmoothAdaptiveWindow)
            while (last + 1 < points.size() && Distance(points[first], points[last]) < distance) ++last;

        const float chord = Distance(points[first], points[last]);
        if (!IsBeyondRounding(chord, points[first], points[last]) ||
            (mode == Mode::SmoothNearChords && !(NearChordShare * chord < distance)))
            continue;
        const float pull = amount * std::min(1.0f, distance / chord);
        if (keepsShared)
            PullTowardsChord<BlendKeepingShared>(points, first, last, pull, mode, weights);
        else
            PullTowardsChord<Blend>(points, first, last, pull, mode, weights);
    }
}

void CurveManipulator::PreserveLengths(Points originalPoints, Weights weights, Mode mode) const {
    if (mode == Mode::FitForward) return FitWithPreservedLengths(originalPoints);
    if (mode != Mode::FitBidirectional) return FitWithPreservedLengths2(originalPoints);
    const int heaviest = static_cast<int>(std::max_element(weights.begin(), weights.end()) - weights.begin());
    FitWithPreservedLengthsBidirectional(originalPoints, heaviest + 1);
}

void CurveManipulator::FitWithPreservedLengths(Points originalPoints) const {
    for (int i = 1; i < curvePoints_.size(); ++i)
        curvePoints_[i] = AtDistanceFrom(curvePoints_[i - 1], curvePoints_[i], GetSegmentLength(originalPoints, i));
}

void CurveManipulator::FitWithPreservedLengthsBidirectional(Points originalPoints, int pivot) const {
    for (int i = std::min(pivot, curvePoints_.size() - 1); i > 1; --i)
        curvePoints_[i - 1] = AtDistanceFrom(curvePoints_[i], curvePoints_[i - 1], GetSegmentLength(originalPoints, i));
    FitWithPreservedLengths(originalPoints);
}

void CurveManipulator::FitWithPreservedLengths2(Points originalPoints) const {
    FitAlongPath(originalPoints, false);
}

void CurveManipulator::PreserveLengthsForward(Points originalPoints) const {
    FitAlongPath(originalPoints, true);
}

void CurveManipulator::FitAlongPath(Points originalPoints, bool alwaysForward) const {
    const int tip = curvePoints_.size() - 1;
    if (tip < 1) return;
    const PointsCopy path(curvePoints_);
    const int lastEnd = GetRunOnEnd(path);
    int end = 1;
    float lengthAtEnd = GetSegmentLength(path, end), laidLength = 0;
    for (int i = 1; i <= tip; ++i) {
        const float length = GetSegmentLength(originalPoints, i);
        laidLength += length;
        while (laidLength > lengthAtEnd && end < lastEnd) lengthAtEnd += GetSegmentLength(path, ++end);
        curvePoints_[i] =
            PlacePointOnSegment(path[end - 1], path[end], curvePoints_[i - 1], length, alwaysForward || end == lastEnd);
    }
}

void CurveManipulator::FitWithPreservedLengths3(Points originalPoints) const {
    const int tip = curvePoints_.size() - 1;
    const PointsCopy path(curvePoints_);
    const int lastEnd = GetRunOnEnd(path);
    for (int i = 1, end = 1; i <= tip; ++i) {
        const float length = GetSegmentLength(originalPoints, i);
        while (end < lastEnd && Distance(curvePoints_[i - 1], path[end]) < length) ++end;
        curvePoints_[i] = PlacePointOnSegment(path[end - 1], path[end], curvePoints_[i - 1], length, end == lastEnd);
    }
}

void CurveManipulator::PreserveTotalLength(Points originalPoints, bool adjustLast) const {
    QV_REQUIRE(originalPoints.size() == curvePoints_.size());
    const PointsCopy path(curvePoints_);
    ArcWalker walker(path);
    if (!walker.HasLength()) return;

    const int tip = curvePoints_.size() - 1;
    float wantedLength = 0, laidLength = 0;
    // The last point that ends a segment with a length; the points after it repeat it.
    int lastLaid = 0;
    for (int i = 1; i <= tip; ++i) {
        const float length = GetSegmentLength(originalPoints, i);
        // A repeated point has no length to lay, so it stays on the point that it repeats and the strand is laid as
        // it would be without it.
        if (length == 0) {
            curvePoints_[i] = curvePoints_[i - 1];
            continue;
        }
        // Chords are shorter than the arcs they span, so each point goes farther by what has been lost so far.
        const float lostLength = wantedLength - laidLength;
        wantedLength += length;
        curvePoints_[i] = walker.Advance(wantedLength + lostLength);
        laidLength += GetSegmentLength(curvePoints_, i);
        lastLaid = i;
    }
    if (!adjustLast || lastLaid == 0) return;
    if (const float last = GetSegmentLength(curvePoints_, lastLaid); last > 0) {
        const Vector3f end = BlendKeepingShared(curvePoints_[lastLaid - 1], curvePoints_[lastLaid],
                                                (wantedLength - laidLength) / last + 1);
        for (int i = lastLaid; i <= tip; ++i) curvePoints_[i] = end;
    }
}

void CurveManipulator::Resample() const {
    const int tip = curvePoints_.size() - 1;
    const PointsCopy path(curvePoints_);
    ArcWalker walker(path);
    if (tip < 2 || !walker.HasLength()) return;

    float length = 0;
    for (int i = 1; i <= tip; ++i) length += GetSegmentLength(path, i);
    const float spacing = length / static_cast<float>(tip);
    for (int i = 1; i <= tip; ++i) curvePoints_[i] = walker.Advance(static_cast<float>(i) * spacing);
}

Vector3f PlacePointOnSegment(const Vector3f& start, const Vector3f& end, const Vector3f& center, float radius,
                             bool isLastSegment) {
    constexpr float SineOfParallel = 1e-10f;
    const Vector3f segment = end - start, toStart = start - center;
    const float length = segment.length(), startDistance = toStart.length();
    if (!IsBeyondRounding(length, start, end)) return start;
    const Vector3f direction = segment / length;
    if (!(Cross(toStart, segment).length() > SineOfParallel * startDistance * length))
        return center + direction * radius;

    // How far along the segment the line comes closest to the centre.
    const float foot = -Dot(direction, toStart);
    if (foot >= 0 && !isLastSegment && radius < startDistance) return center + toStart * radius / startDistance;

    const float halfChord = std::sqrt(std::max(0.0f, foot * foot + radius * radius - toStart.lengthSquared()));
    const float along = foot > length && !isLastSegment ? foot - halfChord : foot + halfChord;
    return center + (toStart + direction * along).normalized() * radius;
}

int RoundWithPrecision(float x, int precision) {
    const float rounded = std::round(x * static_cast<float>(precision));
    return std::abs(rounded) < 0x1p31f ? static_cast<int>(rounded) : 0;
}

}  // namespace Quorvel::Plumara
