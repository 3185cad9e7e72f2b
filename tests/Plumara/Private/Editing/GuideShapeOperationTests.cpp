/*
 * Runs the operations that create guides or change their shape: planting, drawing, adopting a
 * shape, transforming strands, moving and turning roots, and pushing points off a mesh. Planting,
 * adopting and pushing commit by themselves, and drawing commits when it is finished. The tests of
 * transforming strands and of moving or turning roots open tracking first and read the editable
 * guides instead of the output. Expected points are worked out from plain geometry, mostly on a
 * flat mesh facing +Z, where a straight guide simply rises in Z.
 */
#include <gmock/gmock.h>

#include <numbers>

#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Matrix3f;
using testing::ElementsAre;
using Testing::GetAllStrands;
using testing::IsEmpty;
using Testing::IsNear;
using testing::Pointwise;
using Testing::TestGuidesEditor;
using Testing::TestHair;
using Testing::TestMesh;

constexpr float Pi = std::numbers::pi_v<float>;

/// A plane of 4 x 4 quads facing +Z, with three guides of 5 points.
struct GuidesOnPlane {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestGuidesEditor editor{TestHair::OnMesh(mesh, 3, 5, 2)};

    GuidesOnPlane() { editor.SetDistributionMesh(&mesh); }

    IHair& Guides() { return editor.GetEditableGuides(); }
    std::vector<StrandId> Selection() {
        std::vector<StrandId> ids;
        editor.GetGuides().GetSelectedStrandIdSet(ids);
        return ids;
    }
};

// One length for each pair of neighbours: 5 points give 4 lengths, and an empty or single-point
// strand gives none.
std::vector<float> SegmentLengths(const std::vector<Vector3f>& points) {
    std::vector<float> lengths;
    for (size_t k = 1; k < points.size(); ++k) lengths.push_back(Distance(points[k - 1], points[k]));
    return lengths;
}

TEST(PlantGuide, AddsAStraightGuideAlongTheRootFrameSelectedAlone) {
    GuidesOnPlane f;
    // A guide of length 1.5 with 4 points has 3 segments, so its points are 0.5 apart.
    ASSERT_TRUE(f.editor.PlantGuide(7, {0.2f, 0.3f, 0.5f}, &f.mesh, false, 1.5f, 4));

    ASSERT_EQ(f.editor.GetCommits().size(), 1u);
    const IHair& output = f.editor.GetOutputGuides();
    ASSERT_EQ(output.GetStrandCount(), 4);
    const std::array<Vector3f, 3> corners = f.mesh.GetTriangleVertices(7);
    // The barycentric weights add up to 1 and blend the triangle's corners into the point where
    // the guide must be rooted.
    const Vector3f root = 0.2f * corners[0] + 0.3f * corners[1] + 0.5f * corners[2];
    const std::vector<Vector3f> points = output.GetStrandPoints(3, IHair::Object);
    ASSERT_EQ(points.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_THAT(points[k], IsNear(root + Vector3f(0, 0, 0.5f * k), 1e-5));

    const std::vector<StrandId> ids = output.GetStrandIds();
    EXPECT_EQ(std::set<StrandId>(ids.begin(), ids.end()).size(), 4u) << "the new guide has an id of its own";
    std::vector<StrandId> selected;
    output.GetSelectedStrandIdSet(selected);
    // The new guide is the last strand, so its id is at index 3.
    EXPECT_THAT(selected, ElementsAre(ids[3]));
    // Planting closed the edit that it opened.
    EXPECT_EQ(f.editor.GetTrackedComponents(), ChangedHairComponents::None);
}

TEST(PlantGuide, CopiesTheClosestGuideWithItsChannelsAndGroup) {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestHair guides = TestHair::OnMesh(mesh, 2, 3, 1);
    // Guide 1 is given a slant, so that a copy of it cannot be mistaken for a straight guide.
    guides.SetStrandPoints(1, 0, 3, std::vector<Vector3f>{{0, 0, 0}, {0.5f, 0, 0.5f}, {1, 0, 1}}.data(), IHair::Strand);
    // Three values for each guide, one per point: guide 1 has 4, 5 and 6.
    guides.AddChannel(IHair::PerVertex, L"wet", std::vector<float>{1, 2, 3, 4, 5, 6});
    guides.AddChannel(IHair::PerStrand, L"dry", std::vector<float>{7, 8});
    guides.WithGroups(std::vector<int>{3, 5});
    TestGuidesEditor editor(guides);
    editor.SetDistributionMesh(&mesh);

    const Vector3f nearGuide1 = guides.GetStrandPoints(1, IHair::Object)[0] + Vector3f(0.1f, 0, 0);
    unsigned triangle = 0;
    Vector3f barycentric;
    // Finds the triangle under the point, since planting takes a triangle and weights, not a
    // position. Each weight is the signed area of the triangle that the point makes with one edge,
    // divided by the whole area; all three are non-negative just when the point is inside. On a
    // shared edge the later triangle is taken.
    for (int t = 0; t < mesh.GetTriangleCount(); ++t) {
        const std::array<Vector3f, 3> c = mesh.GetTriangleVertices(t);
        const float area = Cross(c[1] - c[0], c[2] - c[0]).z();
        const Vector3f w(Cross(c[2] - c[1], nearGuide1 - c[1]).z() / area,
                         Cross(c[0] - c[2], nearGuide1 - c[2]).z() / area,
                         Cross(c[1] - c[0], nearGuide1 - c[0]).z() / area);
        if (w.x() >= 0 && w.y() >= 0 && w.z() >= 0) triangle = t, barycentric = w;
    }
    // The length 99 and the count 10 differ from the guide's own, so the 3 points checked below
    // show that a copy takes neither.
    ASSERT_TRUE(editor.PlantGuide(triangle, barycentric, &mesh, true, 99, 10));

    const IHair& output = editor.GetOutputGuides();
    ASSERT_EQ(output.GetStrandCount(), 3);
    const std::vector<Vector3f> copied = output.GetStrandPoints(2, IHair::Object);
    const std::vector<Vector3f> source = output.GetStrandPoints(1, IHair::Object);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_THAT(copied[0], IsNear(nearGuide1, 1e-5)) << "starts on its own root";
    // Compared from each guide's own root, since the copy is the same shape moved to another
    // place.
    for (int k = 0; k < 3; ++k) EXPECT_THAT(copied[k] - copied[0], IsNear(source[k] - source[0], 1e-5));
    // The last point's value in the per-vertex channel, which is 6 in guide 1.
    EXPECT_EQ(output.GetStrandChannelData(0, 2, 2), 6);
    EXPECT_EQ(output.GetStrandChannelData(0, 2), 8);
    int group = 0;
    output.GetStrandGroups(2, 1, &group);
    EXPECT_EQ(group, 5);
}

TEST(PlantGuide, RefusesWhatItCannotPlant) {
    GuidesOnPlane f;
    {
        // Catches the assertion raised for the missing mesh so that the test can check its
        // expression. The block limits this to the one call.
        Testing::AssertionCounter assertions;
        EXPECT_FALSE(f.editor.PlantGuide(0, {1, 0, 0}, nullptr, true, 1, 4));
        EXPECT_EQ(assertions.LastExpression(), "distributionMesh != nullptr");
    }
    // 4 x 4 quads make 32 triangles, so the last valid index is 31.
    EXPECT_FALSE(f.editor.PlantGuide(32, {1, 0, 0}, &f.mesh, false, 1, 4)) << "past the last triangle";
    // A guide needs at least one point, its root.
    EXPECT_FALSE(f.editor.PlantGuide(0, {1, 0, 0}, &f.mesh, false, 1, 0));

    // A selected id that is not in the guides makes the closest-root search fail.
    const StrandId missing = 1234;
    f.Guides().SetSelectedStrandIds(&missing, 1);
    Testing::LogCapture log;
    EXPECT_FALSE(f.editor.PlantGuide(0, {1, 0, 0}, &f.mesh, true, 1, 4));
    EXPECT_TRUE(log.Contains("Cannot plant guide, closest root to specified strand(s) cannot be found"));

    // None of the refused calls may leave a strand or a commit behind.
    EXPECT_EQ(f.Guides().GetStrandCount(), 3);
    EXPECT_THAT(f.editor.GetCommits(), IsEmpty());
}

TEST(PlantGuide, OnEmptyGuidesIsStraightEvenFromTheClosestGuide) {
    TestMesh mesh = TestMesh::Plane();
    TestGuidesEditor editor(TestHair::Guides().WithIdsFrom(0));
    // Asks for a copy of the closest guide where there is none: the length and point count are
    // used instead, as for a straight guide.
    ASSERT_TRUE(editor.PlantGuide(0, {1, 0, 0}, &mesh, true, 2, 3));
    ASSERT_TRUE(editor.PlantGuide(1, {0, 1, 0}, &mesh, false, 2, 1));
    const Testing::StrandPoints strands = GetAllStrands(editor.GetOutputGuides());
    ASSERT_EQ(strands.size(), 2u);
    EXPECT_EQ(strands[0].size(), 3u);
    // The length of 2 is spread over 3 points, so the tip is 2 above the root.
    EXPECT_THAT(strands[0][2] - strands[0][0], IsNear(Vector3f(0, 0, 2), 1e-6));
    EXPECT_EQ(strands[1].size(), 1u) << "a strand of one point is its root";
}

TEST(DrawStrands, GrowOneGuideWithANewIdAndCommitAtTheEnd) {
    GuidesOnPlane f;
    // The strand is added at once with its 4 points; the updates then move them and do not add
    // any.
    f.editor.CreateDrawStrands({5, {1, 0, 0}}, &f.mesh, 4, 1);
    ASSERT_EQ(f.Guides().GetStrandCount(), 4);
    // The fifth point lies far from the others. The guide has just 4 points, so this one must not
    // show up in the result.
    const std::vector<Vector3f> drawn{{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 1, 1}, {0, 1, 2}, {9, 9, 9}};
    const Vector3f root = f.Guides().GetStrandPoints(3, IHair::Object)[0];
    std::vector<Vector3f> points;
    for (const Vector3f& p : drawn) points.push_back(root + p);

    f.editor.UpdateDrawStrands(points, &f.mesh, 4);
    // Asks for 4 points from a span of 3, which throws instead of reading past the end.
    EXPECT_THROW(f.editor.UpdateDrawStrands(Span(points).first(3), &f.mesh, 4), std::out_of_range);
    f.editor.UpdateDrawStrands(points, &f.mesh, 5);  // More than the guide has: nothing is written.
    // Creating and updating leave the edit open, so that a whole stroke becomes one commit.
    EXPECT_THAT(f.editor.GetCommits(), IsEmpty());
    f.editor.FinishDrawStrands();

    ASSERT_EQ(f.editor.GetCommits().size(), 1u);
    const std::vector<StrandId> ids = f.editor.GetOutputGuides().GetStrandIds();
    EXPECT_EQ(std::set<StrandId>(ids.begin(), ids.end()).size(), 4u);
    // Compares the first four drawn points pair by pair within 1e-5. The rejected updates above
    // must have left them as the first update wrote them.
    EXPECT_THAT(f.editor.GetOutputGuides().GetStrandPoints(3, IHair::Object),
                Pointwise(testing::Truly([](const auto& pair) {
                              return (std::get<0>(pair) - std::get<1>(pair)).length() < 1e-5f;
                          }),
                          std::vector<Vector3f>(points.begin(), points.begin() + 4)));
}

TEST(DrawStrands, WriteNothingWithoutAStrand) {
    TestGuidesEditor editor(TestHair::Guides());
    const std::vector<Vector3f> points(3);
    // There is no drawn strand and no mesh, so the points have nowhere to go and the call must do
    // nothing.
    editor.UpdateDrawStrands(points, nullptr, 3);
    EXPECT_EQ(editor.GetEditableGuides().GetVertexCount(), 0);
    editor.FinishDrawStrands();
    EXPECT_EQ(editor.GetOutputGuides().GetStrandCount(), 0);
}

TEST(AdoptFromShape, ResamplesTheSelectedGuidesOrCopiesEverything) {
    // The second strand has segments of length 1, 1, 1 and 4. Such uneven lengths show whether
    // resampling goes by point index or by distance along the strand.
    const TestHair shape =
        TestHair::FromStrands({{{0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 4}}});
    TestHair guides = TestHair::Uniform(2, 9);
    const StrandId second = 1;
    guides.SetSelectedStrandIds(&second, 1);
    TestGuidesEditor editor(guides);
    editor.AdoptFromShape(shape);

    ASSERT_EQ(editor.GetCommits().size(), 1u);
    const std::vector<Vector3f> points = editor.GetOutputGuides().GetStrandPoints(1, IHair::Object);
    ASSERT_EQ(points.size(), 9u);
    // Resampling goes by index: 9 points over 4 segments step by 4 / 8 = 0.5 of a segment. Point 1
    // is halfway along the first segment and point 7, at 3.5, halfway along the last. Steps of
    // equal length would put point 1 at x = 7 / 8 instead.
    EXPECT_THAT(points[1], IsNear(Vector3f(0.5f, 0, 0)));
    EXPECT_THAT(points[7], IsNear(Vector3f(3, 0, 2)));
    EXPECT_THAT(points[8], IsNear(Vector3f(3, 0, 4)));
    EXPECT_EQ(GetAllStrands(editor.GetOutputGuides())[0], GetAllStrands(guides)[0]) << "unselected";

    // The recorded edit keeps the guides' point counts, so the whole copy takes a shape of the same layout.
    TestGuidesEditor unselected(TestHair::Uniform(2, 9));
    // Differs from the guides in length alone. Nothing is selected, so every guide must take its
    // new shape.
    const TestHair tall = TestHair::Uniform(2, 9, 5);
    unselected.AdoptFromShape(tall);
    EXPECT_EQ(GetAllStrands(unselected.GetOutputGuides()), GetAllStrands(tall));
}

// Far from the origin a coordinate that a straight shape's points share rounds to steps longer than the shape: guides
// given that shape at another point count keep it, and so the course and length that they take at the origin, past
// the root that they keep.
TEST(AdoptFromShape, KeepsAStraightShapeFarFromTheOriginOnItsCourse) {
    // Gives the points after the root of a guide that adopts a straight shape at the given x. The
    // shape is 1e-3 long, from 6e-4 in Y and 8e-4 in Z.
    const auto adopt = [](float offset, int count) {
        std::vector<Vector3f> straight;
        for (int point = 0; point <= 3; ++point)
            straight.emplace_back(offset, 6e-4f * static_cast<float>(point) / 3, 8e-4f * static_cast<float>(point) / 3);
        TestHair guides = TestHair::Uniform(1, count);
        const StrandId first = 0;
        guides.SetSelectedStrandIds(&first, 1);
        TestGuidesEditor editor(guides);
        editor.AdoptFromShape(TestHair::FromStrands({straight}));
        std::vector<Vector3f> points = editor.GetOutputGuides().GetStrandPoints(0, IHair::Object);
        // The root is the guide's own and does not move to the shape, so it would spoil both the
        // length and the check of x.
        points.erase(points.begin());
        return points;
    };
    // The shape has 4 points. With 7 the new points fall on the old ones or halfway between them;
    // with 8 and 11 they fall at other fractions, whose blending can round.
    for (const int count : {7, 8, 11}) {
        const float length = GetPolylineLength(adopt(0, count));
        // Neighbouring floats are 0.0625 apart near the first offset and 0.25 near the second. One
        // rounding step in x would therefore be far longer than the whole shape.
        for (const float offset : {987654.3f, -3333333.3f}) {
            const std::vector<Vector3f> points = adopt(offset, count);
            EXPECT_NEAR(GetPolylineLength(points), length, 1e-9) << offset << " to " << count;
            // Exact equality is meant: any blend of equal x values must give that value back.
            for (const Vector3f& point : points) EXPECT_EQ(point.x(), offset) << offset << " to " << count;
        }
    }
}

TEST(AdoptFromShape, DropsTheEditWhenTheStrandCountsDiffer) {
    TestHair guides = TestHair::Uniform(3, 4);
    const StrandId first = 0;
    guides.SetSelectedStrandIds(&first, 1);
    TestGuidesEditor editor(guides);
    // The selected strand exists in both, but the shape has 2 strands and the guides 3, and that
    // alone drops the edit.
    editor.AdoptFromShape(TestHair::Uniform(2, 4, 3));
    EXPECT_THAT(editor.GetCommits(), IsEmpty());
    EXPECT_EQ(editor.GetTrackedComponents(), ChangedHairComponents::None);
    EXPECT_FALSE(editor.IsTracking());
    // A dropped edit must also be closed, for the owner as well as for the tracking.
    EXPECT_FALSE(editor.IsOwnerEditing());
}

TEST(TransformStrand, TranslatesTheTipFullyOrTurnsAboutTheRoot) {
    // Five points over a length of 4, so each segment is 1 long. The lengths checked below rely on
    // this.
    TestGuidesEditor editor(TestHair::Uniform(1, 5, 4));
    const std::vector<Vector3f> before = editor.GetGuides().GetStrandPoints(0, IHair::Object);
    editor.BeginTrackingChanges({.shape = true});

    editor.TransformStrand(0, Xform3f(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0), false);
    const std::vector<Vector3f> moved = editor.GetEditableGuides().GetStrandPoints(0, IHair::Object);
    // The root stays exactly where it was; just the points after it follow the translation.
    EXPECT_EQ(moved[0], before[0]);
    EXPECT_GT(moved[4].x(), 0.5f) << "leans towards the translation";
    const std::vector<float> lengths = SegmentLengths(moved);
    // The guide bends towards the target without stretching: all four segments keep their length
    // of 1.
    for (const float length : lengths) EXPECT_NEAR(length, 1, 1e-4);

    // Brings back the straight guide, since the turn below is compared with the same points from
    // before.
    editor.RevertChanges();
    editor.BeginTrackingChanges({.shape = true});
    const Matrix3f quarter = Geometry::GetRotationAroundAxis({0, 1, 0}, Pi / 2);
    // The translation of (5, 5, 5) must have no effect: in this mode just the rotation is used,
    // about the root.
    Xform3f turn = Xform3f::FromColumns(quarter.column(0), quarter.column(1), quarter.column(2), Vector3f(5, 5, 5));
    editor.TransformStrand(0, turn, true);
    const std::vector<Vector3f> turned = editor.GetEditableGuides().GetStrandPoints(0, IHair::Object);
    for (int k = 0; k < 5; ++k) EXPECT_THAT(turned[k], IsNear(before[0] + quarter * (before[k] - before[0]), 1e-5));
}

TEST(MoveStrandRoot, TurnsTheGuideToKeepFacingTheWayItDid) {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestHair guides = TestHair::OnMesh(mesh, 2, 3);
    TestGuidesEditor editor(guides);
    editor.BeginTrackingChanges(ChangedHairComponents::All);
    editor.MoveStrandRoot(0, {9, {0.2f, 0.3f, 0.5f}}, &mesh);
    // Starts at a value other than the one expected, so that the 0 must have been read from the
    // guides.
    float rotation = 1;
    editor.GetEditableGuides().GetStrandRotations(0, 1, &rotation);
    EXPECT_NEAR(rotation, 0, 1e-6) << "the same facing on a flat mesh";
    MeshSurfacePosition root;
    editor.GetEditableGuides().GetSurfaceDependencies(0, 1, &root);
    EXPECT_EQ(root.faceIndex, 9);

    // Frames before the edit whose Y axis is the new frame's Z axis: no facing to keep, a quarter turn.
    const Xform3f upright(1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0);
    TestHair tilted = guides;
    tilted.WithTransforms(std::vector<Xform3f>(2, upright));
    // Makes the tilted guides the state before the next edit, which is where the old frame comes
    // from.
    editor.SetOutputGuides(tilted);
    editor.BeginTrackingChanges(ChangedHairComponents::All);
    editor.MoveStrandRoot(1, {3, {1, 0, 0}}, &mesh);
    editor.GetEditableGuides().GetStrandRotations(1, 1, &rotation);
    EXPECT_NEAR(rotation, Pi / 2, 1e-6);
}

TEST(RotateSelectedRoots, AddsToTheSelectedOrAll) {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestHair guides = TestHair::OnMesh(mesh, 3, 3);
    TestGuidesEditor editor(guides);
    editor.BeginTrackingChanges({.strandRotations = true});
    // Nothing is selected yet, so all three roots turn by 0.5.
    editor.RotateSelectedRootsAddAngle(0.5f);
    const StrandId second = 1;
    editor.GetEditableGuides().SetSelectedStrandIds(&second, 1);
    // Now just the second root turns, and the angle is added to what it had: 0.5 + 0.25 = 0.75.
    editor.RotateSelectedRootsAddAngle(0.25f);
    float rotations[3];
    editor.GetEditableGuides().GetStrandRotations(0, 3, rotations);
    EXPECT_THAT(rotations, ElementsAre(0.5f, 0.75f, 0.5f));

    // Facing a direction: the frame's Y axis turns to it.
    editor.RotateSelectedRootsToDirection({1, 0, 0}, &mesh);
    Xform3f frame;
    // Reads the frame of the one selected strand, index 1.
    editor.GetEditableGuides().GetStrandToObjectTransforms(1, 1, &frame);
    EXPECT_THAT(frame.column(1), IsNear(Vector3f(1, 0, 0), 1e-5));
    editor.GetEditableGuides().GetStrandRotations(0, 3, rotations);
    // The first strand is not selected and keeps its angle.
    EXPECT_EQ(rotations[0], 0.5f);
}

TEST(PushAwayFromMesh, LiftsPointsOutOfTheMeshAndCommits) {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    // The last two points hang below the plane at z = 0, by 0.2 and 0.3.
    TestHair guides = TestHair::FromStrands({{{0, 0, 0}, {0.3f, 0, -0.2f}, {0.6f, 0, -0.3f}}});
    TestGuidesEditor editor(guides);
    // Called without opening tracking first: the push makes and commits its own edit.
    editor.PushAwayFromMesh(false, 0.1f, &mesh);
    ASSERT_EQ(editor.GetCommits().size(), 1u);
    for (const Vector3f& point : editor.GetOutputGuides().GetStrandPoints(0, IHair::Object))
        EXPECT_GT(point.z(), -1e-4f);
}

// Points a hundredth of the distance too near are pushed out at any size of the scene: how near a point may be and be
// left alone is a share of the distance, not a length.
TEST(PushAwayFromMesh, PushesAlikeAtAnyScale) {
    // Scales every length alike, the mesh, the guide and the distance, so the results should
    // differ by the scale alone.
    const auto push = [](float scale) {
        TestMesh mesh = TestMesh::Plane(4 * scale, 4 * scale, 4, 4);
        TestHair guides =
            TestHair::FromStrands({{{0, 0, 0}, {0.3f * scale, 0, 0.099f * scale}, {0.6f * scale, 0, 0.099f * scale}}});
        TestGuidesEditor editor(guides);
        editor.PushAwayFromMesh(false, 0.1f * scale, &mesh);
        return editor.GetOutputGuides().GetStrandPoints(0, IHair::Object);
    };
    const std::vector<Vector3f> whole = push(1);
    // The tip starts at 0.099, 0.001 too near, and must end at the full distance of 0.1.
    EXPECT_THAT(whole[2].z(), testing::FloatNear(0.1f, 1e-6f));
    // At a scale of 0.01 the same gap is just 1e-5 long, which a fixed tolerance could take for
    // rounding.
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) {
        const std::vector<Vector3f> scaled = push(scale);
        ASSERT_EQ(scaled.size(), whole.size());
        // Divides the scale out again before comparing. A point left unpushed would then be off by
        // 0.001, a hundred times the tolerance.
        for (size_t point = 0; point < whole.size(); ++point)
            EXPECT_THAT(scaled[point] / scale, IsNear(whole[point], 1e-5)) << "point " << point << " at " << scale;
    }
}

// A guide that already lies at the distance, or on the mesh when the distance is 0 (as the brushes push after each
// stroke when the push-away distance is under 1), is left as it is, wherever the mesh lies: rounding puts some of its
// points a hair's breadth too near.
TEST(PushAwayFromMesh, LeavesGuidesAtTheDistanceAlone) {
    // The offsets move the mesh away from the origin, where floats are coarser: about 3e-5 apart
    // near 300 and 6e-5 near 1000.
    for (const auto& [distance, offset] : {std::pair(0.0f, 0.0f), std::pair(0.0f, 300.0f), std::pair(0.1f, 0.0f),
                                           std::pair(0.1f, 300.0f), std::pair(0.1f, 1000.0f)}) {
        SCOPED_TRACE(testing::Message() << "distance " << distance << " at " << offset);
        TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
        const float c = std::cos(0.3f), s = std::sin(0.3f);
        const Vector3f corner(offset, offset, offset);
        // Turns the plane by 0.3 about X and moves it to the corner, so that heights above it are
        // no longer plain Z values and get rounded.
        mesh.Transform(Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, c, s), Vector3f(0, -s, c), corner));
        std::vector<Vector3f> bent;
        for (int point = 0; point < 12; ++point) {
            const float angle = 0.25f * static_cast<float>(point);
            // An arc of radius 0.9 in the plane's own coordinates, with a small drift in X. The
            // third coordinate is the height, so every point lies just at the distance.
            const Vector3f onPlane(0.9f * std::sin(angle) + 0.013f * point, 0.9f * (1 - std::cos(angle)), distance);
            // The same turn and move as the mesh was given, written out for one point: Y becomes c
            // * y - s * z and Z becomes s * y + c * z. The points thus keep their height above the
            // tilted plane, up to rounding.
            bent.push_back(corner +
                           Vector3f(onPlane.x(), c * onPlane.y() - s * onPlane.z(), s * onPlane.y() + c * onPlane.z()));
        }
        TestHair guides = TestHair::FromStrands({bent});
        TestGuidesEditor editor(guides);
        editor.PushAwayFromMesh(false, distance, &mesh);
        const std::vector<Vector3f> pushed = editor.GetOutputGuides().GetStrandPoints(0, IHair::Object);
        ASSERT_EQ(pushed.size(), bent.size());
        // The tolerance grows with the offset, from 1e-5 at the origin to about 0.01 at 1000, as
        // the rounding of the coordinates grows too. A fixed 1e-5 would be smaller than one float
        // step there.
        for (size_t point = 0; point < bent.size(); ++point)
            EXPECT_THAT(pushed[point], IsNear(bent[point], 1e-5 * (1 + offset))) << "point " << point;
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
