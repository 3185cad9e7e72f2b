/*
 * Checks the arithmetic behind the guide brushes on plain vectors of points and weights, with no
 * editor, view or stroke involved. A weight belongs to the point of the same index and, for a cut,
 * to the segment that ends at that point. Cutting and reverting change the points in place, while
 * selecting and painting return a new value, so the expected results are small numbers that can be
 * worked out by hand.
 */
#include <gmock/gmock.h>

#include <vector>

#include "Plumara/Private/Brushes/Guide/GuideEdits.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes::GuideEdits {
namespace {

using testing::ElementsAre;
using testing::FloatEq;
using Testing::IsNear;

// The points lie one unit apart along Z from the origin, so the z of a point is both its index and
// its arc length.
std::vector<Vector3f> Straight(int count) {
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i) points.emplace_back(0, 0, static_cast<float>(i));
    return points;
}

TEST(GuideEdits, ACutPutsTheTipAtTheCrossingAndSpreadsThePointsEvenlyUpToIt) {
    // The second segment is crossed at its middle.
    std::vector<Vector3f> points = Straight(5);
    // The first weight above zero places the cut: 0.5 at point 2 takes half of the segment ending
    // there, so the tip lands at 2 - 0.5 = 1.5. The weights beyond it change nothing. Four
    // segments then share the length, 1.5 / 4 = 0.375 each.
    EXPECT_TRUE(CutStrand(points, std::vector<float>{0, 0, 0.5f, 0.9f, 1}));
    EXPECT_THAT(points[0], IsNear(Vector3f(0, 0, 0)));
    EXPECT_THAT(points[1], IsNear(Vector3f(0, 0, 0.375f)));
    EXPECT_THAT(points[2], IsNear(Vector3f(0, 0, 0.75f)));
    EXPECT_THAT(points[3], IsNear(Vector3f(0, 0, 1.125f)));
    EXPECT_THAT(points[4], IsNear(Vector3f(0, 0, 1.5f)));

    // A cut late on the strand never folds it back: the points keep their order along it.
    std::vector<Vector3f> late = Straight(5);
    EXPECT_TRUE(CutStrand(late, std::vector<float>{0, 0, 0, 0, 0.25f}));
    for (int i = 1; i < 5; ++i) EXPECT_GT(late[i].z(), late[i - 1].z());
    EXPECT_THAT(late[4], IsNear(Vector3f(0, 0, 3.75f)));
}

TEST(GuideEdits, ACutLeavesStrandsThatNothingCrossesOrThatAreTooShort) {
    std::vector<Vector3f> points = Straight(4);
    EXPECT_FALSE(CutStrand(points, std::vector<float>(4, 0.0f)));
    EXPECT_EQ(points, Straight(4));
    // A single point has no segment to cut, so even a full weight reports no change.
    std::vector<Vector3f> single = Straight(1);
    EXPECT_FALSE(CutStrand(single, std::vector<float>{1}));
}

TEST(GuideEdits, RevertingBlendsEveryPointRootIncluded) {
    std::vector<Vector3f> points{{1, 0, 0}, {1, 0, 1}, {3, 0, 2}};
    const std::vector<Vector3f> reference{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    std::vector<Vector3f> full = points;
    RevertStrand(full, reference, std::vector<float>(3, 1.0f), 1);
    EXPECT_EQ(full, reference);
    // Weight times strength gives 0, 1 and 2. The last counts as 1, or the x of 3 would overshoot
    // the reference and end at -3.
    RevertStrand(points, reference, std::vector<float>{0, 0.5f, 1}, 2);
    EXPECT_THAT(points, ElementsAre(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2)));
}

TEST(GuideEdits, SelectingAddsRemovesReplacesOrClearsByTheButtonsHeld) {
    const std::set<StrandId> selected{1, 2, 3};
    const std::vector<StrandId> affected{3, 4};
    const SelectButtons buttons{.add = Shift, .remove = Control};
    EXPECT_EQ(ComposeSelection(selected, affected, Shift, buttons), (std::set<StrandId>{1, 2, 3, 4}));
    EXPECT_EQ(ComposeSelection(selected, affected, Control, buttons), (std::set<StrandId>{1, 2}));
    EXPECT_EQ(ComposeSelection(selected, affected, NoButtons, buttons), (std::set<StrandId>{3, 4}));
    EXPECT_EQ(ComposeSelection(selected, affected, Control | Shift, buttons), std::set<StrandId>());
    // With the defaults Shift alone replaces.
    EXPECT_EQ(ComposeSelection(selected, affected, Shift, {}), (std::set<StrandId>{3, 4}));
    EXPECT_EQ(ComposeSelection(selected, affected, Alternate, {}), (std::set<StrandId>{1, 2}));
}

TEST(GuideEdits, PaintBlendsTowardsTheValueOrAdds) {
    EXPECT_FLOAT_EQ(PaintVertexValue(0, 1, false, 1), 1);
    EXPECT_FLOAT_EQ(PaintVertexValue(0, 0.5f, false, 1), 0.5f);
    // Adding puts value times weight on top of the old value: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(PaintVertexValue(0.5f, 0.5f, true, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(PaintStrandValue(0, 1, false, 1), 0.1f);
    // A strand value moves by a tenth of the painted value, 0.5 + 0.1 * 2 = 0.7, and the 7 makes
    // that step no larger.
    EXPECT_FLOAT_EQ(PaintStrandValue(0.5f, 2, true, 7), 0.7f);
}

TEST(GuideEdits, APositionIsTheEndOfTheWeightedRunFromTheRoot) {
    EXPECT_FLOAT_EQ(GetPaintedPosition(std::vector<float>{1, 0, 0, 0, 0}), 0.25f + 0.01f);
    // A zero at the root does not end the run; the zero at point 3 does, which gives 3 / 4 plus
    // the margin of 0.01.
    EXPECT_FLOAT_EQ(GetPaintedPosition(std::vector<float>{0, 1, 1, 0, 1}), 0.75f + 0.01f);
    // With no zero after the root the run ends one past the last point, 5 / 4 + 0.01, so the
    // position can exceed 1.
    EXPECT_FLOAT_EQ(GetPaintedPosition(std::vector<float>{0, 1, 1, 1, 1}), 1.26f);
    EXPECT_FLOAT_EQ(GetPaintedPosition(std::vector<float>{1}), 0.01f);
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes::GuideEdits
