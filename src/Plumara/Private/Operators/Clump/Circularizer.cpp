/*
 * Describes a cross-section by one boundary distance per angular sector and uses it to map points
 * onto a circle or hold them inside the boundary. The distances come either from collected
 * samples, as the farthest one in each sector, or from lines cut by a ray per sector. Until one of
 * these two has run, the sectors hold a negative marker, so lookups have to come afterwards.
 * Lookups turn a direction into a fractional sector position and blend the two neighbouring
 * distances.
 */
#include "Plumara/Private/Operators/Clump/Circularizer.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Log.h"

namespace Quorvel::Plumara {
namespace {

constexpr float FullTurn = 2 * Geometry::Pi;
/// The least distance of a cross-section that has no radius of its own, such as a cell between lines.
constexpr float SmallestDistance = 1e-5f;
/// The least distance of a cross-section of samples, as a share of its radius: a share, so that the cross-section of
/// samples at another size is the same one scaled.
constexpr float SmallestShareOfRadius = 1e-5f;
// Below every real distance, so the first sample of a sector replaces it in the maximum.
constexpr float NoSample = -1;

/// From 0 to a full turn; 0 for a vector without direction.
float GetAngle(const Vector2f& direction) {
    // Rounding can push the quotient just past 1, where acos has no result. A zero vector gives 0
    // / 0, and that NaN passes through the clamp to the check below.
    const float angle = std::acos(std::clamp(direction.x() / direction.length(), -1.0f, 1.0f));
    if (std::isnan(angle)) return 0;
    // acos covers only the upper half turn, so the lower half is mirrored: (0, -1) gives a quarter
    // turn from acos and three quarters here.
    return direction.y() < 0 ? FullTurn - angle : angle;
}

}  // namespace

Circularizer::Circularizer(int angularSampleCount) {
    QV_REQUIRE_ARGUMENT(angularSampleCount >= 1);
    angularDistances_.assign(angularSampleCount, NoSample);
}

void Circularizer::Finalize() {
    if (!samples_.empty()) {
        Vector2f sum;
        for (const Vector2f& sample : samples_) sum += sample;
        center_ = sum / static_cast<float>(samples_.size());
    }
    // Taking the samples out leaves the list empty, so a later call does not count them again.
    for (const Vector2f& sample : std::exchange(samples_, {})) {
        float& distance = angularDistances_[GetCoordinateAngularIndex(sample - center_)];
        distance = std::max(distance, Distance(sample, center_));
        radius_ = std::max(radius_, distance);
    }
    // Needs the final radius, hence a second loop. Samples (3, 0) and (-1, 0) in four sectors have
    // centre (1, 0) and radius 2: sectors 0 and 2 get 2, the empty sectors 1 and 3 get 1.
    for (float& distance : angularDistances_)
        distance = std::max(distance == NoSample ? radius_ / 2 : distance, GetSmallestDistance());
}

float Circularizer::GetSmallestDistance() const {
    return radius_ > 0 && std::isfinite(radius_) ? SmallestShareOfRadius * radius_ : SmallestDistance;
}

void Circularizer::FinalizeFromVoronoiDiagram(const Vector2f& center, const Vector2f& direction, Span<const Line> lines,
                                              float maximumDistance) {
    center_ = center;
    for (int sector = 0; sector < GetSectorCount(); ++sector) {
        const float angle = GetSectorAngle(sector) + GetAngle(direction);
        float& distance = angularDistances_[sector] = maximumDistance;
        for (const Line& line : lines) {
            // The ray centre + t * (cos, sin) meets the line at t = hit. From (0, 0) straight up
            // to y = 2, approach is 1 and hit is 2. Near 0 the ray runs along the line and the
            // division would blow up.
            const float approach = std::sin(angle) - line.slope * std::cos(angle);
            if (std::abs(approach) < SmallestDistance) continue;
            const float hit = (line.slope * center.x() + line.intercept - center.y()) / approach;
            // A negative hit lies behind the ray and does not bound this sector.
            if (hit >= 0) distance = std::min(distance, std::max(hit, SmallestDistance));
        }
    }
}

float Circularizer::GetSectorAngle(int sector) const {
    return FullTurn * static_cast<float>(sector) / static_cast<float>(GetSectorCount());
}

float Circularizer::GetSectorPosition(const Vector2f& direction) const {
    return GetAngle(direction) / FullTurn * static_cast<float>(GetSectorCount());
}

int Circularizer::GetCoordinateAngularIndex(const Vector2f& direction) const {
    // A direction just below the x axis can round to a full turn, which would index one past the
    // last sector.
    return std::min(static_cast<int>(GetSectorPosition(direction)), GetSectorCount() - 1);
}

float Circularizer::GetLinearlyInterpolatedDistance(const Vector2f& direction) const {
    if (GetSectorCount() == 1) return angularDistances_[0];
    const float position = GetSectorPosition(direction);
    const int sector = std::min(static_cast<int>(position), GetSectorCount() - 1);
    // A stored distance belongs to the start of its sector; the last sector blends back into the
    // first. With four sectors, a direction at 45 degrees has position 0.5 and gets the mean of
    // sectors 0 and 1.
    return Geometry::Lerp(angularDistances_[sector], angularDistances_[(sector + 1) % GetSectorCount()],
                          position - static_cast<float>(sector));
}

Vector2f Circularizer::GetCircularizedCoordinate(const Vector2f& point, float radius) const {
    const float smallest = GetSmallestDistance();
    if (radius < smallest) return {};
    Vector2f offset = point - center_;
    const float boundary = GetLinearlyInterpolatedDistance(offset);
    // An offset of zero has no direction to normalize, so a point at the centre is moved slightly
    // along x.
    if (offset.length() < smallest) offset = {smallest, 0};
    // With boundary 2 and radius 1, an offset of (1, 0) becomes (0.5, 0), and (3, 0) lands on the
    // circle at (1, 0).
    return offset.length() >= boundary ? offset.normalized() * radius : offset * (radius / boundary);
}

Vector2f Circularizer::GetConstrainedCoordinate(const Vector2f& point) const {
    const Vector2f offset = point - center_;
    const float boundary = GetLinearlyInterpolatedDistance(offset);
    return offset.length() > boundary ? center_ + offset.normalized() * boundary : point;
}

void Circularizer::PrintToLog(float maximumDistance) const {
    for (int sector = 0; sector < GetSectorCount(); ++sector) {
        const Vector2f direction(std::cos(GetSectorAngle(sector)), std::sin(GetSectorAngle(sector)));
        const Vector2f corner = center_ + direction * std::min(angularDistances_[sector], maximumDistance);
        QV_LOG_INFO("{} {}", corner.x(), corner.y());
    }
}

}  // namespace Quorvel::Plumara
