#include "Plumara/Private/Brushes/StrandMoves.h"

#include <cmath>
#include <limits>

namespace Quorvel::Plumara::Brushes::StrandMoves {
namespace {

constexpr float Pi = Geometry::Pi;

Vector2f Planar(const Vector3f& v) {
    return {v.x(), v.y()};
}

/// The turn from one azimuth to another, in (-pi, pi].
float GetShortTurn(float from, float to) {
    float delta = to - from;
    if (delta > Pi) {
        delta -= 2 * Pi;
    } else if (delta < -Pi) {
        delta += 2 * Pi;
    }
    return delta;
}

Vector3f FromSpherical(float azimuth, float polar) {
    return {std::cos(azimuth) * std::sin(polar), std::sin(azimuth) * std::sin(polar), std::cos(polar)};
}

}  // namespace

void BendInPlane(Span<Vector3f> points, Span<const float> weights, const Vector2f& drag, float amount) {
    if (points.size() < 2) return;
    Vector3f moved = points[0];
    Vector3f before = points[0];
    for (int j = 1; j < points.size(); ++j) {
        const Vector3f original = points[j];
        const Vector2f a = Planar(original - before);
        const Vector2f b = a + drag * (weights[j] * amount);
        const float planarLength = a.length(), bLength = b.length();
        Vector2f step;
        if (bLength == 0 || bLength == std::numeric_limits<float>::infinity()) {
            step = {planarLength, 0};
        } else {
            step = b * (planarLength / bLength);
        }
        moved = {moved.x() + step.x(), moved.y() + step.y(), moved.z() + (original.z() - before.z())};
        points[j] = moved;
        before = original;
    }
}

void TurnAzimuths(Span<Vector3f> points, Span<const float> weights, float amount, float sign, TargetFunction target,
                  const Smoothing& smoothing) {
    if (points.size() < 2) return;
    Vector3f moved = points[0];
    Vector3f before = points[0];
    float previousAzimuth = 0;
    for (int i = 1; i < points.size(); ++i) {
        const Vector3f original = points[i];
        const Vector3f segment = original - before;
        const Vector2f spherical = Geometry::GetSphericalCoordinateFromCartesian(segment);
        const float azimuth = spherical.x(), polar = spherical.y();
        const float targetAzimuth = Geometry::GetSphericalCoordinateFromCartesian(target(moved, sign)).x();
        const float turned = azimuth + GetShortTurn(azimuth, targetAzimuth) * weights[i] * amount;

        float used = turned;
        if (i >= 2 && std::abs(turned - previousAzimuth) < Pi / 2) {
            const float f = smoothing.factor * (smoothing.uniform ? 1 : weights[i]);
            used = previousAzimuth * f + turned * (1 - f);
        }
        previousAzimuth = turned;
        moved += FromSpherical(used, polar) * segment.length();
        points[i] = moved;
        before = original;
    }
}

}  // namespace Quorvel::Plumara::Brushes::StrandMoves
