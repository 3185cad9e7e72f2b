/*
 * Checks three geometric helpers against values worked out by hand: random barycentric weights,
 * the crossing of a segment with a plane, and the closest point of a triangle.
 */
#include "Plugins/GeometricUtilities.h"

#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plugins {
namespace {

using Geometry::Vector3f;
using Testing::IsNear;

TEST(GeometricUtilities, RandomWeightsReachTheCornersAndFollowTheArea) {
    EXPECT_EQ(GetCommonValue(GetRandomBarycentricCoordinate(0, 0.7f)), Vector3f(1, 0, 0));
    EXPECT_EQ(GetCommonValue(GetRandomBarycentricCoordinate(1, 0)), Vector3f(0, 0, 1));
    // The weights are 1 - √r, s√r and (1 - s)√r for inputs r and s. With both at 0.25 the root is
    // 0.5, giving 0.5, 0.125 and 0.375. The root is what spreads points evenly over the area.
    EXPECT_EQ(GetCommonValue(GetRandomBarycentricCoordinate(0.25f, 0.25f)), Vector3f(0.5f, 0.125f, 0.375f));
}

TEST(GeometricUtilities, ASegmentGivesAPointOnlyWhereItCrossesThePlane) {
    const Vector3f untouched(9, 9, 9);
    // The result is 1 for a crossing, which includes an end on the plane, 2 for none and 0 for a
    // segment within the plane. Only 1 writes the point.
    const struct {
        Vector3f from, to;
        int result;
        Vector3f point;
    } cases[] = {{{0, 0, 0}, {4, 0, 4}, 1, {1, 0, 1}}, {{2, 0, 0}, {2, 0, 1}, 1, {2, 0, 1}},
                 {{0, 0, 2}, {0, 0, 3}, 2, untouched}, {{0, 0, -1}, {0, 0, 0}, 2, untouched},
                 {{0, 0, 2}, {1, 0, 2}, 2, untouched}, {{0, 0, 1}, {1, 0, 1}, 0, untouched}};
    for (const auto& [from, to, result, expected] : cases) {
        Vector3f point = untouched;
        EXPECT_EQ(GetSegmentPlaneIntersection(from, to, {5, 5, 1}, {0, 0, 1}, &point), result) << from;
        EXPECT_EQ(point, expected);
    }
}

TEST(GeometricUtilities, FindsTheClosestPointEvenOfATriangleWithoutArea) {
    // The first corner is the origin. The last three rows are degenerate: corners on one line, two
    // corners equal, and all three equal.
    const struct {
        Vector3f point, b, c, closest;
    } cases[] = {{{0.5f, 0.5f, 3}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, 0}},
                 {{5, -1, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}},
                 {{2, 2, 1}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}},
                 {{3, 1, 0}, {2, 0, 0}, {4, 0, 0}, {3, 0, 0}},
                 {{1, 2, 0}, {0, 0, 0}, {4, 0, 0}, {1, 0, 0}},
                 {{1, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    for (const auto& [point, b, c, expected] : cases) {
        Vector3f closest, weights;
        EXPECT_FLOAT_EQ(GetSquaredDistanceToTriangle(point, {}, b, c, &closest, &weights),
                        (point - expected).lengthSquared());
        EXPECT_THAT(closest, IsNear(expected));
        // The first corner's weight adds nothing here because that corner is the origin.
        EXPECT_THAT(b * weights.y() + c * weights.z(), IsNear(expected));
        EXPECT_FLOAT_EQ(weights.x() + weights.y() + weights.z(), 1);
    }
}

}  // namespace
}  // namespace Quorvel::Plugins
