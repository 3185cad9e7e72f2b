/*
 * Evaluates a profile curve at one x, turns such a curve into a polyline, and resamples a strand
 * of 3D points. Both profile paths go segment by segment, name a segment by the index of the point
 * that ends it, take its interpolation from the point that starts it, and share
 * `EvaluateCubicSegment`. `Reinterpolate` is independent of them: it checks the sizes, handles the
 * plain copy and picks the blend with which `ReinterpolateWith` fills the output.
 */
#include "Geometry/Native/Interpolation.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Native/PointBlend.h"

namespace Quorvel::Geometry {
namespace {

constexpr float PositionTolerance = 1e-5f;
constexpr float MinimumWidth = 1e-6f;
constexpr int StepsPerCurvedSegment = 20;

bool IsVertical(const Vector2f& direction) {
    return std::abs(direction.x()) < MinimumWidth;
}

/// The factor that keeps a tangent from reaching further in x than `width`.
float GetTangentScale(const Vector2f& tangent, float width) {
    // Gives 1 while the tangent fits and width / tangent.x() once it does not: an x of 4 over a
    // width of 2 gives 1 - 2 / 4 = 0.5. The x must not be zero, so `ClampedCubic` asks
    // `IsVertical` first.
    return 1 - std::abs(std::min(0.0f, width - tangent.x())) / tangent.x();
}

/// The cubic that ends at point `index` of `count`. A level point beyond each end of the curve gives the tangent there.
template <class GetPoint>
Vector2f EvaluateCubicSegment(const GetPoint& getPoint, int count, int index, float t) {
    const Vector2f left = getPoint(index - 1);
    const Vector2f right = getPoint(index);
    const Vector2f step(right.x() - left.x(), 0);
    const Vector2f previous = index > 1 ? getPoint(index - 2) : left - step;
    const Vector2f next = index + 1 < count ? getPoint(index + 1) : right + step;
    return ClampedCubic(previous, left, right, next, t);
}

float EvaluateSegment(Span<const ControlPoint> points, int index, float x) {
    const ControlPoint& left = points[index - 1];
    const ControlPoint& right = points[index];
    const float width = right.position - left.position;
    // Knots this close count as one, which also keeps the division below from a zero width.
    if (std::abs(width) <= PositionTolerance) return left.value;

    const float t = (x - left.position) / width;
    const auto getPoint = [&](int i) { return Vector2f(points[i].position, points[i].value); };
    switch (left.interpolation) {
        case Interpolation::Step: return left.value;
        case Interpolation::Linear: return Lerp(left.value, right.value, t);
        case Interpolation::Smooth: return Smoothstep(left.value, right.value, t);
        case Interpolation::Cubic: return EvaluateCubicSegment(getPoint, points.size(), index, t).y();
    }
    return 0;
}

// Emits both ends of a segment that has width, so a knot between two segments comes out twice:
// three knots joined by linear segments give four points.
template <class GetPoint, class Emit>
void SampleSegment(const GetPoint& getPoint, int count, int index, Interpolation interpolation, const Emit& emit) {
    const Vector2f left = getPoint(index - 1);
    const Vector2f right = getPoint(index);
    if (IsVertical(right - left)) return;

    const auto emitCurve = [&](const auto& curve) {
        for (int step = 0; step <= StepsPerCurvedSegment; ++step)
            emit(curve(static_cast<float>(step) / StepsPerCurvedSegment));
    };
    switch (interpolation) {
        case Interpolation::Step:
            for (const Vector2f& corner : {left, Vector2f(right.x(), left.y()), right}) emit(corner);
            break;
        case Interpolation::Linear:
            emit(left);
            emit(right);
            break;
        case Interpolation::Smooth:
            emitCurve(
                [&](float t) { return Vector2f(Lerp(left.x(), right.x(), t), Smoothstep(left.y(), right.y(), t)); });
            break;
        case Interpolation::Cubic:
            emitCurve([&](float t) { return EvaluateCubicSegment(getPoint, count, index, t); });
            break;
    }
}

/// `Reinterpolate` by the blend given, once the copy of a whole strand is ruled out.
template <PointBlend blend>
void ReinterpolateWith(Span<const Vector3f> src, Span<Vector3f> dest, float from, float to) {
    const int lastIndex = src.size() - 1;
    const float last = static_cast<float>(lastIndex);
    const bool boundsAreValid = from >= 0 && from <= 1 && to >= 0 && to <= 1;
    const float step = 1 / static_cast<float>(dest.size() - 1);
    float progress = 0;
    for (Vector3f& point : dest) {
        // The position counts segments of `src`: with 5 points there and 3 in `dest`, the bounds
        // 0.5 and 1 give 4 * 0.5 = 2, then 3, then 4.
        float position = last * ((to - from) * progress + from);
        // The sum of the steps can overshoot the end by a rounding error.
        if (boundsAreValid) position = std::clamp(position, 0.0f, last);
        const int index = position >= 0 && position < last + 1 ? static_cast<int>(position) : -1;
        const Vector3f& start = src[index];
        // At the last point the successor is capped to that point itself, so position 4 of 5
        // points blends src[4] with src[4] and reads nothing beyond.
        point = blend(start, src[std::min(index + 1, lastIndex)], position - static_cast<float>(index));
        progress += step;
    }
}

}  // namespace

Vector2f ClampedCubic(const Vector2f& p0, const Vector2f& p1, const Vector2f& p2, const Vector2f& p3, float t) {
    const float width = p2.x() - p1.x();
    const Vector2f pt1 = (p2 - p0) / 2;
    const Vector2f pt2 = (p3 - p1) / 2;
    const bool hasWidth1 = QV_VERIFY_AS(!IsVertical(pt1), "!Quorvel::NearEqual( pt1.x(), 0.0f )");
    const bool hasWidth2 = QV_VERIFY_AS(!IsVertical(pt2), "!Quorvel::NearEqual( pt2.x(), 0.0f )");
    // Scaling shortens x and y alike, which keeps the tangent's slope. With ascending knots it
    // also keeps x from running backwards as t grows. A tangent with hardly any x drops out
    // instead of being divided by it.
    const float scale1 = hasWidth1 ? GetTangentScale(pt1, width) : 0;
    const float scale2 = hasWidth2 ? GetTangentScale(pt2, width) : 0;

    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * scale1 * pt1 + (3 * t2 - 2 * t3) * p2 +
           (t3 - t2) * scale2 * pt2;
}

float EvaluateAsProfileCurve(Span<const ControlPoint> points, float x) {
    if (points.empty()) return 0;
    const ControlPoint& last = points.back();
    if (points.size() == 1 || x < points[0].position) return points[0].value;
    if (x > last.position) return last.value;

    // Far from zero the tolerance is lost in rounding, hence the second comparison.
    const auto endsSegment = [x](float position) { return x < position + PositionTolerance || x == position; };
    // Finds the first segment whose end is not short of `x`. With knots at 0, 0.5 and 1, x = 0.5
    // stops at index 1, so a step there still gives the value of the knot at 0.
    int index = 1;
    while (index < points.size() && !endsSegment(points[index].position)) ++index;
    // The search runs off the end only when a NaN makes the comparisons false; the result is then
    // 0.
    return QV_VERIFY(index < points.size()) ? EvaluateSegment(points, index, x) : 0;
}

void SampleAsProfileCurve(Span<const float> positions, Span<const float> values,
                          Span<const Interpolation> interpolations, std::vector<float>& outPositions,
                          std::vector<float>& outValues) {
    if (positions.empty()) return;
    outPositions.clear();
    outValues.clear();

    const auto getPoint = [&](int i) { return Vector2f(positions[i], values[i]); };
    const auto emit = [&](const Vector2f& point) {
        outPositions.push_back(point.x());
        outValues.push_back(point.y());
    };
    // A single knot has no segment for the loop below, so it becomes a level line from 0 to 1.
    if (positions.size() == 1) {
        emit({0, values[0]});
        emit({1, values[0]});
    }
    for (int index = 1; index < positions.size(); ++index)
        SampleSegment(getPoint, positions.size(), index, interpolations[index - 1], emit);
}

void Reinterpolate(Span<const Vector3f> src, Span<Vector3f> dest, float from, float to) {
    // A single output point would make the step between samples a division by zero.
    if (!QV_VERIFY(src.size() >= 2 && dest.size() >= 2)) return;
    constexpr float WholeRange = 0.99999f;
    // With equal counts over the whole range the samples fall on the points of `src`, and copying
    // them avoids rounding. The difference is signed, so a range from 1 to 0 gives -1 and is
    // blended in reverse.
    if (to - from >= WholeRange && src.size() == dest.size()) {
        if (src.data() != dest.data()) std::copy(src.begin(), src.end(), dest.begin());
        return;
    }
    // On a strand of even segments, the new points are their share of the range of the chord apart.
    if (MustKeepShared(src.front(), src.back(), std::abs(to - from) / static_cast<float>(dest.size() - 1)))
        return ReinterpolateWith<BlendKeepingShared>(src, dest, from, to);
    ReinterpolateWith<Blend>(src, dest, from, to);
}

}  // namespace Quorvel::Geometry
