/*
 * Runs the brushes that reshape guides, growing, pulling and smoothing, through whole strokes of
 * the fixture. A test picks a brush, sets its parameters and drags along pixel positions, most of
 * them projected from points on the guides. It then compares the guides of the input with the
 * editable ones during the drag or with the output after the release. The checks pair the wanted
 * change with what must survive it: roots, segment lengths and guides outside the brush. Screen y
 * runs downwards, so subtracting pixels drags up.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "BrushFixture.h"
#include "Plumara/Private/Brushes/Shape/GrowShrink.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using Testing::IsNear;
using Testing::TestHair;

using ShapeBrushes = BrushFixture;

/// The sum of the angles between consecutive segments: zero for a straight strand.
float GetTotalTurn(const std::vector<Geometry::Vector3f>& points) {
    float turn = 0;
    // An angle needs two segments, so the sum starts at the third point and stays zero for shorter
    // strands.
    for (std::size_t i = 2; i < points.size(); ++i) {
        const Vector3f a = (points[i - 1] - points[i - 2]).normalized(), b = (points[i] - points[i - 1]).normalized();
        // Rounding can push the dot product of two unit vectors just past 1, where acos would
        // return NaN and spoil the sum.
        turn += std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
    }
    return turn;
}

TEST_F(ShapeBrushes, GrowingByAHundredPixelsDoublesTheGuidesLengthAndShrinkingStopsAtTheFloor) {
    // The cast holds only because the brush was chosen on this very line; another SetType could
    // replace the object behind the reference.
    auto& brush = static_cast<GrowShrink&>(Use(Parameters::GrowShrink));
    PressAndDrag({At({0, 1, 0}), At({0, 1, 0}) - Vector2f(0, 100)});
    // Each hundred pixels add 1 to the scale, which starts at 1: 1 + 100 / 100 = 2.
    EXPECT_FLOAT_EQ(brush.GetLengthScale(), 2);
    EXPECT_NEAR(Length(Editable()[2]), 2, 1e-5);
    EXPECT_THAT(Editable()[2][4], IsNear(Vector3f(0, 2, 0), 1e-5));
    EXPECT_EQ(Editable()[1], Input()[1]);
    // Dragging back to the press height gives the length back; dragging far down never turns the guide over.
    parameters.GetBrush()->BrushMoved(At({0, 1, 0}) - Vector2f(0, 100), At({0, 1, 0}), NoButtons);
    // The scale follows the height above the press, not the path taken, so returning there
    // restores the length of 1.
    EXPECT_NEAR(Length(Editable()[2]), 1, 1e-5);
    parameters.GetBrush()->BrushMoved(At({0, 1, 0}), At({0, 1, 0}) + Vector2f(0, 1000), NoButtons);
    // Without a floor, 1000 pixels down would give 1 - 10 = -9 and turn the guide over through its
    // root. The floor of 0.001 keeps the length positive and the direction intact.
    EXPECT_FLOAT_EQ(brush.GetLengthScale(), 0.001f);
    EXPECT_GT(Editable()[2][4].y(), 0);
    Release();
    EXPECT_NEAR(Length(Output()[2]), 0.001f, 1e-5);
}

TEST_F(ShapeBrushes, AGrowLineChangesNothingUntilItsReleaseAndThenGrowsOnce) {
    parameters.SetShape(Parameters::Line);
    auto& brush = static_cast<GrowShrink&>(Use(Parameters::GrowShrink));
    const Vector2f start = At({0, 1, 0});
    // The middle position must leave no trace: only the first and the last, 100 pixels apart, set
    // the scale.
    PressAndDrag({start, start - Vector2f(0, 60), start - Vector2f(0, 100)});
    EXPECT_EQ(Editable(), Input());
    Release();
    EXPECT_FLOAT_EQ(brush.GetLengthScale(), 2) << "one step from the start of the line to its end";
    EXPECT_NEAR(Length(Output()[2]), 2, 1e-5);
    EXPECT_EQ(Output()[1], Input()[1]);
    EXPECT_EQ(editor.GetCommits().size(), 1u);
}

TEST_F(ShapeBrushes, GrowingStaysWithinTheLimits) {
    Use(Parameters::GrowShrink);
    parameters.SetMaxLimiter(1.5f);
    Stroke({At({0, 1, 0}), At({0, 1, 0}) - Vector2f(0, 100)});
    // Growth to 2 would pass the limit of 1.5, and the step is then dropped altogether: the guide
    // keeps its length of 1 rather than stopping at 1.5.
    EXPECT_EQ(Output()[2], Input()[2]);

    // Absolute drags grow either way, and shrink with Alternate held.
    parameters.SetMaxLimiter(999);
    parameters.GrowShrinkAbsoluteDrag = true;
    Stroke({At({0, 1, 0}), At({0, 1, 0}) + Vector2f(0, 50)});
    // Dragging down would shrink a guide otherwise; here the distance alone counts, 1 + 50 / 100 =
    // 1.5.
    EXPECT_NEAR(Length(Output()[2]), 1.5f, 1e-5);
    // The press moves up to 1.5 because the previous stroke left the tip there. Alternate turns
    // the 50 pixels into a factor of 1 - 0.5, and 1.5 * 0.5 = 0.75.
    Stroke({At({0, 1.5f, 0}), At({0, 1.5f, 0}) - Vector2f(0, 50)}, Alternate);
    EXPECT_NEAR(Length(Output()[2]), 0.75f, 1e-5);
}

TEST_F(ShapeBrushes, GrowingWholeStrandsScalesThemAboutTheirRoots) {
    Use(Parameters::GrowShrink);
    // The same 25 pixels would otherwise give a scale of only 1.25. For whole strands the step is
    // measured against the first segment instead: (0.25 + 0.25) / 0.25 = 2.
    parameters.GrowShrinkWholeStrand = true;
    Stroke({At({0, 1, 0}), At({0, 1, 0}) - Vector2f(0, 25)});
    // A step of 0.25 on a first segment of 0.25 doubles the guide.
    EXPECT_THAT(Output()[2][4], IsNear(Vector3f(0, 2, 0), 1e-5));
    EXPECT_EQ(Output()[2][0], Input()[2][0]);
}

TEST_F(ShapeBrushes, PullStandsTheGuidesUpAlongTheirRootNormalsAndKeepsTheirSegments) {
    // Guides on a plane facing +Z, bent over along +X, seen from an angle.
    const Testing::TestMesh mesh = Testing::TestMesh::Plane(4, 4, 2, 2);
    TestHair guides = TestHair::OnMesh(mesh, 8, 5, 1);
    // In strand space the points are relative to their own root, so one bent shape serves all the
    // guides wherever they stand on the mesh.
    guides.SetCoordinateSpace(IHair::Strand);
    for (int strand = 0; strand < guides.GetStrandCount(); ++strand) {
        const std::vector<Vector3f> bent{
            {0, 0, 0}, {0.25f, 0, 0.05f}, {0.5f, 0, 0.1f}, {0.75f, 0, 0.15f}, {1, 0, 0.2f}};
        guides.SetStrandPoints(strand, 0, 5, bent.data(), IHair::Strand);
    }
    editor = Testing::TestGuidesEditor(guides);
    view = Testing::TestView3d::Parallel(400, 400, Testing::TestView3d::LookAt({0, -6, 8}, {0, 0, 0}), 10);
    parameters.SurfaceMesh = &mesh;
    // A radius of 400 pixels about the centre covers the whole view of 400 by 400, so no guide is
    // missed because of where its root landed.
    parameters.SetSize(400, 400);
    parameters.SetStrength(50);
    Use(Parameters::Pull);
    Stroke({{200, 200}, {210, 200}, {220, 200}});
    const Testing::StrandPoints before = Input(), after = Output();
    int pulled = 0;
    for (std::size_t strand = 0; strand < after.size(); ++strand) {
        EXPECT_THAT(SegmentLengths(after[strand]), AreNear(SegmentLengths(before[strand]), 1e-4));
        // The root is compared to the bit, while the lengths above get a tolerance because the
        // pull recomputes the points.
        EXPECT_EQ(after[strand][0], before[strand][0]);
        // The tip starts at a height of 0.2 and would reach about 1.02, four segments of 0.255, if
        // it stood fully upright. A rise of 0.1 is thus a clear pull and no rounding.
        if (after[strand][4].z() > before[strand][4].z() + 0.1f) ++pulled;
    }
    // The loop checks lengths and roots even if nothing moved, so this count is what proves that
    // the brush did something.
    EXPECT_GT(pulled, 0);
}

TEST_F(ShapeBrushes, SmoothStraightensKinksAndKeepsLengthsWhenOptimising) {
    Testing::StrandPoints zigzag;
    for (const float x : {-1.0f, 0.0f, 1.0f}) {
        auto& strand = zigzag.emplace_back();
        // Every odd point is shifted by 0.06, which makes each segment 0.139 long and the guide
        // about 1.109, against 1 for a straight one.
        for (int i = 0; i < 9; ++i) strand.emplace_back(x + (i % 2 ? 0.06f : 0.0f), i / 8.0f, 0);
    }
    for (const bool optimize : {true, false}) {
        TestHair guides = TestHair::FromStrands(zigzag);
        guides.WithIdsFrom(0);
        // Each pass starts from the unsmoothed zigzag; otherwise the second would be measured on
        // guides already straightened by the first.
        editor = Testing::TestGuidesEditor(guides);
        Use(Parameters::Smooth);
        parameters.SetOptimizeStrandGeometry(optimize);
        parameters.SetSize(30, 30);
        parameters.SetStrength(10);
        parameters.AttenuateAlongStrand = false;
        std::vector<Vector2f> path;
        // Thirteen positions run up the middle guide from 0.2 to 0.8.
        for (int step = 0; step <= 12; ++step) path.push_back(At({0, 0.2f + step * 0.05f, 0}));
        Stroke(path);
        const Testing::StrandPoints output = Output();
        EXPECT_LT(GetTotalTurn(output[1]), 0.8f * GetTotalTurn(zigzag[1])) << optimize;
        EXPECT_EQ(output[0], zigzag[0]);
        // Taking out kinks shortens a strand by itself, so the length is only required to hold
        // when the optimisation restores it.
        if (optimize) {
            EXPECT_NEAR(Length(output[1]), Length(zigzag[1]), 1e-3);
        }
    }
}

TEST_F(ShapeBrushes, AGuideOfTwoPointsIsLeftToSmoothAlone) {
    // Two points make one segment and hence no kink, so there is no inner point to smooth.
    editor = Testing::TestGuidesEditor(Row({0}, 2));
    Use(Parameters::Smooth);
    Stroke({At({0, 0.5f, 0}), At({0, 0.9f, 0})});
    EXPECT_EQ(Output(), Input());
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
