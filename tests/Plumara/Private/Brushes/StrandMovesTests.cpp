#include <gmock/gmock.h>

#include <vector>

#include "Plumara/Private/Brushes/StrandMoves.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes::StrandMoves {
namespace {

using Testing::IsNear;

const std::vector<Vector3f> Bent{{0, 0, 0}, {1, 0, 0.5f}, {1, 1, 1}, {2, 1, 1}, {2, 2, 3}};
const std::vector<float> Full(5, 1.0f);

std::vector<float> SegmentLengths(const std::vector<Vector3f>& points) {
    std::vector<float> lengths;
    for (std::size_t i = 1; i < points.size(); ++i) lengths.push_back(Distance(points[i], points[i - 1]));
    return lengths;
}

std::vector<float> Rises(const std::vector<Vector3f>& points) {
    std::vector<float> rises;
    for (std::size_t i = 1; i < points.size(); ++i) rises.push_back(points[i].z() - points[i - 1].z());
    return rises;
}

testing::Matcher<std::vector<float>> AreNear(const std::vector<float>& expected) {
    std::vector<testing::Matcher<float>> each;
    for (const float value : expected) each.push_back(testing::FloatNear(value, 1e-5));
    return testing::ElementsAreArray(each);
}

TEST(StrandMoves, BendingInThePlaneKeepsLengthsAndRisesAndTurnsTowardsTheDrag) {
    std::vector<Vector3f> points = Bent;
    BendInPlane(points, Full, {0, 100}, 1);
    EXPECT_EQ(points[0], Bent[0]);
    EXPECT_THAT(SegmentLengths(points), AreNear(SegmentLengths(Bent)));
    EXPECT_THAT(Rises(points), AreNear(Rises(Bent)));
    // A strong drag lays every segment's planar part along it.
    EXPECT_NEAR(points[1].x(), 0, 0.02);
    EXPECT_GT(points[1].y(), 0.99);

    // Without weights nothing moves; a segment that the drag cancels lies along x.
    std::vector<Vector3f> still = Bent;
    BendInPlane(still, std::vector<float>(5, 0.0f), {0, 100}, 1);
    EXPECT_EQ(still, Bent);
    std::vector<Vector3f> cancelled{{0, 0, 0}, {0, 1, 0}};
    BendInPlane(cancelled, Full, {0, -1}, 1);
    EXPECT_THAT(cancelled[1], IsNear(Vector3f(1, 0, 0)));
}

Vector3f Along(const Vector3f&, float sign) {
    return {sign, 0, 0};
}

TEST(StrandMoves, TurningAzimuthsKeepsLengthsAndPolarAngles) {
    std::vector<Vector3f> points = Bent;
    TurnAzimuths(points, Full, 0.5f, 1, Along, {});
    EXPECT_EQ(points[0], Bent[0]);
    EXPECT_THAT(SegmentLengths(points), AreNear(SegmentLengths(Bent)));
    EXPECT_THAT(Rises(points), AreNear(Rises(Bent)));
    EXPECT_NE(points, Bent);

    // With no amount and no smoothing nothing turns; a single point stays as it is.
    std::vector<Vector3f> still = Bent;
    TurnAzimuths(still, Full, 0, 1, Along, {.factor = 0});
    EXPECT_THAT(still[4], IsNear(Bent[4]));
    std::vector<Vector3f> single{{1, 2, 3}};
    TurnAzimuths(single, Full, 1, 1, Along, {});
    EXPECT_EQ(single[0], Vector3f(1, 2, 3));
}

Vector3f At350Degrees(const Vector3f&, float) {
    return {std::cos(6.1086524f), std::sin(6.1086524f), 0};
}

TEST(StrandMoves, SegmentsTurnTheShortWayRound) {
    // The target lies 350 degrees on from the segment's azimuth, which is 10 degrees back.
    std::vector<Vector3f> points{{0, 0, 0}, {1, 0, 0}};
    TurnAzimuths(points, Full, 1, 1, At350Degrees, {.factor = 0});
    EXPECT_THAT(points[1], IsNear(Vector3f(std::cos(-0.17453292f), std::sin(-0.17453292f), 0)));
    std::vector<Vector3f> halfway{{0, 0, 0}, {1, 0, 0}};
    TurnAzimuths(halfway, Full, 0.5f, 1, At350Degrees, {.factor = 0});
    EXPECT_THAT(halfway[1], IsNear(Vector3f(std::cos(-0.08726646f), std::sin(-0.08726646f), 0)));
}

TEST(StrandMoves, SmoothingBlendsASegmentWithTheTurnOfTheOneBefore) {
    // Two segments at right angles to one another are too far apart to blend; two close ones blend even at no amount.
    std::vector<Vector3f> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    TurnAzimuths(square, Full, 0, 1, Along, {.factor = 0.5f});
    EXPECT_THAT(square[2], IsNear(Vector3f(1, 1, 0)));
    const std::vector<Vector3f> kinked{{0, 0, 0}, {1, 0, 0}, {1 + std::cos(0.5f), std::sin(0.5f), 0}};
    std::vector<Vector3f> close = kinked;
    TurnAzimuths(close, Full, 0, 1, Along, {.factor = 0.5f});
    EXPECT_THAT(close[2], IsNear(Vector3f(1 + std::cos(0.25f), std::sin(0.25f), 0)));
    // Unless the blend follows the weight and that is zero.
    std::vector<Vector3f> unweighted = kinked;
    TurnAzimuths(unweighted, std::vector<float>(3, 0.0f), 0, 1, Along, {.factor = 0.5f});
    EXPECT_THAT(unweighted[2], IsNear(Vector3f(1 + std::cos(0.5f), std::sin(0.5f), 0)));
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes::StrandMoves
