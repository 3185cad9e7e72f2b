/*
 * Drives brushes with cursor moves, presses and drags over a row of five guides and checks where
 * the brush lies, which guides it picks, how it weights them, what a stroke commits and what is
 * drawn. The brush reads the shared parameters, so a test may change them after choosing the
 * brush. At turns a point in space into a cursor position. PressAndDrag leaves the stroke open so
 * that picks and weights can be read, and Release ends it, while Stroke goes through to the
 * commit.
 */
#include <gmock/gmock.h>

#include <vector>

#include "BrushFixture.h"
#include "Support/Editing/RecordingDrawable.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Testing::IsNear;
using Testing::TestHair;

using BrushEngine = BrushFixture;

TEST_F(BrushEngine, ControlPutsTheBrushOnTheSurfaceUnlessShiftIsHeldOrTheDefaultIsSwapped) {
    Base& brush = Use(Parameters::Move);
    const Vector2f cursor(200, 200);
    // Control without Shift flips the default and any other state here keeps it. So Control gives
    // the surface when the default is off and the screen when it is on, while Control with Shift
    // changes nothing.
    const struct {
        ModifierButtons buttons;
        bool byDefault;
        bool onSurface;
    } cases[] = {{Control, false, true}, {Control | Shift, false, false}, {NoButtons, false, false},
                 {Control, true, false}, {NoButtons, true, true},         {Control | Shift, true, true}};
    for (const auto& c : cases) {
        parameters.SurfaceBrushByDefault = c.byDefault;
        brush.CursorMoved(cursor, cursor, c.buttons);
        EXPECT_EQ(brush.IsSurfaceMode(), c.onSurface) << c.buttons << " " << c.byDefault;
    }
    // Without a mesh the brush lies at the origin.
    EXPECT_EQ(brush.GetBrushToWorldTransform(), Xform3f::Identity());
    // The select brush never goes onto the surface by the modifier.
    Base& select = Use(Parameters::Select);
    parameters.SurfaceBrushByDefault = false;
    select.CursorMoved(cursor, cursor, Control);
    EXPECT_FALSE(select.IsSurfaceMode());
}

TEST_F(BrushEngine, ASurfaceBrushLiesOnTheMeshUnderTheCursorWithAWorldRadius) {
    // A plane through z = 0 that faces the viewer.
    const Testing::TestMesh mesh = Testing::TestMesh::Plane(10, 10);
    parameters.SurfaceMesh = &mesh;
    Base& brush = Use(Parameters::Move);
    const Vector2f cursor = At({0, 1, 0});
    // Surface mode is settled by the cursor move alone; no press is needed to get the frame, depth
    // and radius checked below.
    brush.CursorMoved(cursor, cursor, Control);
    ASSERT_TRUE(brush.IsSurfaceMode());
    const Xform3f frame = brush.GetBrushToWorldTransform();
    EXPECT_THAT(frame.translation(), IsNear(Vector3f(0, 1, 0), 1e-4));
    EXPECT_THAT(frame.column(2), IsNear(Vector3f(0, 0, 1), 1e-5));
    EXPECT_NEAR(brush.GetBrushDepth(), 10, 1e-4);
    // Twenty pixels at that depth are half a unit.
    EXPECT_NEAR(brush.GetRadius(), 0.5f, 1e-4);

    // Over empty space the frame stays.
    brush.CursorMoved(cursor, {5000, 200}, Control);
    EXPECT_EQ(brush.GetBrushToWorldTransform(), frame);

    // The surface pick goes by distance in space: the middle guide's tip lies on the centre.
    PressAndDrag({cursor}, Control);
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(2));
    float weights[5];
    ASSERT_TRUE(editor.GetVertexWeights(2, 0, 5, weights));
    // Vertices are 0.25 apart, so the second one lies 0.75 from the centre, outside the radius of
    // 0.5, and still gets 0.05. Once a guide is picked, the weight rises evenly from 0 at the root
    // to 0.2 at the tip.
    EXPECT_THAT(weights, testing::Pointwise(testing::FloatNear(1e-6), {0.0f, 0.05f, 0.1f, 0.15f, 0.2f}));
    Release();
}

TEST_F(BrushEngine, TheSurfacePickIsStrictlyWithinTheRadius) {
    Base& brush = Use(Parameters::Move);
    Xform3f frame = Xform3f::Identity();
    frame.setTranslation({0, 1, 0});
    std::vector<int> list;
    std::vector<bool> flags;
    // The guide at x = 2 has its tip exactly 2 from the centre; the one at x = 1 is nearer.
    parameters.SetSize(2, 2);
    // Brings the brush's own radius up to date with the size just set, which the pick below
    // depends on.
    brush.UpdateBrushSize(true);
    ASSERT_TRUE(brush.UpdateSurfaceBrushAffectList(false, Xform3f::Identity(), frame, list, flags));
    EXPECT_THAT(list, ElementsAre(1, 2, 3));
    // The same result in two forms: the list holds the indices of the picked guides, and the flags
    // have one entry for every guide.
    EXPECT_THAT(flags, ElementsAre(false, true, true, true, false));

    Testing::TestGuidesEditor empty;
    parameters.GuidesEditor = &empty;
    Testing::AssertionCounter asserts;
    EXPECT_FALSE(brush.UpdateSurfaceBrushAffectList(false, Xform3f::Identity(), frame, list, flags));
    // A pick without any vertex asserts and returns false. The text is the asserted expression, so
    // changing that expression breaks this line.
    EXPECT_EQ(asserts.LastExpression(), "hair.GetVertexCount() > 0");
}

TEST_F(BrushEngine, PickingEverythingLeavesOutHiddenAndFrozenGuides) {
    TestHair guides = Row();
    const StrandId hidden = 1, frozen = 3;
    guides.SetHiddenStrandIds(&hidden, 1);
    guides.SetFrozenStrandIds(&frozen, 1);
    const StrandId selected[] = {0, 1};
    guides.SetSelectedStrandIds(selected, 2);
    editor.SetOutputGuides(guides);
    Base& brush = Use(Parameters::Grab);
    // Nothing but the flags filters this pick, so of five guides 0, 2 and 4 remain, and the
    // mirrored side gets the same list.
    EXPECT_TRUE(brush.UpdateAffectListAllOrSelected(false));
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(0, 2, 4));
    EXPECT_THAT(brush.GetMirrorAffectedStrands(), ElementsAre(0, 2, 4));
    EXPECT_TRUE(brush.UpdateAffectListAllOrSelected(true));
    // Guides 0 and 1 are selected, but 1 is hidden as well, and hiding wins over the selection.
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(0));
}

TEST_F(BrushEngine, TheDragIsTheMoveOnTheBrushPlane) {
    Base& brush = Use(Parameters::Move);
    const Vector3f tip(0, 1, 0);
    PressAndDrag({At(tip)});
    // The plane faces the viewer through the tip.
    EXPECT_THAT(brush.GetBrushDirectionVector(At(tip), At(tip + Vector3f(1, 0, 0))), IsNear(Vector3f(1, 0, 0), 1e-4));
    // The target's depth of 4 leaves no trace: the result is the offset from the tip within the
    // brush plane, 0.5 along X and 2 along Y.
    EXPECT_THAT(brush.GetBrushDirectionVector(At(tip), At({0.5f, 3, 4})), IsNear(Vector3f(0.5f, 2, 0), 1e-4));
    EXPECT_EQ(brush.GetBrushDirectionVector({200, 160}, {200, 160}), Vector3f());
    Release();
}

TEST_F(BrushEngine, APressWeightsThePickedGuidesAndAnchorsTheBrushAtTheNearestPoint) {
    Base& brush = Use(Parameters::Move);
    // With the attenuation off, weights depend on the distance from the cursor alone and not on
    // the place along the guide.
    parameters.AttenuateAlongStrand = false;
    PressAndDrag({At({0, 1, 0})});
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(2));
    // Vertices 10 pixels apart: the tip is on the cursor, the next is halfway out, the rest beyond the rim.
    float weights[5];
    ASSERT_TRUE(editor.GetVertexWeights(2, 0, 5, weights));
    // The radius is 20 pixels. The vertex 10 pixels out still has the full weight of 1, and the
    // one exactly 20 pixels out already has 0, so the rim itself counts as outside.
    EXPECT_THAT(weights, ElementsAre(0, 0, 0, 1, 1));
    EXPECT_NEAR(brush.GetBrushDepth(), 10, 1e-4);
    EXPECT_THAT(brush.GetBrushToWorldTransform().translation(), IsNear(Vector3f(0, 1, 0)));
    EXPECT_THAT(brush.GetBrushToWorldTransform().column(2), IsNear(Vector3f(0, 0, 1), 1e-5));
    Release();
}

TEST_F(BrushEngine, AStrokeCommitsOneDeltaThatReplaysTheEdit) {
    Use(Parameters::Move);
    Stroke({At({0, 1, 0}), At({0.25f, 1, 0}), At({0.5f, 1, 0})});
    // Three cursor positions make one commit: the drag is gathered and handed over at the release,
    // not step by step.
    ASSERT_EQ(editor.GetCommits().size(), 1u);
    EXPECT_FALSE(editor.IsTracking());
    EXPECT_FALSE(editor.IsOwnerEditing());
    // The output is the input with the delta applied; the editable guides went back to the input.
    EXPECT_GT(Output()[2][4].x(), 0.1f);
    EXPECT_EQ(Output()[1], Input()[1]);
    EXPECT_EQ(Testing::GetAllStrands(editor.GetGuides())[2], Output()[2]);
    // The edit now lives in the committed delta, so the guides used for the drag must be back at
    // the input, or the next stroke would start from points that already hold it.
    EXPECT_EQ(Editable(), Input());
}

TEST_F(BrushEngine, TheClassicMoveInThePlaneKeepsEverySegmentAndEveryRoot) {
    Base& brush = Use(Parameters::Move);
    parameters.SetUse2dField(true);
    parameters.SetStrength(3);
    PressAndDrag({At({0, 1, 0})});
    const std::vector<int> strands{0, 1, 2, 3, 4};
    // Overrides the weights of the press, which concern the guides under the cursor, so that the
    // move acts on all five at full weight, roots included.
    for (int strand : strands) editor.SetVertexWeights(strand, 0, 5, std::vector<float>(5, 1.0f).data());
    brush.MoveGuides({1, 0.3f, 0}, 1, brush.GetBrushToWorldTransform(), strands);
    for (int strand : strands) {
        EXPECT_THAT(SegmentLengths(Editable()[strand]), AreNear(SegmentLengths(Input()[strand])));
        // The roots have weight 1 too, so it is the move itself that holds them in place and not a
        // weight of 0.
        EXPECT_EQ(Editable()[strand][0], Input()[strand][0]);
        // Guards against passing by standing still: unchanged guides would also keep their lengths
        // and roots.
        EXPECT_GT(Editable()[strand][4].x(), Input()[strand][4].x() + 0.2f);
    }
    Release();
}

TEST_F(BrushEngine, TheMirroredSideIsTidiedAtTheReleaseToo) {
    // A grab over the guide at x = 1 that mirrors across x = 0 to the guide at x = -1: with resampling both change
    // at the release, and alike.
    Use(Parameters::Grab);
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    // Length keeping and optimizing are switched off, so that resampling is the one setting that
    // differs between the two strokes.
    parameters.SetPreserveStrandLength(false);
    parameters.SetOptimizeStrandGeometry(false);
    const std::vector<Vector2f> path{At({1, 0.9f, 0}), At({1.25f, 0.9f, 0}), At({1.5f, 0.9f, 0})};
    Stroke(path);
    const Testing::StrandPoints plain = Output();

    // Assigns a fresh row into the same editor object: the second stroke starts from the same
    // guides as the first, and pointers to the editor stay valid.
    editor = Testing::TestGuidesEditor(Row());
    parameters.SetResampleStrands(true);
    Stroke(path);
    const Testing::StrandPoints resampled = Output();
    for (const int strand : {1, 3}) {
        EXPECT_NE(plain[strand], Input()[strand]) << strand;
        EXPECT_NE(resampled[strand], plain[strand]) << strand;
    }
    // Guides 1 and 3 mirror each other across x = 0, so their X values must be opposite at every
    // vertex. Resampling one side alone would break this.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(resampled[1][i].x(), -resampled[3][i].x(), 1e-5) << i;
    EXPECT_EQ(resampled[2], Input()[2]);
}

TEST_F(BrushEngine, TheOutlineIsDrawnInTheColourOfTheStrengthWithACaption) {
    Base& brush = Use(Parameters::Move);
    parameters.SetStrength(0.5f);
    parameters.CursorPosition = {100, 50};
    Testing::RecordingDrawable drawable;
    brush.DrawBrush(drawable);
    ASSERT_EQ(drawable.polylines2d.size(), 1u);
    EXPECT_EQ(drawable.polylines2d[0].points.size(), 24u);
    // The outline starts at angle 0, one radius of 20 pixels to the right of the cursor at (100,
    // 50).
    EXPECT_THAT(drawable.polylines2d[0].points[0], IsNear(Vector2f(120, 50)));
    EXPECT_THAT(drawable.polylines2d[0].color, IsNear(Vector3f(1, 0.5f, 0.1f)));
    ASSERT_EQ(drawable.texts.size(), 1u);
    EXPECT_EQ(drawable.texts[0].text, L"[ Move ] 0.5");
    EXPECT_EQ(drawable.texts[0].position, Vector2f(20, 70));

    parameters.SetStrength(2);
    parameters.SetShape(Parameters::Square);
    // The recorder collects across draws, so without this the counts below would include the first
    // outline.
    drawable.Clear();
    brush.DrawBrush(drawable);
    ASSERT_EQ(drawable.polylines2d.size(), 1u);
    EXPECT_EQ(drawable.polylines2d[0].points.size(), 4u);
    // Green falls from 0.5 at strength 0.5 to 0 at strength 2. It stops at 0 and does not go
    // negative for strengths above 1.
    EXPECT_THAT(drawable.polylines2d[0].color, IsNear(Vector3f(1, 0, 0.1f)));
    EXPECT_EQ(drawable.texts[0].text, L"[ Move ] 2");
}

TEST_F(BrushEngine, TheFalloffPreviewDrawsNineShrinkingRingsInTheMiddle) {
    Base& brush = Use(Parameters::Select);
    parameters.PreviewFalloff = true;
    parameters.CursorPosition = {10, 10};
    Testing::RecordingDrawable drawable({640, 480});
    brush.DrawBrush(drawable);
    ASSERT_EQ(drawable.polylines2d.size(), 9u);
    for (int ring = 0; ring < 9; ++ring) {
        // The rings shrink by a ninth of the radius each: the first has 8/9 of 20 pixels, about
        // 17.8, and the last has shrunk to a point. The centre is the middle of the 640 by 480
        // view, not the cursor at (10, 10).
        const float scale = 1 - (ring + 1) / 9.0f;
        EXPECT_THAT(drawable.polylines2d[ring].points[0], IsNear(Vector2f(320 + 20 * scale, 240), 1e-4));
    }
    EXPECT_EQ(drawable.texts[0].text, L"[ Select ] 1");
}

TEST_F(BrushEngine, AMirroredSurfaceBrushIsDrawnInSpaceOnBothSides) {
    Base& brush = Use(Parameters::Move);
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    const Testing::TestMesh mesh = Testing::TestMesh::Plane(10, 10);
    parameters.SurfaceMesh = &mesh;
    brush.CursorMoved(At({1, 1, 0}), At({1, 1, 0}), Control);
    ASSERT_TRUE(brush.IsSurfaceMode());
    Testing::RecordingDrawable drawable;
    brush.DrawBrush(drawable);
    // Each side has its circle and its normal stick.
    ASSERT_EQ(drawable.polylines3d.size(), 4u);
    EXPECT_TRUE(drawable.polylines3d[0].closed);
    EXPECT_FALSE(drawable.polylines3d[1].closed);
    // Entries 2 and 3 belong to the mirrored side. Its frame is a true reflection across x = 0, so
    // its X axis points the other way.
    EXPECT_THAT(drawable.polylines3d[2].transform.column(0), IsNear(Vector3f(-1, 0, 0)));
    EXPECT_THAT(drawable.polylines2d, IsEmpty());
}

TEST_F(BrushEngine, ALineStrokeIsDrawnFromItsStartToItsEnd) {
    Base& brush = Use(Parameters::Move);
    parameters.SetShape(Parameters::Line);
    PressAndDrag({{100, 100}, {150, 120}});
    Testing::RecordingDrawable drawable;
    brush.DrawBrush(drawable);
    // On the screen: a circle at each end and the stroke between them.
    ASSERT_EQ(drawable.polylines2d.size(), 3u);
    EXPECT_THAT(drawable.polylines2d[0].points[0], IsNear(Vector2f(120, 100)));
    EXPECT_THAT(drawable.polylines2d[1].points, ElementsAre(Vector2f(100, 100), Vector2f(150, 120)));
    EXPECT_THAT(drawable.polylines2d[2].points[0], IsNear(Vector2f(170, 120)));

    // In space, about the frame at the stroke's end: the start's circle and stick, the stroke, then the end's.
    drawable.Clear();
    brush.DrawBrush(drawable, Xform3f::Identity(), true);
    ASSERT_EQ(drawable.polylines3d.size(), 5u);
    // The frame passed in stands for the stroke's end at (150, 120), so the start at (100, 100)
    // lies at (-50, -20). The stroke's own points are measured from the start and run to (50, 20).
    EXPECT_THAT(drawable.polylines3d[0].transform.translation(), IsNear(Vector3f(-50, -20, 0)));
    EXPECT_THAT(drawable.polylines3d[2].points, ElementsAre(Vector3f(), Vector3f(50, 20, 0)));
    EXPECT_EQ(drawable.polylines3d[3].transform, Xform3f::Identity());
    EXPECT_THAT(drawable.polylines3d[4].points[1], IsNear(Vector3f(0, 0, 10)));
    Release();
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
