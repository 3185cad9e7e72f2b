#include "Plumara/Private/Operators/Shaping/StrandResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Plumara/Private/Strands/PointBlend.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// Points nearer each other than this share of their strand's length are one point: a share, so that a strand and its
/// copy at another size keep the same points.
constexpr float SamePointShare = 3e-6f;
constexpr int Cubic = 3;
/// Smoothing to more than this share of the points averages them; to fewer, it fits a curve.
constexpr double MostPointsFitted = 0.8;
/// A strand whose root stands farther from the origin than this many times its length is resampled from its root.
constexpr float FarthestRootInLengths = 8;

/// The origin for a point of no weight.
Vector3f ToPoint(const Geometry::Vector4f& point) {
    return point.w() != 0 ? Vector3f(point.x(), point.y(), point.z()) / point.w() : Vector3f();
}

/// 0 when either has no length. By its cosine, which near 1 rounds the angle to about 3e-4: the first version keeps it.
float GetAngleByCosine(const Vector3f& a, const Vector3f& b) {
    const float cosine = Dot(a, b) / (a.length() * b.length());
    return std::isfinite(cosine) ? std::acos(std::clamp(cosine, -1.0f, 1.0f)) : 0;
}

/// 0 when either has no length. By both its sine and its cosine, so that a small angle keeps its precision: the walk
/// adds up many, and a strand and its copy at another size or place must cross the threshold at the same steps.
float GetAngleBetween(const Vector3f& a, const Vector3f& b) {
    if (!(a.lengthSquared() > 0 && b.lengthSquared() > 0)) return 0;
    const float angle = std::atan2(Cross(a, b).length(), Dot(a, b));
    return std::isfinite(angle) ? angle : 0;
}

/// Spreads the result over the samples so that every sample that gets a point gets it exactly, which keeps corners.
void ResampleKeepingSamples(Span<const Vector3f> samples, Span<Vector3f> result) {
    const auto lastSample = static_cast<float>(samples.size() - 1), lastPoint = static_cast<float>(result.size() - 1);
    for (int i = 0, placed = -1, previous = -1; i < result.size(); ++i) {
        const int sample =
            std::min(static_cast<int>(static_cast<float>(i) * lastSample / lastPoint), samples.size() - 1);
        if (sample == previous) continue;
        for (int pending = placed + 1; pending < i; ++pending)
            result[pending] =
                Lerp(samples[sample - 1], samples[sample], GetPointPosition(pending - placed, i - placed + 1));
        result[i] = samples[sample];
        placed = i;
        previous = sample;
    }
}

/// The least distance between the points of a strand that `SimplifyByMinimumDistance` keeps: points that coincide go
/// on a strand of any length, those of a strand without length too. A strand that reaches a point that is not finite
/// has no length to share, and tells its points apart only where they differ.
float GetSamePointDistance(Span<const Vector3f> points) {
    return std::max(GetShareOfLength(points, SamePointShare), std::numeric_limits<float>::min());
}

/// Whether a strand is resampled and smoothed from its root rather than where it stands: a curve fit and the blends
/// around it round by a share of the coordinates they see, which far from the origin, for a strand much shorter than
/// its distance from it, is more than the strand's own points round. Strands nearer keep their results to the bit.
bool MustResampleFromRoot(Span<const Vector3f> points) {
    const Vector3f& root = points.front();
    const float reach = std::max({std::abs(root.x()), std::abs(root.y()), std::abs(root.z())});
    // The chord is no longer than the strand, and most strands are near enough by their chord alone.
    if (!(reach * reach > FarthestRootInLengths * FarthestRootInLengths * DistanceSquared(root, points.back())))
        return false;
    const float length = GetPolylineLength(points);
    return std::isfinite(length) && length > 0 && reach > FarthestRootInLengths * length;
}

/// `ResampleByIndex` by the blend given.
template <PointBlend blend>
void ResampleByIndexWith(Span<const Vector3f> points, Span<Vector3f> result) {
    const int tip = points.size() - 1;
    for (int i = 0; i < result.size(); ++i) {
        const float index = GetPointPosition(i, result.size()) * static_cast<float>(tip);
        const int before = static_cast<int>(index);
        result[i] =
            before < tip ? blend(points[before], points[before + 1], index - static_cast<float>(before)) : points[tip];
    }
}

}  // namespace

void ResampleByIndex(Span<const Vector3f> points, Span<Vector3f> result) {
    // On a strand of even segments, the new points are at least their share of the chord apart.
    if (points.size() > 1 && result.size() > 1 &&
        MustKeepShared(points.front(), points.back(), 1 / static_cast<float>(result.size() - 1)))
        return ResampleByIndexWith<BlendKeepingShared>(points, result);
    ResampleByIndexWith<Blend>(points, result);
}

void StrandResampler::SmoothAndResample__v1(Points points, Span<Vector3f> result, float smoothing) {
    // The first version keeps its results to the bit: it fits in the scene's units, and blends as it did.
    ResampleByIndexWith<Blend>(points, result);
    if (result.size() > Cubic)
        std::ranges::copy(strip_.Assign(result).smooth(smoothing, true).GetPoints(), result.begin());
}

void StrandResampler::SmoothAndResample__v2(Points points, Span<Vector3f> result, int smoothingPointCount,
                                            float smoothing) {
    if (!MustResampleFromRoot(points)) return SmoothAndResampleHere__v2(points, result, smoothingPointCount, smoothing);
    ResampleFromRoot(points, result, [&](Points fromRoot) {
        SmoothAndResampleHere__v2(fromRoot, result, smoothingPointCount, smoothing);
    });
}

void StrandResampler::SmoothAndResampleHere__v2(Points points, Span<Vector3f> result, int smoothingPointCount,
                                                float smoothing) {
    const Points distinct = strip_.Assign(points).SimplifyByMinimumDistance(GetSamePointDistance(points)).GetPoints();
    const bool keepsCount = smoothingPointCount == result.size() && distinct.size() == result.size();
    ResampleByIndex(distinct, result);

    if (keepsCount || static_cast<int>(MostPointsFitted * points.size()) < smoothingPointCount) {
        std::ranges::copy(strip_.Assign(result).SmoothRunningAverage(0.5f * smoothing).GetPoints(), result.begin());
    } else if (smoothing != 0 && points.size() > 2 && FitEvenly(points, smoothingPointCount)) {
        const Span<const Geometry::Vector4f> curvePoints = GetCurvePoints(result.size());
        for (int i = 1; i + 1 < result.size(); ++i) result[i] = Lerp(result[i], ToPoint(curvePoints[i]), smoothing);
        result.back() = points.back();
    }
}

void StrandResampler::SmoothAndResampleByThreshold__v1(Points points, Span<Vector3f> result, int controlPointCount,
                                                       const Threshold& threshold) {
    curve_.SetVanishingInAbsoluteUnits(true);
    const bool isFitted = controlPointCount > Cubic && points.size() >= 3 && GetPolylineLength(points) > 0 &&
                          curve_.leastSquares(points, Cubic, controlPointCount);
    curve_.SetVanishingInAbsoluteUnits(false);
    if (!isFitted) return ResampleByIndexWith<Blend>(points, result);

    const Vector3f start = GetCurvePoint(0);
    Walk(points, threshold, start, start - points[0], GetAngleByCosine, [&](float t) { return GetCurvePoint(t); });
    ResampleKeepingSamples(samples_, result);
}

void StrandResampler::SmoothAndResampleByThreshold__v2(Points points, Span<Vector3f> result, int smoothingPointCount,
                                                       float smoothing, const Threshold& threshold) {
    // The walk places a point where the angles that it adds up pass the threshold, which rounding anywhere but at the
    // root can move by a whole step: so it runs from the root wherever that is.
    if (!points.front().IsFinite())
        return SmoothAndResampleByThresholdHere__v2(points, result, smoothingPointCount, smoothing, threshold);
    ResampleFromRoot(points, result, [&](Points fromRoot) {
        SmoothAndResampleByThresholdHere__v2(fromRoot, result, smoothingPointCount, smoothing, threshold);
    });
}

void StrandResampler::SmoothAndResampleByThresholdHere__v2(Points points, Span<Vector3f> result,
                                                           int smoothingPointCount, float smoothing,
                                                           const Threshold& threshold) {
    ResampleByIndex(strip_.Assign(points).SimplifyByMinimumDistance(GetSamePointDistance(points)).GetPoints(), result);
    if (smoothingPointCount <= Cubic || points.size() < 3 || !FitEvenly(points, smoothingPointCount)) return;

    arcLengths_.assign(1, 0);
    for (int i = 1; i < result.size(); ++i)
        arcLengths_.push_back(arcLengths_.back() + Distance(result[i], result[i - 1]));
    Walk(points, threshold, points[0], {}, GetAngleBetween, [&, end = 1](float t) mutable {
        const float arcLength = t * arcLengths_.back();
        while (end + 1 < result.size() && arcLengths_[end] < arcLength) ++end;
        const float length = arcLengths_[end] - arcLengths_[end - 1];
        const float along = length > 0 ? (arcLength - arcLengths_[end - 1]) / length : 0;
        return Lerp(Lerp(result[end - 1], result[end], along), GetCurvePoint(t), smoothing);
    });
    ResampleByIndex(samples_, result);
}

template <class Resample>
void StrandResampler::ResampleFromRoot(Points points, Span<Vector3f> result, Resample resample) {
    const Vector3f root = points.front();
    fromRoot_.resize(points.size());
    std::ranges::transform(points, fromRoot_.begin(), [&](const Vector3f& point) { return point - root; });
    resample(Points(fromRoot_));
    // Taking the root away and adding it back may round the tip, which the strand keeps where the resampling does.
    const bool keepsTip = result.back() == fromRoot_.back();
    for (Vector3f& point : result) point += root;
    if (keepsTip) result.back() = points.back();
}

bool StrandResampler::FitEvenly(Points points, int controlPointCount) {
    if (controlPointCount <= Cubic || !(GetPolylineLength(points) > 0)) return false;
    strip_.Assign(points).ResampleByLength(std::max(points.size(), controlPointCount));
    return curve_.leastSquares(strip_.GetPoints(), Cubic, controlPointCount);
}

Vector3f StrandResampler::GetCurvePoint(float t) const {
    return ToPoint(curve_(t));
}

Span<const Geometry::Vector4f> StrandResampler::GetCurvePoints(int count) {
    parameters_.resize(count);
    for (int i = 0; i < count; ++i) parameters_[i] = GetPointPosition(i, count);
    curvePoints_.resize(count);
    curve_.hpointsAt(parameters_, curvePoints_);
    return curvePoints_;
}

template <class GetSample>
void StrandResampler::Walk(Points points, const Threshold& threshold, const Vector3f& eye, Vector3f direction,
                           AngleBetween angleBetween, GetSample getSample) {
    samples_.assign(1, points.front());
    // A step too small to add to 1 would never get there.
    const bool canAdvance = 1 + threshold.sampleSize > 1;
    float turned = 0;
    for (float t = threshold.sampleSize; canAdvance && t < 1; t += threshold.sampleSize) {
        const Vector3f sample = getSample(t);
        turned += angleBetween(std::exchange(direction, sample - eye), sample - eye);
        if (turned > threshold.angle) {
            samples_.push_back(sample);
            turned = 0;
        }
    }
    samples_.push_back(points.back());
}

}  // namespace Quorvel::Plumara
