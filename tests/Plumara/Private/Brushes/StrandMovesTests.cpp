#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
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

Vector3f Spread(const Vector3f& point, float sign) {
    return {sign * point.x(), sign * point.y(), 0};
}

/// The points of a straight strand of four unit segments along `direction`, starting at `start`.
std::vector<Vector3f> Straight(const Vector3f& start, const Vector3f& direction) {
    std::vector<Vector3f> points;
    for (int i = 0; i < 5; ++i) points.push_back(start + direction * static_cast<float>(i));
    return points;
}

float GetLargestMove(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
    float largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, Distance(a[i], b[i]));
    return largest;
}

TEST(StrandMoves, ATurnThatRoundingWouldTellGoesOverToNone) {
    // Each pair of strands lies a rounding apart: one on either side of a place where the target tells no turn, or
    // two ways round. Both must turn alike, and those right there not at all; strands well away turn fully.
    const float tiny = 1e-6f;
    struct Case {
        const char* what;
        Vector3f start, otherStart, direction;
        float sign;
    };
    const Case cases[] = {
        // Spreading a strand that starts on the axis: the first segment has no target but rounding's.
        {"from the axis", {tiny, 0, 0}, {-tiny, 0, 0}, {0, 1, 0}, 1},
        // Spreading a strand that runs in towards the axis, straight against the spread.
        {"against the spread", {tiny, -5, 0}, {-tiny, -5, 0}, {0, 1, 0}, 1},
        // Gathering a strand that runs out from the axis, straight against the gathering.
        {"against the gathering", {tiny, 1, 0.5f}, {-tiny, 1, 0.5f}, {0, 1, 0}, -1},
    };
    for (const Case& c : cases) {
        std::vector<Vector3f> one = Straight(c.start, c.direction), other = Straight(c.otherStart, c.direction);
        const std::vector<Vector3f> before = one;
        TurnAzimuths(one, Full, 1, c.sign, Spread, {.factor = 0});
        TurnAzimuths(other, Full, 1, c.sign, Spread, {.factor = 0});
        EXPECT_LT(GetLargestMove(one, other), 1e-4) << c.what;
        EXPECT_LT(GetLargestMove(one, before), 1e-4) << c.what;
    }
    // A strand a little way off the axis spreads fully, as does one leaning off the line through it.
    std::vector<Vector3f> off = Straight({0.5f, -5, 0}, {0, 1, 0});
    const std::vector<Vector3f> offBefore = off;
    TurnAzimuths(off, Full, 1, 1, Spread, {.factor = 0});
    EXPECT_GT(GetLargestMove(off, offBefore), 3);
    std::vector<Vector3f> leaning = Straight({0, -5, 0}, Vector3f(0.1f, 1, 0).normalized());
    const std::vector<Vector3f> leaningBefore = leaning;
    TurnAzimuths(leaning, Full, 1, 1, Spread, {.factor = 0});
    EXPECT_GT(GetLargestMove(leaning, leaningBefore), 3);
}

TEST(StrandMoves, SmoothingGoesTheShortWayRoundAndFadesOutNearAQuarterTurn) {
    // Two segments 0.4 apart either side of the azimuths' seam along X blend as two either side of Y do.
    const auto kinked = [](float first, float second) {
        return std::vector<Vector3f>{{0, 0, 0},
                                     {std::cos(first), std::sin(first), 0},
                                     {std::cos(first) + std::cos(second), std::sin(first) + std::sin(second), 0}};
    };
    const float quarter = Geometry::Pi / 2;
    std::vector<Vector3f> seam = kinked(0.2f, -0.2f), up = kinked(quarter + 0.2f, quarter - 0.2f);
    TurnAzimuths(seam, Full, 0, 1, Along, {.factor = 0.5f});
    TurnAzimuths(up, Full, 0, 1, Along, {.factor = 0.5f});
    EXPECT_THAT(seam[2], IsNear(Vector3f(std::cos(0.2f) + 1, std::sin(0.2f), 0)));
    EXPECT_THAT(up[2], IsNear(Vector3f(-seam[2].y(), seam[2].x(), 0)));

    // Two segments a rounding either side of a quarter turn apart are smoothed alike, and hardly at all.
    std::vector<Vector3f> under = kinked(0, quarter - 1e-5f), over = kinked(0, quarter + 1e-5f);
    TurnAzimuths(under, Full, 0, 1, Along, {.factor = 0.5f});
    TurnAzimuths(over, Full, 0, 1, Along, {.factor = 0.5f});
    EXPECT_LT(Distance(under[2], over[2]), 1e-4);
    EXPECT_THAT(under[2], IsNear(Vector3f(1, 1, 0), 1e-4f));
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes::StrandMoves
