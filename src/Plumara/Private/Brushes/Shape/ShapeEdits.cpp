/*
 * These functions reshape one strand in place, and the points handed in are the only state they
 * change. The two length edits differ in their source: one scales the points as they stand, the
 * other lays them out again from a cached strip, so its repeated steps don't build on each other.
 * Both test the length limits before the first write, so a refusal leaves the strand untouched.
 * The pull rebuilds the strand from root to tip, and the blend moves each point by itself towards
 * a smoothed strip.
 */
#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Plumara/Private/Strands/PointBlend.h"

namespace Quorvel::Plumara::Brushes::ShapeEdits {
namespace {

/// A segment within about eight degrees of pointing against the pull has no clear way to turn; it is nudged by this
/// much of `side` first.
constexpr float AgainstPullCosine = -0.99f;
constexpr float SideNudge = 0.01f;

/// `BlendTowardsStrip` by the blend given.
template <PointBlend blend>
void BlendTowardsStripBy(Span<Vector3f> points, Span<const float> weights, const ArcLength& smoothed, float strength) {
    // The share comes from the point's index, not from its distance along the strand: point 1 of 5
    // aims at a quarter of the strip. A single point takes share 0, which avoids dividing by zero.
    const int n = points.size();
    for (int i = 0; i < n; ++i) {
        const float f = std::clamp(weights[i] * strength, 0.0f, 1.0f);
        const float share = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
        points[i] = blend(points[i], smoothed.GetPointAtShare(share), f);
    }
}

/// The point that far past the strip's tip along its last segment that has a length, or `fallback` for a strip
/// without one.
Vector3f RunOnPastTip(const ArcLength& strip, float distance, const Vector3f& fallback) {
    const float length = strip.GetLength();
    // Segments at the tip without length give no direction, so the search walks back over them.
    // With lengths 0, 3, 5, 5 up to the four points it settles on the segment that starts at 3.
    int start = strip.GetPointCount() - 2;
    while (start > 0 && !(strip.GetLengthTo(start) < length)) --start;
    if (start < 0 || !(strip.GetLengthTo(start) < length) || !std::isfinite(length)) return fallback;
    const Vector3f tip = strip.GetPointAtLength(length, false);
    return tip + (tip - strip.GetPointAtLength(strip.GetLengthTo(start), false)).normalized() * distance;
}

}  // namespace

bool ScaleWholeStrand(Span<Vector3f> points, float step, const LengthLimits& limits) {
    if (points.size() < 2) return false;
    // Points that repeat the root have no length to take.
    int second = 1;
    while (second + 1 < points.size() && points[second] == points[0]) ++second;
    const float first = Distance(points[second], points[0]);
    // The limits are held against ten times the first segment, not against the strand's real
    // length.
    const float measured = 10 * first;
    const bool within = limits.min < measured && measured < limits.max;
    const bool towardsLimits = (step > 0 && measured < limits.min) || (step < 0 && measured > limits.max);
    if (!within && !towardsLimits) return false;
    // With a first segment of 2, a step of 0.5 scales by 1.25, while a step of -2 gives 0 and is
    // refused. If all points lie on the root, the division gives no finite factor.
    const float factor = 1 + step / first;
    if (!std::isfinite(factor) || !(factor > 0)) return false;
    const Vector3f root = points[0];
    for (int i = 1; i < points.size(); ++i) points[i] = root + (points[i] - root) * factor;
    return true;
}

bool LayAlongCachedStrip(Span<Vector3f> points, const ArcLength& cached, float lengthScale, float step,
                         const LengthLimits& limits) {
    const int n = points.size();
    if (n < 2) return false;
    // This is the number of segments. The limits are divided by it, so that one segment can be
    // compared with its part of the whole length.
    const float g = static_cast<float>(n - 1);
    const float length = cached.GetLength();
    float segment = lengthScale * length / g;
    float share;
    if (limits.min / g < segment && segment < limits.max / g) {
        // `share` is one segment as a part of the cached length. With 5 points, a cached length of
        // 8 and a scale of 1.5, a segment is 3 long and its share 0.375.
        share = lengthScale / g;
    } else if (step > 0 && segment < limits.min / g) {
        segment = limits.min / g;
        share = segment / length;
    } else if (step < 0 && segment > limits.max / g) {
        segment = limits.max / g;
        share = segment / length;
    } else {
        return false;
    }

    // Points of a strand shortened are finer than its segments.
    const bool keepShared = cached.MustKeepSharedAt(std::min(share, 1 / g));
    for (int j = 1; j < n; ++j) {
        const float along = static_cast<float>(j) * share;
        if (along <= 1) {
            points[j] = cached.GetPointAtShare(along, keepShared);
        } else if (j == 1) {
            // There are not yet two laid points to continue from. A cached strip without length
            // makes `share` infinite, and then the fallback places the point straight above the
            // root.
            points[1] = RunOnPastTip(cached, (along - 1) * length, points[0] + Vector3f(0, 0, segment));
        } else {
            // Past the tip each point repeats the step before it, so this relies on the points
            // being laid in order. With a share of 0.375, points 1 and 2 lie on the strip and
            // point 3, at 1.125, is continued from them.
            points[j] = points[j - 1] * 2 - points[j - 2];
        }
    }
    return true;
}

void PullStrand(Span<Vector3f> points, Span<const float> weights, const Vector3f& direction, float amount,
                const Vector3f& side) {
    if (points.size() < 2) return;
    Vector3f moved = points[0];
    // `before` follows the original points and `moved` the rebuilt ones. Segments must be measured
    // between originals, since `points` is overwritten along the way.
    Vector3f before = points[0];
    for (int i = 1; i < points.size(); ++i) {
        const Vector3f original = points[i];
        Vector3f segment = original - before;
        const float length = segment.length();
        // The length is taken before the nudge, so the nudge alters only the direction. The
        // threshold is a cosine only if `direction` has unit length.
        if (Dot(segment / length, direction) < AgainstPullCosine) segment += side * SideNudge;
        const Vector3f turned = segment + direction * (weights[i] * amount);
        const float turnedLength = turned.length();
        if (turnedLength == 0 || turnedLength == std::numeric_limits<float>::infinity()) {
            moved += Vector3f(length, 0, 0);
        } else {
            // Scaling back restores the segment's length. A segment (1, 0, 0) pulled by 1 towards
            // Z becomes (1, 0, 1) and then about (0.71, 0, 0.71).
            moved += turned * (length / turnedLength);
        }
        points[i] = moved;
        before = original;
    }
}

void BlendTowardsStrip(Span<Vector3f> points, Span<const float> weights, const ArcLength& smoothed, float strength) {
    // The blend is chosen once for the whole strand, so all its points go through the same one.
    if (MustKeepSharedAlong(points))
        return BlendTowardsStripBy<BlendKeepingShared>(points, weights, smoothed, strength);
    BlendTowardsStripBy<Blend>(points, weights, smoothed, strength);
}

}  // namespace Quorvel::Plumara::Brushes::ShapeEdits
