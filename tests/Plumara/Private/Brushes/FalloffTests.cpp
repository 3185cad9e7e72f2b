#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <vector>

#include "Plumara/Private/Brushes/BrushFalloff.h"

namespace Quorvel::Plumara::Brushes::Falloff {
namespace {

using testing::ElementsAre;
using testing::FloatEq;
using testing::FloatNear;

/// The 24-point outline of a circle, as the brushes lay it out.
std::array<Vector2f, 24> CircleOutline(float radius) {
    std::array<Vector2f, 24> points;
    for (int i = 0; i < 24; ++i) points[i] = Vector2f(std::cos(i * 0.2617994f), std::sin(i * 0.2617994f)) * radius;
    return points;
}

class Weighing : public testing::Test {
protected:
    Weighing() {
        brush.center = {100, 100};
        brush.radius = 10;
        brush.height = 10;
        brush.circle = outline;
        brush.attenuateAlongStrand = false;
    }

    std::vector<float> Weigh(const std::vector<Vector2f>& screen, bool crossing = false) {
        std::vector<float> weights(screen.size(), -1);
        WeighStrand(brush, crossing, screen, weights, nearest);
        return weights;
    }

    std::array<Vector2f, 24> outline = CircleOutline(10);
    BrushShape brush;
    Nearest nearest;
};

TEST_F(Weighing, ACircleWeighsBySegmentLengthAndFallsToZeroAtItsRim) {
    // On the centre with a segment of half a pixel: 1 x (0.5 / 10) x 1 x 20.
    EXPECT_THAT(Weigh({{99.5f, 100}, {100, 100}}), ElementsAre(0, FloatEq(1)));
    // Outside, on the rim, and halfway, where the falloff is a half.
    EXPECT_THAT(Weigh({{110, 100}, {110.5f, 100}}), ElementsAre(0, 0));
    EXPECT_THAT(Weigh({{110.5f, 100}, {110, 100}}), ElementsAre(0, 0));
    EXPECT_THAT(Weigh({{104.75f, 100}, {105, 100}}), ElementsAre(0, FloatEq(0.25f)));
    // Long segments saturate.
    EXPECT_THAT(Weigh({{80, 100}, {100, 100}}), ElementsAre(0, 1));
}

TEST_F(Weighing, ASquareWeighsByTheLargerShareOfItsSides) {
    brush.shape = Parameters::Square;
    brush.radius = 20;
    brush.height = 10;
    brush.attenuateAlongStrand = true;
    // The tip of a two-point strand has the strand factor 1; the vertex at (10, 5) from the centre gets 1 - 0.5.
    EXPECT_THAT(Weigh({{0, 0}, {110, 105}}), ElementsAre(0, FloatEq(0.5f)));
    EXPECT_THAT(Weigh({{0, 0}, {110, 110.5f}}), ElementsAre(0, 0));
}

TEST_F(Weighing, TheStrandFactorGrowsFromRootToTipOrFollowsItsCurve) {
    brush.attenuateAlongStrand = true;
    EXPECT_FLOAT_EQ(GetStrandFactor(brush, 10, 11), 1);
    EXPECT_FLOAT_EQ(GetStrandFactor(brush, 5, 11), 0.5f);
    // A strand of one point sits at the root.
    EXPECT_FLOAT_EQ(GetStrandFactor(brush, 0, 1), 0);

    struct Square : RampFunction {
        float Evaluate(float x) const override { return x * x; }
    } curve;
    brush.strandCurve = &curve;
    EXPECT_FLOAT_EQ(GetStrandFactor(brush, 5, 11), 0.25f);
    brush.attenuateAlongStrand = false;
    EXPECT_FLOAT_EQ(GetStrandFactor(brush, 5, 11), 1);
}

TEST_F(Weighing, OnTheSurfaceEveryVertexGetsAFifthOfItsStrandFactor) {
    brush.surface = true;
    brush.attenuateAlongStrand = true;
    EXPECT_THAT(Weigh({{0, 0}, {500, 0}, {9000, 9000}}), ElementsAre(0, FloatEq(0.1f), FloatEq(0.2f)));
    EXPECT_EQ(nearest.vertex, -1);
}

TEST_F(Weighing, TheRootKeepsZeroUnlessItIsIncluded) {
    const std::vector<Vector2f> strand{{100, 100}, {100, 105}};
    EXPECT_EQ(Weigh(strand)[0], 0);
    brush.includeRoot = true;
    // The root's segment is then taken to the next point.
    EXPECT_THAT(Weigh(strand)[0], FloatEq(1));
    EXPECT_THAT(Weigh({{100, 100}}), ElementsAre(0));
}

TEST_F(Weighing, ALineWeighsByTheDistanceToTheStroke) {
    brush.shape = Parameters::Line;
    brush.lineStart = {0, 0};
    brush.lineEnd = {100, 0};
    EXPECT_THAT(Weigh({{50, -20}, {50, 5}}), ElementsAre(0, 1));
    EXPECT_THAT(Weigh({{50, 5.25f}, {50, 5}}), ElementsAre(0, FloatEq(0.25f)));
    EXPECT_FLOAT_EQ(DistanceToSegment({-3, 4}, {0, 0}, {100, 0}), 5);
    EXPECT_FLOAT_EQ(DistanceToSegment({103, 4}, {0, 0}, {100, 0}), 5);
    EXPECT_FLOAT_EQ(DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
}

TEST_F(Weighing, TheNearestVertexIsTrackedAcrossStrandsAndTiesKeepTheFirst) {
    Weigh({{0, 0}, {103, 100}, {97, 100}});
    EXPECT_EQ(nearest.vertex, 1);
    EXPECT_FLOAT_EQ(nearest.distance, 3);
    Weigh({{0, 0}, {104, 100}});
    EXPECT_EQ(nearest.vertex, -1);
    Weigh({{0, 0}, {101, 100}});
    EXPECT_EQ(nearest.vertex, 1);
}

TEST_F(Weighing, CrossingWeightsAreTheShareOfTheSegmentInsideTheOutline) {
    // A segment from outside to the centre crosses the circle at the rim, a share 0.5 from its inner end.
    std::vector<float> weights = Weigh({{80, 100}, {100, 100}}, true);
    EXPECT_THAT(weights[1], FloatNear(0.5f, 1e-3));
    // A segment wholly inside crosses nothing.
    EXPECT_THAT(Weigh({{98, 100}, {100, 100}}, true), ElementsAre(0, 0));

    brush.shape = Parameters::Square;
    // The rectangle's share is squared; inside without a crossing a vertex gets 1, and so does a root.
    EXPECT_THAT(Weigh({{80, 100}, {100, 100}}, true)[1], FloatNear(0.25f, 1e-5));
    EXPECT_THAT(Weigh({{98, 100}, {100, 100}}, true), ElementsAre(0, 1));
    brush.includeRoot = true;
    EXPECT_THAT(Weigh({{100, 100}, {98, 100}}, true)[0], 1);

    brush.shape = Parameters::Line;
    brush.includeRoot = false;
    brush.lineStart = {90, 90};
    brush.lineEnd = {90, 110};
    EXPECT_THAT(Weigh({{80, 100}, {100, 100}}, true), ElementsAre(0, FloatNear(0.5f, 1e-5)));
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes::Falloff
