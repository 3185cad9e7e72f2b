#include <gmock/gmock.h>

#include <set>
#include <vector>

#include "BrushFixture.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using testing::ElementsAre;
using Testing::IsNear;
using Testing::TestHair;
using testing::UnorderedElementsAre;

using GuideBrushes = BrushFixture;

std::vector<StrandId> Selected(const IHair& hair) {
    std::vector<StrandId> ids;
    hair.GetSelectedStrandIdSet(ids);
    return ids;
}

TEST_F(GuideBrushes, SelectReplacesAddsToOrTakesFromTheSelection) {
    TestHair guides = Row();
    guides.AddChannel(IHair::PerStrand, L"soft", std::vector<float>(5, 0.5f));
    editor.SetOutputGuides(guides);
    Use(Parameters::Select);
    const auto over = [&](float x) { return std::vector<Vector2f>{At({x, 0.5f, 0}), At({x, 0.6f, 0})}; };

    Stroke(over(-1));
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(1));
    Stroke(over(1), Shift);
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(1, 3));
    Stroke(over(-1), Control);
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(3));
    // Per-strand channel 0 holds the selection.
    std::vector<float> soft(5);
    editor.GetOutputGuides().GetStrandChannelData(IHair::PerStrand, 0, 0, 5, soft.data());
    EXPECT_THAT(soft, ElementsAre(0, 0, 0, 1, 0));
    Stroke(over(0), Control | Shift);
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre());
    EXPECT_EQ(editor.GetCommits().size(), 4u);
}

TEST_F(GuideBrushes, AMirroredSelectRemovesBothSides) {
    TestHair guides = Row();
    const StrandId all[] = {0, 1, 2, 3, 4};
    guides.SetSelectedStrandIds(all, 5);
    editor.SetOutputGuides(guides);
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    Use(Parameters::Select);
    Stroke({At({1, 0.5f, 0}), At({1, 0.6f, 0})}, Control);
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(0, 2, 4));
}

TEST_F(GuideBrushes, ACutClickShortensTheGuideToTheCrossingAndKeepsItsPoints) {
    Use(Parameters::Cut);
    // The outline, 20 pixels round the cursor, crosses the middle guide half a unit below the cursor.
    Stroke({At({0, 0.75f, 0})});
    const Testing::StrandPoints output = Output();
    ASSERT_EQ(output[2].size(), 5u);
    EXPECT_THAT(output[2][4], IsNear(Vector3f(0, 0.25f, 0), 1e-3));
    EXPECT_THAT(output[2][0], IsNear(Vector3f(0, 0, 0)));
    const std::vector<float> lengths = SegmentLengths(output[2]);
    EXPECT_THAT(lengths, AreNear(std::vector<float>(4, lengths[0]), 1e-4));
    for (const int other : {0, 1, 3, 4}) EXPECT_EQ(output[other], Input()[other]);
}

// A guide whose root is repeated is picked and turned as the same guide without the repeat: a point on the root is
// the root, and the guide leaves it along its first segment that has a length.
// A point on the root is the root: a square about the roots, which picks no guide for the points past their roots,
// picks no guide whose root is repeated either, and so cuts none.
TEST_F(GuideBrushes, ASquareAboutTheRootsPicksAGuideWhoseRootIsRepeatedAsTheGuideWithoutTheRepeat) {
    const std::vector<Vector3f> plain{{0.25f, 0, 0}, {0.25f, 0.25f, 0}, {0.25f, 0.5f, 0}, {0.25f, 1, 0}};
    std::vector<Vector3f> repeated = plain;
    for (Vector3f& point : repeated) point.x() = -0.25f;
    repeated.insert(repeated.begin(), 2, repeated.front());
    const Testing::StrandPoints guides{plain, repeated};
    editor.SetOutputGuides(TestHair::FromStrands(guides));
    Use(Parameters::Cut);
    parameters.SetShape(Parameters::Square);
    Stroke({At({0, 0, 0})});
    EXPECT_EQ(Output(), guides);
}

TEST_F(GuideBrushes, RevertBringsBackTheInputGuidesByIdRootIncluded) {
    // The owner's output has the middle guide bent and a guide planted before it, so indices no longer match the input.
    Testing::StrandPoints edited = Input();
    for (auto& point : edited[2]) point += Vector3f(0.3f * point.y(), 0, 0);
    edited.insert(edited.begin(), {{-3, 0, 0}, {-3, 0.25f, 0}, {-3, 0.5f, 0}, {-3, 0.75f, 0}, {-3, 1, 0}});
    TestHair output = TestHair::FromStrands(edited);
    const StrandId ids[] = {9, 0, 1, 2, 3, 4};
    output.WithIds(ids);
    editor.SetOutputGuides(output);
    Use(Parameters::Revert);
    parameters.AttenuateAlongStrand = false;
    parameters.SetStrength(100);
    Stroke({At({0.3f, 1, 0}), At({0.3f, 0.75f, 0}), At({0.2f, 0.5f, 0}), At({0.1f, 0.25f, 0})});
    const Testing::StrandPoints result = Output();
    for (int i = 1; i < 5; ++i) EXPECT_THAT(result[3][i], IsNear(Input()[2][i], 1e-5)) << i;
    EXPECT_EQ(result[0], edited[0]);
}

TEST_F(GuideBrushes, PaintBlendsTheSelectedVertexChannelTowardsTheValue) {
    TestHair guides = Row();
    guides.AddChannel(IHair::PerVertex, L"paint", std::vector<float>(25, 0.0f));
    editor.SetOutputGuides(guides);
    editor.SetChannelSettings(false, 0, false);
    Use(Parameters::Paint);
    Stroke({At({0, 1, 0}), At({0, 0.5f, 0}), At({0, 0, 0})});
    std::vector<float> values(25);
    editor.GetOutputGuides().GetStrandChannelData(IHair::PerVertex, 0, 0, 25, values.data());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(values[i], 0) << i;
        EXPECT_EQ(values[20 + i], 0) << i;
    }
    // The tip was never under the brush after the press; the points below it were.
    EXPECT_GT(values[12], 0.5f);
    EXPECT_LE(values[12], 1);
}

TEST_F(GuideBrushes, PaintOnTheSurfacePaintsTheGuidesWhereItIsPressed) {
    // The guides stand on a plane that faces the viewer; the press lies on the last guide's tip, two units from the
    // world's origin at the middle guide's root, and a disc of half a unit covers that tip alone.
    const Testing::TestMesh mesh = Testing::TestMesh::Plane(10, 10);
    parameters.SurfaceMesh = &mesh;
    TestHair guides = Row();
    guides.AddChannel(IHair::PerStrand, L"paint", std::vector<float>(5, 0.0f));
    editor.SetOutputGuides(guides);
    editor.SetChannelSettings(true, 0, false);
    Use(Parameters::Paint);
    Stroke({At({2, 1, 0}), At({2, 0.9f, 0}), At({2, 0.8f, 0})}, Control);
    ASSERT_TRUE(parameters.GetBrush()->IsSurfaceMode());
    EXPECT_THAT(parameters.GetBrush()->GetAffectedStrands(), ElementsAre(4));
    std::vector<float> values(5);
    editor.GetOutputGuides().GetStrandChannelData(IHair::PerStrand, 0, 0, 5, values.data());
    EXPECT_GT(values[4], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], 0) << i;
}

TEST_F(GuideBrushes, PaintingAddsOnTheSameGuidesAsBlending) {
    TestHair guides = Row();
    guides.AddChannel(IHair::PerStrand, L"paint", std::vector<float>(5, 0.5f));
    editor.SetOutputGuides(guides);
    editor.SetChannelSettings(true, 0, false);
    parameters.PaintAdditive = true;
    Use(Parameters::Paint);
    // Dragging up adds.
    Stroke({At({1, 0.5f, 0}), At({1, 0.75f, 0}), At({1, 1, 0})});
    std::vector<float> values(5);
    editor.GetOutputGuides().GetStrandChannelData(IHair::PerStrand, 0, 0, 5, values.data());
    EXPECT_GT(values[3], 0.5f);
    EXPECT_EQ(values[2], 0.5f);
}

TEST_F(GuideBrushes, ALineStrokeSelectsOrCutsOnlyAtItsRelease) {
    parameters.SetShape(Parameters::Line);
    const std::vector<Vector2f> across{At({-1.5f, 0.6f, 0}), At({0, 0.55f, 0}), At({1.5f, 0.5f, 0})};
    Use(Parameters::Select);
    PressAndDrag(across);
    EXPECT_EQ(editor.GetEditableGuides().GetSelectedStrandCount(), 0);
    Release();
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(1, 2, 3));

    editor = Testing::TestGuidesEditor(Row());
    Use(Parameters::Cut);
    PressAndDrag(across);
    EXPECT_EQ(Editable(), Input());
    Release();
    const Testing::StrandPoints output = Output();
    for (const int strand : {1, 2, 3}) EXPECT_LT(output[strand][4].y(), 0.61f) << strand;
    for (const int strand : {0, 4}) EXPECT_EQ(output[strand], Input()[strand]);
}

TEST_F(GuideBrushes, PaintWithoutAChannelWarnsAndALineOfItCommitsNothing) {
    editor.SetChannelSettings(true, -1, false);
    Testing::LogCapture log;
    parameters.SetShape(Parameters::Line);
    Use(Parameters::Paint);
    for (const float x : {-1.0f, 0.0f, 1.0f}) Stroke({At({x, 0.5f, 0}), At({x, 0.6f, 0})}, Shift);
    EXPECT_TRUE(log.Contains("Please select a strand channel to paint"));
    EXPECT_TRUE(editor.GetCommits().empty());
    EXPECT_FALSE(editor.IsTracking());
    EXPECT_FALSE(editor.IsOwnerEditing());
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
