#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Assert.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// How a profile curve runs from a control point to the next. The numbers are stored in scenes.
enum class Interpolation : std::int32_t { Step = 0, Linear = 1, Smooth = 2, Cubic = 3 };

/// A knot of a profile curve, the ramp with which an operator varies a parameter along a strand.
struct ControlPoint {
    float position = 0;
    float value = 0;
    /// For the curve's owner; evaluation ignores it.
    std::int32_t id = 0;
    /// Of the segment that starts here.
    Interpolation interpolation = Interpolation::Cubic;

    friend bool operator==(const ControlPoint&, const ControlPoint&) = default;
};
static_assert(sizeof(ControlPoint) == 16);

/// Exactly `a` at t = 0 and exactly `b` at t = 1; t is not clamped.
constexpr float Lerp(float a, float b, float t) {
    return (1 - t) * a + t * b;
}

/// Blends from `a` to `b`, easing in and out; t is not clamped.
constexpr float Smoothstep(float a, float b, float t) {
    return Lerp(a, b, (3 - 2 * t) * (t * t));
}

/// The Catmull-Rom segment from `p1` to `p2`, with tangents shortened to reach no further in x than the segment does.
Vector2f ClampedCubic(const Vector2f& p0, const Vector2f& p1, const Vector2f& p2, const Vector2f& p3, float t);

/// The value at `x` of the curve through points of ascending position. It is level beyond its ends, and 0 when it has
/// no points. A point's own position belongs to the segment that ends there.
float EvaluateAsProfileCurve(Span<const ControlPoint> points, float x);

/// Turns a profile curve into a polyline, segment by segment. A curve without points leaves the outputs as they are.
void SampleAsProfileCurve(Span<const float> positions, Span<const float> values,
                          Span<const Interpolation> interpolations, std::vector<float>& outPositions,
                          std::vector<float>& outValues);

/// Blends, element by element, along two or more values that are spread evenly over [0, 1].
/// Throws an invalid-argument error for a position outside that range.
template <class T>
T GetLinearlyInterpolatedValue(Span<const T> values, float position) {
    QV_REQUIRE_ARGUMENT(position >= 0.0f && position <= 1.0f);
    constexpr float EndTolerance = 1e-5f;
    if (1 - position < EndTolerance) return values[values.size() - 1];

    const float scaled = static_cast<float>(values.size() - 1) * position;
    const int index = static_cast<int>(scaled);
    return Lerp(values[index], values[index + 1], scaled - static_cast<float>(index));
}

/// Fills `dest` with samples of the stretch of `src` between two bounds in [0, 1], backwards if `from` is the greater.
/// Every segment of `src` has the same share of that range, whatever its length. Both need two or more points.
void Reinterpolate(Span<const Vector3f> src, Span<Vector3f> dest, float from = 0, float to = 1);

}  // namespace Quorvel::Geometry
