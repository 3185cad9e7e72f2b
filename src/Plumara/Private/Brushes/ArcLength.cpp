/*
 * Measures a polyline once in Assign, then finds points on it by binary search in the running
 * lengths. `points_` and `prefix_` have equal size, and for finite points `prefix_` starts at 0
 * and does not decrease, as the search needs.
 */
#include "Plumara/Private/Brushes/ArcLength.h"

#include <algorithm>
#include <cmath>

#include "Plumara/Private/Strands/PointBlend.h"

namespace Quorvel::Plumara::Brushes {

void ArcLength::Assign(Span<const Vector3f> points) {
    points_.assign(points.begin(), points.end());
    prefix_.resize(points_.size());
    float length = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) length += Distance(points_[i], points_[i - 1]);
        prefix_[i] = length;
    }
    // The brushes ask for points about a segment apart.
    keepsShared_ = MustKeepSharedAlong(points_);
}

bool ArcLength::MustKeepSharedAt(float share) const {
    return points_.size() > 1 && MustKeepShared(points_.front(), points_.back(), share);
}

Vector3f ArcLength::GetPointAtLength(float length, bool keepShared) const {
    if (points_.empty()) return {};
    const float total = GetLength();
    // Written as !(total > 0) so that NaN is caught too.
    if (points_.size() < 2 || !(total > 0) || !std::isfinite(total)) return points_.front();
    const float clamped = std::clamp(length, 0.0f, total);
    // The first point whose prefix is not below the length ends the segment that holds it.
    const auto end = std::lower_bound(prefix_.begin() + 1, prefix_.end() - 1, clamped);
    // The search skips both ends, so j - 1 and j are valid. Prefixes 0, 2, 5 and length 3 give j =
    // 2 and t = 1/3.
    const int j = static_cast<int>(end - prefix_.begin());
    const float segment = prefix_[j] - prefix_[j - 1];
    const float t = segment > 0 ? (clamped - prefix_[j - 1]) / segment : 0;
    return keepShared ? BlendKeepingShared(points_[j - 1], points_[j], t) : Blend(points_[j - 1], points_[j], t);
}

}  // namespace Quorvel::Plumara::Brushes
