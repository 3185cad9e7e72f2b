/*
 * Fits control points to guides and checks the weights, influence ranges and moves that follow
 * from them. The control points write one weight per strand point into the editor, and a move
 * scales its offset by those weights. A change to the selection or the falloff shows in the
 * weights only once the control points are updated or fitted again, so the tests do that before
 * they look. Most tests use straight guides of length 1, where point v of eleven lies at height v
 * / 10 and expected values can be worked out by hand.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "Plumara/Private/Editing/GuideControlPointsData.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Geometry/FarStrands.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::FloatNear;
using Testing::IsNear;
using Testing::TestGuidesEditor;
using Testing::TestHair;

/// Every weight of a guide, as the editor keeps them.
std::vector<float> GetWeights(const IGuidesEditor& editor, const IHair& guides, int strand) {
    // Starts at -1, which is no valid weight, so an entry that the editor leaves unwritten stands
    // out.
    std::vector<float> weights(guides.GetStrandPointCount(strand), -1.0f);
    EXPECT_TRUE(editor.GetVertexWeights(strand, 0, static_cast<int>(weights.size()), weights.data()));
    return weights;
}

/// Guides standing straight up along +Z from (i, 0, 0), with control points fitted to them.
struct ControlPointsFixture {
    explicit ControlPointsFixture(int strandCount, int pointCount = 11)
        : editor(TestHair::Uniform(strandCount, pointCount)) {
        editor.BeginTrackingChanges({.shape = true});
    }

    IHair& Guides() { return editor.GetEditableGuides(); }
    // Fits anew with the given number per guide. One control point sits at the tip, two sit at the
    // middle and the tip.
    void Init(int countPerStrand = 1) { controlPoints.InitFromGuides(Guides(), editor, countPerStrand); }
    void Update() { controlPoints.Update(Guides(), editor); }
    std::vector<float> Weights(int strand) { return GetWeights(editor, Guides(), strand); }

    TestGuidesEditor editor;
    GuideControlPointsData controlPoints;
};

// The falloff is half a cosine wave over the distance d from the tip: 1 at the tip, 0.5 at point 5
// and 0 at the root. The root is compared exactly, as any weight there would pull the guide off
// its surface.
TEST(GuideControlPoints, SmoothWeightsFallOffFromTheTipAndNeverReachTheRoot) {
    ControlPointsFixture fixture(1);
    fixture.Init();

    const std::vector<float> weights = fixture.Weights(0);
    ASSERT_EQ(weights.size(), 11u);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_FLOAT_EQ(weights[10], 1.0f);
    for (int v = 1; v < 10; ++v) {
        const float d = 1.0f - static_cast<float>(v) / 10.0f;
        EXPECT_NEAR(weights[v], 0.5f + 0.5f * std::cos(Geometry::Pi * d), 1e-5f) << "point " << v;
    }
    EXPECT_THAT(fixture.controlPoints.GetCP(0), IsNear(Vector3f(0, 0, 1)));
}

TEST(GuideControlPoints, HardWeightsCutAtTheInfluence) {
    ControlPointsFixture fixture(1);
    fixture.controlPoints.SetUseSmoothFalloff(false);
    // Reaches 0.25 down from the tip. Point 8 is 0.2 away and gets full weight; point 7 is 0.3
    // away and gets none.
    fixture.controlPoints.SetInfluence(0.25f);
    fixture.Init();

    EXPECT_THAT(fixture.Weights(0), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1));
    const GuideControlPointsData::InfluenceRange range = fixture.controlPoints.GetInfluencePoints(0);
    EXPECT_EQ(range.firstIndex, 7u) << "the point just before the first weighted one";
    EXPECT_EQ(range.lastIndex, 10u) << "the tip, as nothing lies past it";
    EXPECT_THAT(range.first, IsNear(Vector3f(0, 0, 0.7f)));
    EXPECT_THAT(range.last, IsNear(Vector3f(0, 0, 1)));
}

// Weights of several control points on a strand are added and capped at 1.
TEST(GuideControlPoints, OverlappingControlPointsAddUpToAtMostOne) {
    ControlPointsFixture fixture(1);
    fixture.Init(2);
    fixture.controlPoints.SetCPSelectionAll();
    fixture.Update();

    const std::vector<float> weights = fixture.Weights(0);
    EXPECT_THAT(weights, Each(testing::AllOf(testing::Ge(0.0f), testing::Le(1.0f))));
    // At 0.7 the two give 0.90 and 0.79; near the root only the first reaches far.
    const auto falloff = [](float d) { return 0.5f + 0.5f * std::cos(Geometry::Pi * d); };
    EXPECT_FLOAT_EQ(weights[7], 1.0f);
    // Point 1 at height 0.1 is 0.4 from the middle control point and 0.9 from the tip one: about
    // 0.65 + 0.02, below the cap.
    EXPECT_NEAR(weights[1], falloff(0.4f) + falloff(0.9f), 1e-5f);
    EXPECT_THAT(fixture.controlPoints.GetCP(0), IsNear(Vector3f(0, 0, 0.5f)));
    EXPECT_THAT(fixture.controlPoints.GetCP(1), IsNear(Vector3f(0, 0, 1)));
}

TEST(GuideControlPoints, AnUnselectedGuideHasNoWeightAndAnEmptyRange) {
    ControlPointsFixture fixture(2);
    fixture.Init();
    // Shows that the range reached the tip before, so that the zeros below come from the
    // deselection and not from a range that was never filled.
    ASSERT_EQ(fixture.controlPoints.GetInfluencePoints(1).lastIndex, 10u);
    fixture.controlPoints.SetCPSelected(1, false);
    fixture.Update();

    EXPECT_THAT(fixture.Weights(1), Each(0.0f));
    EXPECT_GT(fixture.Weights(0)[10], 0.0f);
    const GuideControlPointsData::InfluenceRange range = fixture.controlPoints.GetInfluencePoints(1);
    EXPECT_EQ(range.firstIndex, 0u);
    EXPECT_EQ(range.lastIndex, 0u);
    EXPECT_THAT(range.first, IsNear(Vector3f(1, 0, 0))) << "at the root";
}

// Fitting with another count rebuilds the control points but carries the selection over: a guide
// keeps the state of its first control point, and the added ones start unselected.
TEST(GuideControlPoints, ChangingTheCountKeepsEachGuidesFirstSelection) {
    ControlPointsFixture fixture(2);
    fixture.Init();
    fixture.controlPoints.SetCPSelected(1, false);
    fixture.Init(3);

    EXPECT_EQ(fixture.controlPoints.GetControlPointCount(), 6);
    // Control points are stored guide by guide, so 0 to 2 belong to the first guide and 3 to 5 to
    // the second.
    EXPECT_THAT(fixture.controlPoints.GetCPSelection(), ElementsAre(true, false, false, false, false, false));
    EXPECT_THAT(fixture.controlPoints.GetCP(6), IsNear(Vector3f())) << "past the last";
    EXPECT_THAT(fixture.controlPoints.GetCP(-1), IsNear(Vector3f()));

    // Index 7 is past the last guide and has no effect.
    const int strands[] = {0, 1, 7};
    fixture.controlPoints.AddCPSelectionFromStrandIndices(strands);
    EXPECT_THAT(fixture.controlPoints.GetCPSelection(), ElementsAre(true, false, false, true, true, true))
        << "a guide with a selected control point keeps its selection";
}

// The flag chooses between the selected control points and all of them. With none selected the
// divisor would be zero, so the results must be plain zeros instead of NaN.
TEST(GuideControlPoints, StatisticsOverNoSelectedControlPointAreZero) {
    ControlPointsFixture fixture(2);
    fixture.Init();
    fixture.controlPoints.ClearCPSelection();
    EXPECT_EQ(fixture.controlPoints.GetRmsInfluenceRadius(false), 0.0f);
    EXPECT_THAT(fixture.controlPoints.GetCPAverage(false), IsNear(Vector3f()));
    // Over all control points the tips (0, 0, 1) and (1, 0, 1) average to (0.5, 0, 1).
    EXPECT_THAT(fixture.controlPoints.GetCPAverage(true), IsNear(Vector3f(0.5f, 0, 1)));
    EXPECT_GT(fixture.controlPoints.GetRmsInfluenceRadius(true), 0.0f);
}

// Covers degenerate input: no strands at all, a selection longer than the list of control points,
// and positions before the root or past the tip.
TEST(GuideControlPoints, GuidesWithoutStrandsOrPositionsOutsideTheStrandAreSafe) {
    ControlPointsFixture empty(0);
    empty.Init(2);
    empty.Init(1);
    EXPECT_EQ(empty.controlPoints.GetControlPointCount(), 0);
    empty.controlPoints.SetCPSelection({true, false});
    EXPECT_EQ(empty.controlPoints.GetRmsInfluenceRadius(true), 0.0f);

    // The position is clamped to the strand, so -0.5 lands on the root and 1.5 on the tip. A move
    // from either end must still give finite numbers.
    for (const float position : {-0.5f, 1.5f}) {
        ControlPointsFixture fixture(1);
        fixture.controlPoints.SetPositionOnStrand(position);
        fixture.Init();
        const Vector3f expected = position < 0 ? Vector3f(0, 0, 0) : Vector3f(0, 0, 1);
        EXPECT_THAT(fixture.controlPoints.GetCP(0), IsNear(expected)) << position;
        fixture.controlPoints.Move(fixture.Guides(), fixture.editor, 0, Vector3f(0.1f, 0, 0), 1.0f, {}, false);
        EXPECT_TRUE(std::isfinite(fixture.controlPoints.GetCP(0).x())) << position;
    }
}

TEST(GuideControlPoints, MovingAGuideRefreshesOnlyItsOwnControlPoints) {
    ControlPointsFixture fixture(2);
    fixture.Init(2);
    fixture.controlPoints.SetCPSelectionAll();
    fixture.Update();
    // Has to be a copy: the getter returns a reference, and the move below changes the positions
    // behind it.
    const std::vector<Vector3f> before = fixture.controlPoints.GetControlPointPositions();

    // With two control points per guide, guide 1 owns indices 2 and 3, so 0 and 1 must stay as
    // they were.
    fixture.controlPoints.Move(fixture.Guides(), fixture.editor, 1, Vector3f(0.2f, 0, 0), 1.0f,
                               {.optimize = false, .preserveLength = false}, false);

    const std::vector<Vector3f>& after = fixture.controlPoints.GetControlPointPositions();
    EXPECT_THAT(after[0], IsNear(before[0]));
    EXPECT_THAT(after[1], IsNear(before[1])) << "the first guide's second control point";
    const std::vector<Vector3f> tip = fixture.Guides().GetStrandPoints(1, IHair::Object);
    EXPECT_THAT(after[3], IsNear(tip.back())) << "the moved guide's own tip control point";
    EXPECT_GT(after[3].x(), before[3].x());
    EXPECT_THAT(fixture.controlPoints.GetInfluencePoints(1).last, IsNear(tip.back()));
    EXPECT_THAT(fixture.controlPoints.GetInfluencePoints(0).last, IsNear(Vector3f(0, 0, 1)));
}

// Far from the origin, the control points of a guide in a plane lie in that plane to the bit, as at the origin: a
// handle a float step off it would give a transform about their middle a pivot off the plane too.
TEST(GuideControlPoints, ControlPointsFarFromTheOriginLieInTheGuidesPlane) {
    for (const auto& [distance, scale] : Testing::FarPlacings) {
        const Geometry::Vector3d offset = Testing::GetFarOffset(distance);
        TestGuidesEditor editor(
            TestHair::FromStrands({Testing::Place(Testing::GetStrandBentInAPlane(), offset, scale)}));
        editor.BeginTrackingChanges({.shape = true});
        GuideControlPointsData controlPoints;
        // Sweeps the position in steps of a fortieth, with seven control points each time, so that
        // many of them fall between strand points and have to be interpolated.
        for (int position = 1; position < 40; ++position) {
            controlPoints.SetPositionOnStrand(static_cast<float>(position) / 40);
            controlPoints.InitFromGuides(editor.GetEditableGuides(), editor, 7);
            for (const Vector3f& point : controlPoints.GetControlPointPositions())
                EXPECT_EQ(point.x(), static_cast<float>(offset.x()))
                    << distance << " by " << scale << ", at " << position << " fortieths";
        }
    }
}

// A move and a transform that only translates must agree: each point shifts by the offset times
// its weight, along the object's axes and not those of the strand's frame.
TEST(GuideControlPoints, MovesAndTransformsAreInObjectSpaceWhateverTheGuidesFrames) {
    // Guides standing on a sphere, each in a frame of its own.
    const Testing::TestMesh sphere = Testing::TestMesh::Sphere(1, 8, 4);
    const TestHair guides = TestHair::OnMesh(sphere, 3, 6);
    const Vector3f offset(0.5f, -0.25f, 0.125f);
    const Xform3f translation = Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), offset);
    for (const bool transform : {false, true}) {
        TestGuidesEditor editor(guides);
        editor.BeginTrackingChanges({.shape = true});
        IHair& editable = editor.GetEditableGuides();
        GuideControlPointsData controlPoints;
        controlPoints.InitFromGuides(editable, editor);
        const std::vector<Vector3f> before = editable.GetStrandPoints(1, IHair::Object);
        // Read before the edit, so the expected positions rest on the weights that the edit starts
        // from.
        const std::vector<float> weights = GetWeights(editor, editable, 1);

        if (transform) {
            controlPoints.Transform(editable, editor, 1, translation, 1.0f, {}, false);
        } else {
            controlPoints.Move(editable, editor, 1, offset, 1.0f, {}, false);
        }

        const std::vector<Vector3f> after = editable.GetStrandPoints(1, IHair::Object);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_THAT(after[i], IsNear(before[i] + offset * weights[i], 1e-5)) << transform << " point " << i;
        // Guide 0 is compared exactly: an edit of guide 1 may not even rewrite it with rounding.
        EXPECT_EQ(editable.GetStrandPoints(0, IHair::Object), guides.GetStrandPoints(0, IHair::Object));
    }
}

TEST(GuideControlPoints, WeightsFromTheSoftSelectionSourceAndTheAttenuationRamp) {
    ControlPointsFixture fixture(2);
    fixture.Init();
    fixture.controlPoints.SetCPSelected(1, false);
    // The pair names guide 1 and its source, guide 0. Guide 1 has no selected control point of its
    // own, so any weight it gets must come from guide 0.
    fixture.controlPoints.SetSoftSelectionParameters(true, 1, 2.0f, {{1, 0}});
    fixture.Update();
    EXPECT_EQ(fixture.Weights(1), fixture.Weights(0)) << "guide 1 takes guide 0's control points";
    EXPECT_EQ(fixture.controlPoints.GetSoftSelectionRingCount(), 1);

    const Testing::FunctionRamp half(0.5f);
    fixture.controlPoints.SetStrandStrengthAttenuationDiagram(&half);
    fixture.Update();
    // The ramp halves the tip's full weight of 1.
    EXPECT_FLOAT_EQ(fixture.Weights(0)[10], 0.5f);
}

// Pulls at the tip along X. The root stays in place and x grows strictly from point to point, so
// the guide bends as a whole and does not kink.
TEST(GuideControlPoints, AnElasticDragBendsTheGuideFromItsRootAndMovesItsControlPoint) {
    ControlPointsFixture fixture(1);
    fixture.Init();
    const std::vector<Vector3f> before = fixture.Guides().GetStrandPoints(0, IHair::Object);

    fixture.controlPoints.MoveElastic(fixture.Guides(), 0, Vector3f(0, 0, 1), Vector3f(1, 0, 0), 1.0f, false, false);

    const std::vector<Vector3f> after = fixture.Guides().GetStrandPoints(0, IHair::Object);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_THAT(after[0], IsNear(before[0])) << "a strand's field fades to nothing at its root";
    for (size_t i = 1; i < after.size(); ++i) EXPECT_GT(after[i].x(), after[i - 1].x()) << "point " << i;
    // No update is called after the drag, so the drag itself has to refresh the control point.
    EXPECT_THAT(fixture.controlPoints.GetCP(0), IsNear(after.back()));
}

}  // namespace
}  // namespace Quorvel::Plumara
