#include <gmock/gmock.h>

#include "Geometry/Native/LineStrip.h"
#include "Support/Geometry/FarStrands.h"

namespace Quorvel::Geometry {
namespace {

using Points = std::vector<Vector3f>;

const Points Corner{{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};

TEST(LineStrip, SimplifiesByTheDistanceToEachPointsOwnPredecessor) {
    const Points points{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {1.8, 0, 0}, {2.1, 0, 0}, {3, 0, 0}, {3, 0.1, 0}};
    EXPECT_EQ(LineStrip3(points).SimplifyByMinimumDistance(0.5f).GetPoints(),
              (Points{points[0], points[1], points[2], points[5]}));
    EXPECT_THROW(LineStrip3().SimplifyByMinimumDistance(1), std::logic_error);
}

TEST(LineStrip, AveragesFromTheUnchangedPoints) {
    LineStrip3 strip({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    EXPECT_EQ(strip.SmoothRunningAverage(0.75f).GetPoints(),
              (Points{{0, 0, 0}, {1, 0.25, 0}, {2, 0.75, 0}, {3, 1, 0}}));
    EXPECT_THROW(LineStrip3(Points(1)).SmoothRunningAverage(1), std::logic_error);
}

TEST(LineStrip, ResamplesEvenlyByLength) {
    const Points even{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}};
    EXPECT_EQ(LineStrip3(Corner).ResampleByLength(5).GetPoints(), even);
    EXPECT_EQ(LineStrip3({Corner[0], Corner[0], Corner[1], Corner[1], Corner[2]}).ResampleByLength(5).GetPoints(),
              even);
    EXPECT_EQ(LineStrip3(Points(3, Corner[2])).ResampleByLength(4).GetPoints(), Points(4, Corner[2]));
    EXPECT_EQ(LineStrip3(Corner).ResampleByLength(0).GetPoints(), Points());
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, a strip in a plane keeps
// to it to the bit as it is resampled, as at the origin, and takes the points that it takes there, scaled and moved,
// within a few steps of the coordinates.
TEST(LineStrip, ResamplesAStripFarFromTheOriginAsAtTheOrigin) {
    const Points bent = Testing::GetStrandBentInAPlane();
    for (const unsigned count : {17u, 30u}) {
        const Points atOrigin = LineStrip3(bent).ResampleByLength(count).GetPoints();
        for (const auto& [distance, scale] : Testing::FarPlacings) {
            SCOPED_TRACE(testing::Message() << count << " points at " << distance << " by " << scale);
            const Vector3d offset = Testing::GetFarOffset(distance);
            Testing::ExpectAsAtTheOrigin(
                LineStrip3(Testing::Place(bent, offset, scale)).ResampleByLength(count).GetPoints(), atOrigin, offset,
                scale);
        }
    }
}

TEST(LineStrip, FindsPointsByShareOfLength) {
    const struct {
        float t;
        Vector3f point;
        unsigned index;
        Vector3f direction;
    } cases[] = {{NAN, {0, 0, 0}, 0, {1, 0, 0}},
                 {0.125f, {0.5, 0, 0}, 0, {1, 0, 0}},
                 {0.25f, {1, 0, 0}, 1, {1, 0, 0}},
                 {0.5f, {1, 1, 0}, 1, {0, 1, 0}},
                 {2, {1, 3, 0}, 2, {0, 1, 0}}};
    for (const auto& expected : cases) {
        unsigned index = 9;
        Vector3f direction;
        EXPECT_EQ(LineStrip3(Corner).point(expected.t, &index, &direction), expected.point) << expected.t;
        EXPECT_EQ(index, expected.index) << expected.t;
        EXPECT_EQ(direction, expected.direction) << expected.t;
    }
    EXPECT_EQ(LineStrip3(Points(1, Corner[2])).point(0.5f), Vector3f::Zero());
    EXPECT_EQ(LineStrip3(Points(2, Corner[2])).point(0.5f), Corner[2]);
}

TEST(LineStrip, SmoothingFlattensAZigZagBetweenFixedEnds) {
    Points zigZag;
    for (int i = 0; i < 17; ++i) zigZag.emplace_back(i, i % 2, 5);
    const Points smoothed = LineStrip3(zigZag).smooth(0.6f).GetPoints();
    ASSERT_EQ(smoothed.size(), zigZag.size());
    EXPECT_EQ(smoothed.front(), zigZag.front());
    EXPECT_EQ(smoothed.back(), zigZag.back());
    for (int i = 1; i < 16; ++i) EXPECT_LT(Distance(smoothed[i], Vector3f(i, 0.5, 5)), 0.3f) << i;
}

// A strip far from the origin, in a plane across X, smooths to the same shape at any scale: the fit neither leaves a
// small strip alone for the smallness of its numbers, nor moves a point off the plane by rounding.
TEST(LineStrip, SmoothingIsAlikeAtAnyScale) {
    const auto smooth = [](double scale) {
        Points zigZag;
        for (int i = 0; i < 16; ++i)
            zigZag.emplace_back(96.5952454 * scale, (1.8 + 0.3 * i + 0.4 * (i % 3)) * scale,
                                (-5.2 + 0.2 * i * i / 16 - 0.5 * (i % 2)) * scale);
        return LineStrip3(zigZag).smooth(0.4f).GetPoints();
    };
    const Points whole = smooth(1);
    for (const double scale : {1e-5, 0.01, 0.37, 7.3, 100.0}) {
        SCOPED_TRACE(scale);
        const Points scaled = smooth(scale);
        ASSERT_EQ(scaled.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(scaled[i].x(), static_cast<float>(96.5952454 * scale)) << i;
            EXPECT_LT(Distance(Vector3d(scaled[i]) / scale, Vector3d(whole[i])), 1e-5) << i;
        }
    }
    EXPECT_GT(Distance(whole[3], Vector3f(96.5952454f, 1.8f + 0.9f, -5.2f + 0.2f * 9 / 16 - 0.5f)), 0.05f);
}

TEST(LineStrip, SmoothingLeavesAloneWhatCannotBeFitted) {
    const Points cases[] = {Corner,
                            {{0.3, 0.1, 0}, {1.7, 0.2, 0.9}, {2.1, 3.3, 0.4}},
                            {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}},
                            {{0, 0, 0}, {1, 1, 0}, {INFINITY, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}};
    for (const Points& points : cases) EXPECT_EQ(LineStrip3(points).smooth(0).GetPoints(), points);
}

}  // namespace
}  // namespace Quorvel::Geometry
