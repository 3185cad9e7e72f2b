/*
 * Checks the editable ramp curve through its knots: evaluation, dragging and cancelling, the guard
 * knots at either end, the spline and the sampled form. SetCurPt picks the current knot, and
 * MoveCurPt, SetCurPtInterp and EraseCurPt then act on it. The tests share no state.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Interpolation;
using testing::ElementsAre;

struct ChangeCounter final : ICurveDiagramOwner {
    void CurveChanged(const CurveDiagramData&) override { ++count; }
    int count = 0;
};

TEST(Ramp, PassesThroughItsKnotsAndStoresThemWithoutGuards) {
    CurveDiagramData curve;
    EXPECT_NEAR(curve.Evaluate(0), 1, 1e-6);
    EXPECT_NEAR(curve.Evaluate(0.6f), 0.4f, 1e-6);
    EXPECT_THAT(curve.GetRamp().GetDataAsVector(), ElementsAre(0, 1, 0.6f, 0.4f, 1, 0));

    CurveDiagramData copy = curve;
    // The data are pairs of position and value, so the fifth number has no partner and is dropped.
    // Two pairs give four knots, because guards at -0.5 and 1.5 repeat the end values.
    copy.GetRamp().SetData({0.2f, 0.5f, 0.8f, 0.7f, 9.0f});
    EXPECT_THAT(copy.GetKnots(),
                ElementsAre(Geometry::ControlPoint{-0.5f, 0.5f, 0}, Geometry::ControlPoint{0.2f, 0.5f, 1},
                            Geometry::ControlPoint{0.8f, 0.7f, 2}, Geometry::ControlPoint{1.5f, 0.7f, 3}));
    EXPECT_EQ(curve.GetKnots().size(), 5u);
}

TEST(Ramp, ADraggedKnotStaysCurrentAndTheDragCanBeCancelled) {
    CurveDiagramData curve;
    ChangeCounter changes;
    curve.SetOwner(&changes);
    // Indices count the front guard, so the knot at 0.6 is 2, not 1.
    EXPECT_EQ(curve.SetCurPt(0.58f, 0, true, false, false, false), 2);
    EXPECT_EQ(curve.SetCurPt(0.3f, -0.2f, true, true, true, true), 2);
    EXPECT_EQ(curve.GetKnots()[2].value, 0.2f);

    const auto before = curve.GetKnots();
    curve.BeginMove();
    EXPECT_EQ(curve.MoveCurPt(0.8f, -1, true, true, false), 3);
    EXPECT_EQ(curve.GetKnots()[3].value, 0);
    curve.CancelMove();
    EXPECT_EQ(curve.GetKnots(), before);
    // Cancelling leaves no current knot, so a further move returns -1.
    EXPECT_EQ(curve.MoveCurPt(0.5f, 1, false, true, false), -1);
    EXPECT_EQ(changes.count, 2);
}

TEST(Ramp, GuardsFollowTheKnotsNextToThem) {
    CurveDiagramData curve;
    curve.SetCurPt(0, 0, false, false, false, false);
    curve.MoveCurPt(0.1f, 0.7f, false, false, false);
    curve.SetCurPtInterp(Interpolation::Linear, false);
    // The guard stays at -0.5 and takes its neighbour's value and interpolation.
    EXPECT_EQ(curve.GetKnots().front(), (Geometry::ControlPoint{-0.5f, 0.7f, 0, Interpolation::Linear}));

    curve.EraseCurPt(false);
    EXPECT_THAT(curve.GetRamp().GetDataAsVector(), ElementsAre(0.6f, 0.4f, 1, 0));
}

TEST(Ramp, SplineRunsBetweenTheInnerValues) {
    const float values[] = {0, 1, 4, 9, 16};
    EXPECT_EQ(CurveDiagramData::GetSplinePoint(-1, values, 5), 1);
    // The curve runs through the inner values 1, 4 and 9 in two segments: 0.25 lies halfway along
    // the first, where the squares give 1.5 * 1.5 = 2.25.
    EXPECT_EQ(CurveDiagramData::GetSplinePoint(0.25f, values, 5), 2.25f);
    EXPECT_EQ(CurveDiagramData::GetSplinePoint(1, values, 5), 9);
    EXPECT_THROW(CurveDiagramData::GetSplinePoint(0, values, 3), std::logic_error);
}

TEST(Ramp, SampledValuesAreExactlyTheRamps) {
    const CurveDiagramData curve;
    const SampledRamp sampled(&curve);
    for (const int count : {1, 2, 17, 64, 65})
        for (int point = 0; point < count; ++point)
            EXPECT_EQ(sampled(point, count), curve.Evaluate(GetPointPosition(point, count)));
}

}  // namespace
}  // namespace Quorvel::Plumara
