#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Testing {

/// A strand about 1 long in the plane x = 0, bent, of 17 points at uneven spacing.
inline std::vector<Geometry::Vector3f> GetStrandBentInAPlane() {
    std::vector<Geometry::Vector3f> points;
    for (int i = 0; i < 17; ++i) {
        const double along = i / 16.0 + 0.05 * std::sin(7.0 * i / 16.0);
        points.emplace_back(0, 0.3 * std::sin(2.5 * along) + 0.01 * (i % 3), along);
    }
    return points;
}

/// Distances from the origin and scales of that strand at which a float step of the coordinates is a fair share of
/// one of its segments.
inline constexpr std::pair<double, double> FarPlacings[] = {
    {360.37, 0.01}, {360.37, 0.37}, {1012.3, 0.37}, {1012.3, 7.3}, {10123, 0.37}, {10123, 7.3}, {10123, 100}};

/// Where a placing moves the origin to.
inline Geometry::Vector3d GetFarOffset(double distance) {
    return {distance, 0.61 * distance, -0.37 * distance};
}

/// The points scaled and moved, each rounded once.
inline std::vector<Geometry::Vector3f> Place(const std::vector<Geometry::Vector3f>& points,
                                             const Geometry::Vector3d& offset, double scale) {
    std::vector<Geometry::Vector3f> placed;
    for (const Geometry::Vector3f& point : points)
        placed.emplace_back(Geometry::Vector3f(offset + Geometry::Vector3d(point) * scale));
    return placed;
}

/// Expects points far from the origin to keep the x of the plane to the bit and to be those at the origin, scaled and
/// moved, within a few float steps of their coordinates.
inline void ExpectAsAtTheOrigin(const std::vector<Geometry::Vector3f>& far,
                                const std::vector<Geometry::Vector3f>& atOrigin, const Geometry::Vector3d& offset,
                                double scale) {
    ASSERT_EQ(far.size(), atOrigin.size());
    const auto plane = static_cast<float>(offset.x());
    const double steps = 4 * std::numeric_limits<float>::epsilon() * 1.01 * offset.x();
    for (std::size_t i = 0; i < far.size(); ++i) {
        EXPECT_EQ(far[i].x(), plane) << "point " << i;
        EXPECT_LT(Distance(Geometry::Vector3d(far[i]), offset + Geometry::Vector3d(atOrigin[i]) * scale), steps)
            << "point " << i;
    }
}

}  // namespace Quorvel::Testing
