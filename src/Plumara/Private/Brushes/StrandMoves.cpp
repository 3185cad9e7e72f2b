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

/// How far short of a half turn a segment's turn goes over to none, and how far short of a quarter turn the smoothing
/// of a segment with the one before it goes over to none: 2 degrees.
constexpr float HandOver = 0.034906585f;
/// How far from the frame's axis, for each unit of a segment's length, the target of the segment starting there goes
/// over from none to all of its turn.
constexpr float OffAxisHandOver = 0.05f;

/// Smoothly from 0 where `share` is 0 to 1 where it is 1 or more.
float SmoothShare(float share) {
    if (share >= 1) return 1;
    if (!(share > 0)) return 0;
    return share * share * (3 - 2 * share);
}

/// The share of its turn towards `wanted` that a segment of `length` takes, `delta` being the short turn: all of it,
/// but where rounding alone would tell the turn. The targets of the brushes shrink to nothing on the frame's axis, and
/// a segment that starts on it, as the one at the press point does, would turn towards a direction that the rounding
/// of its start gives; a target that runs right against the segment, as Scale spreads those of the guide under the
/// press straight back, leaves which way round is the short one to rounding. Either would turn the segment by the size
/// of the guides or where they stand. So the share goes over smoothly to none within `OffAxisHandOver` of the axis
/// and within `HandOver` of a half turn, and a segment there stays as it is or turns alike at any size.
float GetTurnShare(float delta, const Vector3f& wanted, float length) {
    const float shortOfHalfTurn = Pi - std::abs(delta), reach = OffAxisHandOver * length;
    const float offAxisSquared = Planar(wanted).lengthSquared();
    // Most segments lie well away from both, and need no root.
    if (shortOfHalfTurn >= HandOver && offAxisSquared >= reach * reach) return 1;
    return SmoothShare(std::sqrt(offAxisSquared) / reach) * SmoothShare(shortOfHalfTurn / HandOver);
}

/// The azimuth of a segment smoothed with the turned azimuth of the one before it by `factor`: where the two lie less
/// than a quarter turn apart, the short way round, so that two segments on either side of the azimuths' seam along the
/// frame's X axis are smoothed as two anywhere else. Within `HandOver` of a quarter turn the factor goes over smoothly
/// to none, so that a segment there is not smoothed or left by rounding. Two that lie nearer keep the plain blend.
float Smooth(float turned, float previous, float factor) {
    if (std::abs(turned - previous) < Pi / 2 - HandOver) return previous * factor + turned * (1 - factor);
    const float apart = std::remainder(turned - previous, 2 * Pi);
    const float share = SmoothShare((Pi / 2 - std::abs(apart)) / HandOver);
    if (!(share > 0)) return turned;
    const float f = factor * share;
    return (turned - apart) * f + turned * (1 - f);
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
        const Vector3f wanted = target(moved, sign);
        const float targetAzimuth = Geometry::GetSphericalCoordinateFromCartesian(wanted).x();
        const float delta = GetShortTurn(azimuth, targetAzimuth);
        const float share = GetTurnShare(delta, wanted, segment.length());
        const float turned = azimuth + (share < 1 ? delta * share : delta) * weights[i] * amount;

        float used = turned;
        if (i >= 2) used = Smooth(turned, previousAzimuth, smoothing.factor * (smoothing.uniform ? 1 : weights[i]));
        previousAzimuth = turned;
        moved += FromSpherical(used, polar) * segment.length();
        points[i] = moved;
        before = original;
    }
}

}  // namespace Quorvel::Plumara::Brushes::StrandMoves
