/*
 * Tests the small geometric building blocks: boxes, point-to-triangle distance, segment
 * intersection and polygon weights. Expected values are mostly short enough to work out by hand,
 * and the random triangles are checked by a property of closest points instead. Special attention
 * goes to input on a boundary or without extent, such as empty boxes, collinear corners and
 * segments reduced to a point.
 */
#include "Geometry/Native/Box.h"
#include "Geometry/Native/LineSegment.h"
#include "Geometry/Native/Polygon.h"
#include "Geometry/Native/TriangleDistance.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

TEST(Box, GrowsAndIntersects) {
    // An empty box has its bounds the wrong way round, so the first point added sets both. The NaN
    // point and the box whose x runs from 9 down to 8 must then leave it alone.
    Box3f box = Box3f::Empty();
    EXPECT_TRUE(box.isEmpty());
    box += Vector3f(1, 2, 3);
    box += Vector3f::Filled(NAN);
    box += Box3f({9, 9, 9}, {8, 10, 10});
    EXPECT_EQ(box, Box3f({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_FALSE(box.contains(Vector3f(1, NAN, 3)));

    // The union spans (0, 0, 0) to (4, 2, 3). Cutting it down to the second box leaves sides of 3,
    // 2 and 1, hence the volume of 6.
    box += Box3f({0, 0, 0}, {4, 1, 1});
    box *= Box3f({1, -5, 1}, {9, 9, 2});
    EXPECT_EQ(box, Box3f({1, 0, 1}, {4, 2, 2}));
    EXPECT_EQ(box.volume(), 6);
    box *= Box3f({5, 5, 5}, {6, 6, 6});
    EXPECT_TRUE(box.isEmpty());
    // Disjoint boxes leave negative sides, whose product must not leak out as a volume.
    EXPECT_EQ(box.volume(), 0);
    // The bound is minus the largest int, one above the smallest int, so negating it does not
    // overflow.
    EXPECT_EQ((Box<3, int>::Empty().pmax().x()), -2147483647);
}

TEST(Box, MeasuresAndReshapes) {
    Box3f box({0, 0, 0}, {1, 2, 2});
    // The bits of the index choose the far side per axis: 5 is 101 in binary, so x and z are at
    // their maximum and y at its minimum.
    EXPECT_EQ(box[5], Vector3f(1, 0, 2));
    EXPECT_EQ(box.minCoord(), 0);
    // The sides y and z are equally long, and the first of them wins.
    EXPECT_EQ(box.maxCoord(), 1);
    // The radius is half the diagonal: sqrt(1 + 4 + 4) / 2 = 1.5.
    EXPECT_EQ(box.GetBoundingSphere(), Vector4f(0.5f, 1, 1, 1.5f));

    // Moving sets the lower corner, which gives x from 1 to 2. Resizing x to 3 keeps its centre at
    // 1.5 and gives 0 to 3. The six margins are the three lower sides followed by the three upper
    // ones, so y starts 1 lower and z ends 2 higher.
    box.moveTo({1, 1, 1});
    box.dim(0, 3);
    box.enlarge(Matrix<6, 1, float>(0, 1, 0, 0, 0, 2));
    EXPECT_EQ(box, Box3f({0, 0, 1}, {3, 3, 5}));
    box.center(Vector3f::Zero());
    EXPECT_EQ(box, Box3f(Vector3f::Zero(), {3, 3, 4}, true));

    Box3f lower, upper;
    // The second argument is a position, not a length: z runs from -2 to 2 and is cut at 1, into 3
    // and 1.
    box.split(2, 1, lower, upper);
    EXPECT_EQ(lower.depth(), 3);
    EXPECT_EQ(upper.depth(), 1);
    // There is no axis 3, so both outputs receive the whole box.
    box.split(3, 1, lower, upper);
    EXPECT_TRUE(lower == box && upper == box);

    // Halving the integer size 3 gives 1, so the centred box runs from -1 to 1 and ends up smaller
    // than asked.
    EXPECT_EQ((Box<3, int>({0, 0, 0}, {3, 3, 3}, true)), (Box<3, int>({-1, -1, -1}, {1, 1, 1})));
    const AssertionCounter assertions;
    EXPECT_EQ(Box2f({0, 0}, {1, 1}).depth(), 0);
    EXPECT_EQ(assertions.LastExpression(), "coord < N");
}

TEST(Box, PlanarTestsOnlyRejectAndIgnoreZ) {
    const Box3f cube({0, 0, 0}, {1, 1, 1});
    // Separated in z but touching at x = 1, the boxes still count as overlapping.
    EXPECT_TRUE(cube.overlaps(Box3f({1, 0, 5}, {2, 1, 6})));
    EXPECT_FALSE(cube.overlaps(Box3f({0, -3, 0}, {1, -2, 1})));

    const Box2f square({0, 0}, {4, 4});
    EXPECT_FALSE(square.intersects({-1, 5}, {5, 10}));
    // This segment passes above the corner, at y = 4.2 where x = 0, and is accepted all the same.
    // A true result means only that the quick rejection did not apply.
    EXPECT_TRUE(square.intersects({-2, 3}, {3, 6}));
    EXPECT_FALSE(square.overlaps({-1, -1}, {-2, 9}, {-3, 2}));
    // The triangle surrounds the square, so a test that looked for its corners inside the square
    // would miss it.
    EXPECT_TRUE(square.overlaps({-1, -1}, {10, -1}, {-1, 10}));
    EXPECT_TRUE(Box2f::IsPointInsideTriangle({1, 1}, {0, 0}, {4, 0}, {0, 4}));
    EXPECT_TRUE(Box2f::IsPointInsideTriangle({1, 1}, {0, 0}, {0, 4}, {4, 0}));
    // The point is within the triangle's bounding box but beyond the slanted side, since 3 + 3 >
    // 4.
    EXPECT_FALSE(Box2f::IsPointInsideTriangle({3, 3}, {0, 0}, {4, 0}, {0, 4}));
}

TEST(Box, TransformsAndMeetsRays) {
    const Box3f cube({0, 0, 0}, {1, 1, 1});
    const Xform3f turn = Xform3f::LookAt({5, 0, 0}, {0, 0, 1}, {1, 1, 0});
    // Turned by 45 degrees, two sides of the unit cube each project to a length of sqrt(2), and
    // the third is unchanged.
    EXPECT_THAT((turn * cube).dim(), IsNear(Vector3f(std::sqrt(2), std::sqrt(2), 1)));
    EXPECT_EQ(turn * Box3f::Empty(), Box3f::Empty());

    // The ray runs within the face y = 0 and has zero components in its direction, so a division
    // by them must not turn the hit into a miss.
    const Ray<3, float> alongASide({3, 0, 0.5f}, {-1, 0, 0});
    float entry = 0;
    EXPECT_TRUE(cube.intersects(alongASide, 0, 9, &entry));
    EXPECT_EQ(entry, 2);
    // The cube is entered at a distance of 2, beyond the limit of 1.
    EXPECT_FALSE(cube.intersects(alongASide, 0, 1));
    EXPECT_FALSE(cube.intersects(Ray<3, float>({3, 2, 0}, {-1, 0, 0}), 0, 9));
}

// A point of a convex shape is the closest exactly when no corner lies beyond it, as seen from the query.
TEST(TriangleDistance, FindsTheClosestPointInEveryRegion) {
    const std::vector<Vector3f> points = RandomPoints(8000);
    // Four random points make one case. Doubling the query spreads it beyond the triangle, so
    // nearest corners and edges occur as well as interior points.
    for (std::size_t i = 0; i < points.size(); i += 4) {
        const Vector3f point = points[i] * 2, a = points[i + 1], b = points[i + 2], c = points[i + 3];
        Vector2f st;
        const float distanceSquared = GetDistanceToTriangleSquared(point, a, b, c, &st);
        const Vector3f closest = a + (b - a) * st.x() + (c - a) * st.y();
        ASSERT_TRUE(st.x() >= 0 && st.y() >= 0 && st.x() + st.y() <= 1.000001f) << st;
        ASSERT_NEAR(distanceSquared, DistanceSquared(point, closest), 1e-4);
        for (const Vector3f& corner : {a, b, c}) ASSERT_LT(Dot(point - closest, corner - closest), 1e-3);
    }
}

TEST(TriangleDistance, IsExactOnEdgesAndNaNWithoutArea) {
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    Vector2f st;
    // Both points are nearest to the slanted edge: the first lands on (0.4, 0.6) and the second on
    // (0.9, 0.1). The third weight must be exactly zero there, without a rounding remainder.
    for (const Vector3f& point : {Vector3f(0.7f, 0.9f, 1), Vector3f(1.1f, 0.3f, 0)}) {
        GetDistanceToTriangleSquared(point, a, b, c, &st);
        EXPECT_EQ(1 - st.x() - st.y(), 0);
    }
    // Squares of these coordinates add up to 180000, where neighbouring floats are about 0.016
    // apart. A squared distance of 0.0001 would vanish if it were found as a difference of such
    // sums.
    EXPECT_NEAR(GetDistanceToTriangleSquared(Vector3f(300, 300, 0.01f), a, b * 1000, c * 1000), 1e-4, 1e-6);
    // Collinear corners give NaN rather than a plausible number, so a caller has to expect it.
    EXPECT_TRUE(std::isnan(GetDistanceToTriangleSquared(c, a, b, b * 2, &st)));
    EXPECT_TRUE(std::isnan(st.x()) && std::isnan(st.y()));
}

TEST(LineSegment, Intersects) {
    // Rows without a second or first point expect zero there. Two points mean a collinear overlap,
    // and in the rows that have one they are listed in the direction of b. Segments may also
    // shrink to points, and the last row pins that two crossing segments a thousandth long count
    // as not meeting.
    const struct {
        LineSegment<2, float> a, b;
        int count;
        Vector2f first = {}, second = {};
    } cases[] = {
        {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, 1, {1, 1}},
        {{{0, 0}, {4, 0}}, {{1, 0}, {1, 3}}, 1, {1, 0}},
        {{{0, 0}, {4, 0}}, {{1, 1}, {1, 3}}, 0},
        {{{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}, 0},
        {{{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, 2, {1, 0}, {2, 0}},
        {{{1, 0}, {1, 2}}, {{1, 3}, {1, 1}}, 2, {1, 2}, {1, 1}},
        {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, 1, {1, 0}},
        {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, 0},
        {{{1, 1}, {1, 1}}, {{1, 0}, {1, 2}}, 1, {1, 1}},
        {{{1, 0}, {1, 2}}, {{1, 3}, {1, 3}}, 0},
        {{{1, 1}, {1, 1}}, {{1, 1}, {1, 1}}, 1, {1, 1}},
        {{{1, 1}, {1, 1}}, {{2, 1}, {2, 1}}, 0},
        {{{-5e-4f, 0}, {5e-4f, 0}}, {{0, -5e-4f}, {0, 5e-4f}}, 0},
    };
    for (const auto& test : cases) {
        // The row number is added to failure messages, as the rows have no names.
        SCOPED_TRACE(&test - cases);
        Vector2f first, second;
        EXPECT_EQ(test.a.GetIntersection(test.b, &first, &second), test.count);
        EXPECT_EQ(first, test.first);
        EXPECT_EQ(second, test.second);
    }
}

TEST(Polygon, WeightsComeFromTheFanTriangleThatHoldsThePoint) {
    const Vector2f flat[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Vector3f upright[] = {{0, 1, 0}, {4, 1, 0}, {4, 1, 4}, {0, 1, 4}};
    // The fan starts at corner 0. For (3, 1) the triangle 0 1 2 gives weights 0.25, 0.5 and 0.25,
    // and corner 3 gets nothing; (5, 1) is outside both triangles.
    const std::pair<Vector2f, Vector4f> cases[] = {
        {{3, 1}, {0.25f, 0.5f, 0.25f, 0}}, {{1, 3}, {0.25f, 0, 0.25f, 0.5f}}, {{5, 1}, {0, 0, 0, 0}}};
    for (const auto& [point, expected] : cases) {
        // Filling with 9 shows that the unused weights are written as zero and not just left
        // alone.
        Vector4f weights = Vector4f::Filled(9);
        GetBarycentricCoordinateFromCartesian(flat, 4, point, weights.data());
        EXPECT_THAT(weights, IsNear(expected));
        GetBarycentricCoordinateFromCartesian(upright, 4, Vector3f(point.x(), 1, point.y()), weights.data());
        EXPECT_THAT(weights, IsNear(expected));
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
