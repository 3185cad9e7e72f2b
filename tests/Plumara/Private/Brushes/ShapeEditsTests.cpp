#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes::ShapeEdits {
namespace {

using testing::ElementsAre;
using Testing::IsNear;

std::vector<Vector3f> Straight(int count, float step = 1) {
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i) points.emplace_back(2, 0, static_cast<float>(i) * step);
    return points;
}

float Length(const std::vector<Vector3f>& points) {
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += Distance(points[i], points[i - 1]);
    return length;
}

TEST(ShapeEdits, LayingAlongTheCacheStretchesPastItsTipAlongTheLastSegment) {
    const std::vector<Vector3f> cached = Straight(5);
    const ArcLength arc(cached);
    std::vector<Vector3f> points = cached;
    EXPECT_TRUE(LayAlongCachedStrip(points, arc, 2, 1, {}));
    EXPECT_THAT(points, ElementsAre(IsNear(cached[0]), IsNear(cached[2]), IsNear(cached[4]), IsNear(Vector3f(2, 0, 6)),
                                    IsNear(Vector3f(2, 0, 8))));
    EXPECT_TRUE(LayAlongCachedStrip(points, arc, 1, -1, {}));
    EXPECT_THAT(points, ElementsAre(IsNear(cached[0]), IsNear(cached[1]), IsNear(cached[2]), IsNear(cached[3]),
                                    IsNear(cached[4])));
    EXPECT_TRUE(LayAlongCachedStrip(points, arc, 0.5f, -1, {}));
    EXPECT_FLOAT_EQ(Length(points), 2);
}

// Grown so far that even the second point lies past the cached tip, a strand runs on along its last segment as it does
// when only the later points lie past it: it neither jumps nor turns, wherever it leans.
TEST(ShapeEdits, LayingAlongTheCacheRunsOnAlongTheLastSegmentHoweverFarItGrows) {
    const std::vector<Vector3f> leaning{{0, 0, 0}, {0.6f, -0.3f, 0.8f}};
    std::vector<Vector3f> points = leaning;
    EXPECT_TRUE(LayAlongCachedStrip(points, ArcLength(leaning), 1.5f, 1, {}));
    EXPECT_THAT(points[1], IsNear(leaning[1] * 1.5f));

    // Bent, and with a repeated tip, which gives no direction: by just under and just over as many times its length as
    // it has segments, the strand lies about the same.
    for (const std::vector<Vector3f>& cached : {std::vector<Vector3f>{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}},
                                                std::vector<Vector3f>{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 1}}}) {
        const ArcLength arc(cached);
        const float segments = static_cast<float>(cached.size() - 1);
        std::vector<Vector3f> under = cached, over = cached;
        EXPECT_TRUE(LayAlongCachedStrip(under, arc, segments * 0.9999f, 1, {}));
        EXPECT_TRUE(LayAlongCachedStrip(over, arc, segments * 1.0001f, 1, {}));
        for (std::size_t i = 0; i < cached.size(); ++i)
            EXPECT_THAT(over[i], IsNear(under[i], 1e-2f)) << cached.size() << " points, point " << i;
    }
}

TEST(ShapeEdits, LayingAlongTheCacheKeepsWithinTheLimits) {
    const std::vector<Vector3f> cached = Straight(5);
    const ArcLength arc(cached);
    std::vector<Vector3f> points = cached;
    // Growing past the most leaves the strand; growing from below the least raises it there.
    EXPECT_FALSE(LayAlongCachedStrip(points, arc, 3, 1, {.min = 0, .max = 8}));
    EXPECT_EQ(points, cached);
    EXPECT_TRUE(LayAlongCachedStrip(points, arc, 0.1f, 1, {.min = 2, .max = 8}));
    EXPECT_FLOAT_EQ(Length(points), 2);
    EXPECT_TRUE(LayAlongCachedStrip(points, arc, 3, -1, {.min = 0, .max = 8}));
    EXPECT_FLOAT_EQ(Length(points), 8);
    std::vector<Vector3f> single{{1, 1, 1}};
    EXPECT_FALSE(LayAlongCachedStrip(single, ArcLength(single), 2, 1, {}));
}

TEST(ShapeEdits, ScalingWholeStrandsFollowsTheFirstSegmentAndNeverFlipsTheStrand) {
    std::vector<Vector3f> points = Straight(3, 0.5f);
    EXPECT_TRUE(ScaleWholeStrand(points, 0.5f, {}));
    EXPECT_THAT(points, ElementsAre(IsNear(Vector3f(2, 0, 0)), IsNear(Vector3f(2, 0, 1)), IsNear(Vector3f(2, 0, 2))));
    // Ten times the first segment is 10: outside limits of (0, 5) only a shrinking step applies.
    EXPECT_FALSE(ScaleWholeStrand(points, 0.1f, {.min = 0, .max = 5}));
    EXPECT_TRUE(ScaleWholeStrand(points, -0.5f, {.min = 0, .max = 5}));
    EXPECT_THAT(points[2], IsNear(Vector3f(2, 0, 1)));
    // A step that would reach the root, or a strand of no length, changes nothing.
    const std::vector<Vector3f> before = points;
    EXPECT_FALSE(ScaleWholeStrand(points, -0.5f, {}));
    EXPECT_EQ(points, before);
    std::vector<Vector3f> collapsed(3, Vector3f(0, 0, 1));
    EXPECT_FALSE(ScaleWholeStrand(collapsed, 0.5f, {}));
    EXPECT_EQ(collapsed, std::vector<Vector3f>(3, Vector3f(0, 0, 1)));
}

// A repeated point has no length: the segment that the strand's length is taken from is its first that has one.
TEST(ShapeEdits, ScalingAStrandWithARepeatedPointScalesItAsTheStrandWithoutIt) {
    const std::vector<Vector3f> strand{{2, 0, 0}, {2, 0, 0.5f}, {2.3f, 0, 0.9f}, {2.5f, 0.2f, 1.2f}};
    const auto withRepeats = [](const std::vector<Vector3f>& points, const std::vector<int>& repeated) {
        std::vector<Vector3f> result;
        for (int i = 0; i < static_cast<int>(points.size()); ++i)
            result.insert(result.end(), 1 + std::ranges::count(repeated, i), points[i]);
        return result;
    };
    std::vector<Vector3f> alone = strand;
    ASSERT_TRUE(ScaleWholeStrand(alone, 0.5f, {}));
    for (const std::vector<int>& repeated :
         {std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{3}, std::vector<int>{3, 3},
          std::vector<int>{0, 1, 2, 3}, std::vector<int>{0, 0, 0}}) {
        std::vector<Vector3f> points = withRepeats(strand, repeated);
        EXPECT_TRUE(ScaleWholeStrand(points, 0.5f, {})) << repeated.size() << " from " << repeated[0];
        EXPECT_EQ(points, withRepeats(alone, repeated)) << repeated.size() << " from " << repeated[0];
    }
}

TEST(ShapeEdits, PullingTurnsSegmentsTowardsTheDirectionAndKeepsTheirLengths) {
    const std::vector<Vector3f> lying{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    std::vector<Vector3f> points = lying;
    PullStrand(points, std::vector<float>(4, 1.0f), {0, 0, 1}, 1000, {1, 0, 0});
    EXPECT_THAT(points, ElementsAre(IsNear(lying[0]), IsNear(Vector3f(0, 0, 1), 1e-2), IsNear(Vector3f(0, 0, 2), 2e-2),
                                    IsNear(Vector3f(0, 0, 3), 3e-2)));
    EXPECT_FLOAT_EQ(Length(points), 3);

    // A segment straight against the direction turns too, by the side nudge.
    std::vector<Vector3f> hanging{{0, 0, 0}, {0, 0, -1}};
    PullStrand(hanging, std::vector<float>(2, 1.0f), {0, 0, 1}, 0.5f, {1, 0, 0});
    EXPECT_GT(hanging[1].x(), 0);
    EXPECT_NEAR(hanging[1].length(), 1, 1e-5);
}

TEST(ShapeEdits, BlendingMovesEveryPointTowardsTheSmoothedStrand) {
    const std::vector<Vector3f> smooth = Straight(3);
    const std::vector<Vector3f> kinked{{1, 0, 0}, {3, 0, 1}, {2, 0, 2}};
    std::vector<Vector3f> points = kinked;
    BlendTowardsStrip(points, std::vector<float>(3, 1.0f), ArcLength(smooth), 1);
    EXPECT_THAT(points, ElementsAre(IsNear(smooth[0]), IsNear(smooth[1]), IsNear(smooth[2])));
    points = kinked;
    BlendTowardsStrip(points, std::vector<float>{0, 0.5f, 0}, ArcLength(smooth), 1);
    EXPECT_THAT(points, ElementsAre(kinked[0], IsNear(Vector3f(2.5f, 0, 1)), kinked[2]));
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes::ShapeEdits
