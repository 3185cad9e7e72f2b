/*
 * Holds the segment distance to a brute-force search and to one nearly parallel pair. It then asks
 * two small triangle models, each built in its own coordinates and placed by a transform, for
 * answers that can be worked out by hand. That last test moves and rebuilds one model as it goes,
 * so its steps depend on their order.
 */
#include <random>

#include "Geometry/Native/ProximityModel.h"
#include "Geometry/Native/SegmentDistance.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using testing::ElementsAre;
using Testing::IsNear;

TEST(SegmentDistance, NoPairOfPointsIsCloser) {
    // A coarse grid makes many segments parallel, collinear, crossing or without length.
    std::mt19937 random(1);
    const auto next = [&] { return Vector3f(random() % 3, random() % 3, random() % 2); };
    for (int i = 0; i < 300; ++i) {
        const Vector3f p0 = next(), p1 = next(), q0 = next(), q1 = next();
        const ClosestSegmentPoints closest = GetClosestSegmentPoints(p0, p1, q0, q1);
        ASSERT_THAT(closest.parameters, testing::Each(testing::AllOf(testing::Ge(0), testing::Le(1))));
        ASSERT_THAT(closest.points[0], IsNear(Lerp(p0, p1, closest.parameters[0])));
        ASSERT_THAT(closest.points[1], IsNear(Lerp(q0, q1, closest.parameters[1])));
        for (int s = 0; s <= 12; ++s) {
            for (int t = 0; t <= 12; ++t) {
                ASSERT_LE(closest.distance, Distance(Lerp(p0, p1, s / 12.f), Lerp(q0, q1, t / 12.f)) + 1e-5);
            }
        }
    }
}

TEST(SegmentDistance, FindsWhereNearlyParallelSegmentsCross) {
    // Seen along z, the second segment climbs from -0.001 to 0.003 and crosses the first after
    // 0.001 / 0.004 = 0.25 of its length, where only the gap of 1 in z is left.
    const auto closest = GetClosestSegmentPoints({0, 0, 0}, {100, 0, 0}, {0, -0.001, 1}, {100, 0.003, 1});
    EXPECT_NEAR(closest.parameters[0], 0.25, 1e-4);
    EXPECT_FLOAT_EQ(closest.distance, 1);
}

TEST(ProximityModel, AnswersInTheSpaceOfThePlacements) {
    ProximityModel floor, spike;
    ASSERT_TRUE(floor.Build({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(spike.Build({{0, 0, 0}, {0.1, 0, 1}, {0, 0.1, 1}}, {0, 1, 2}));
    // Maps a floor point (x, y, 0) to (10 - y, x, 5), so (7, 1, 5) is floor point (1, 3), which
    // lies in triangle 1.
    const Xform3f turned(0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 5);
    Xform3f above = Xform3f::Identity();
    above.setTranslation({7, 1, 5.5});

    EXPECT_FALSE(floor.FindContact(turned, spike, above));
    const auto separation = floor.GetSeparation(turned, spike, above).value();
    EXPECT_NEAR(separation.distance, 0.5, 1e-6);
    EXPECT_THAT(separation.points, ElementsAre(IsNear(Vector3f(7, 1, 5)), IsNear(Vector3f(7, 1, 5.5))));
    EXPECT_THAT(separation.triangles, ElementsAre(1, 0));

    above.setTranslation({7, 1, 4.5});
    EXPECT_THAT(floor.FindContact(turned, spike, above).value(), ElementsAre(1, 0));
    EXPECT_EQ(floor.GetSeparation(turned, spike, above).value().distance, 0);

    // Index 1 has no vertex here, so the build fails, and the spike must then answer neither
    // query, on either side of the call.
    EXPECT_FALSE(spike.Build({{0, 0, 0}}, {0, 0, 1}));
    EXPECT_FALSE(floor.FindContact(turned, spike, above) || spike.GetSeparation(above, floor, turned));
}

}  // namespace
}  // namespace Quorvel::Geometry
