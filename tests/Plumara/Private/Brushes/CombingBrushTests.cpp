#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "BrushFixture.h"
#include "Plumara/Private/Brushes/Elastic/ElasticBase.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using testing::ElementsAre;
using Testing::IsNear;

using CombingBrushes = BrushFixture;

/// How far a strand's points lie from the plane z = 0 in which the row stands.
float GetDepthSpread(const std::vector<Geometry::Vector3f>& points) {
    float spread = 0;
    for (const auto& point : points) spread = std::max(spread, std::abs(point.z()));
    return spread;
}

TEST_F(CombingBrushes, MoveAndGrabDragTheGuidesUnderTheBrushAndKeepTheirSegments) {
    for (const auto type : {Parameters::Move, Parameters::Grab}) {
        editor = Testing::TestGuidesEditor(Row());
        Use(type);
        Stroke({At({0, 1, 0}), At({0.25f, 1, 0}), At({0.5f, 1, 0})});
        const Testing::StrandPoints output = Output();
        EXPECT_GT(output[2][4].x(), 0.1f) << type;
        EXPECT_EQ(output[2][0], Input()[2][0]);
        EXPECT_THAT(SegmentLengths(output[2]), AreNear(SegmentLengths(Input()[2]), 1e-3)) << type;
        for (const int other : {0, 1, 3, 4}) EXPECT_EQ(output[other], Input()[other]) << type;
    }
}

TEST_F(CombingBrushes, AGrabKeepsTheGuidesOfThePressWhileMoveTakesThoseItPasses) {
    Use(Parameters::Grab);
    Stroke({At({0, 1, 0}), At({0.5f, 1, 0}), At({1, 1, 0}), At({1.5f, 1, 0})});
    EXPECT_EQ(Output()[3], Input()[3]);

    editor = Testing::TestGuidesEditor(Row());
    Use(Parameters::Move);
    Stroke({At({0, 1, 0}), At({0.5f, 1, 0}), At({1, 1, 0}), At({1.5f, 1, 0})});
    EXPECT_GT(Output()[3][4].x(), Input()[3][4].x());
}

TEST_F(CombingBrushes, RotateSwirlsAndScaleSpreadsAboutThePressPoint) {
    // A press at the middle guide's tip, then a drag down the screen, which spreads.
    parameters.SetSize(60, 60);
    const std::vector<Vector2f> down{At({0, 1, 0}), At({0, 0.5f, 0}), At({0, 0, 0})};
    Use(Parameters::Scale);
    Stroke(down);
    Testing::StrandPoints output = Output();
    EXPECT_LT(output[1][4].x(), -1.01f);
    EXPECT_GT(output[3][4].x(), 1.01f);
    for (const int strand : {1, 2, 3}) {
        EXPECT_EQ(output[strand][0], Input()[strand][0]);
        EXPECT_THAT(SegmentLengths(output[strand]), AreNear(SegmentLengths(Input()[strand])));
        // Segments turn about the view axis only.
        EXPECT_LT(GetDepthSpread(output[strand]), 1e-5);
    }

    editor = Testing::TestGuidesEditor(Row());
    Use(Parameters::Rotate);
    Stroke(down);
    output = Output();
    // Both sides turn the same way round the centre, so their tips move apart along y, not x.
    EXPECT_GT(std::abs(output[1][4].x() - Input()[1][4].x()), 1e-3);
    EXPECT_LT((output[1][4].x() - Input()[1][4].x()) * (output[3][4].x() - Input()[3][4].x()), 0);
    for (const int strand : {1, 3}) {
        EXPECT_THAT(SegmentLengths(output[strand]), AreNear(SegmentLengths(Input()[strand])));
        EXPECT_LT(GetDepthSpread(output[strand]), 1e-5);
    }
}

TEST_F(CombingBrushes, AnElasticGrabHoldsTheRootsAndMovesEveryGuide) {
    Use(Parameters::Grab);
    parameters.SetUseElasticBrush(true);
    parameters.SetPreserveStrandLength(false);
    PressAndDrag({At({0, 1, 0}), At({0.5f, 1, 0})});
    EXPECT_THAT(parameters.GetBrush()->GetAffectedStrands(), ElementsAre(0, 1, 2, 3, 4));
    const Testing::StrandPoints moved = Editable();
    for (int strand = 0; strand < 5; ++strand) {
        EXPECT_THAT(moved[strand][0], IsNear(Input()[strand][0], 1e-6));
        EXPECT_GT(moved[strand][4].x(), Input()[strand][4].x()) << strand;
    }
    // The load falls off away from the centre.
    EXPECT_GT(moved[2][4].x() - Input()[2][4].x(), moved[0][4].x() - Input()[0][4].x());

    // Each step starts again from the guides of the press, so a drag back to it undoes the stroke.
    parameters.CursorPosition = At({0, 1, 0});
    parameters.GetBrush()->BrushMoved(At({0.5f, 1, 0}), At({0, 1, 0}), NoButtons);
    for (int strand = 0; strand < 5; ++strand)
        EXPECT_THAT(Editable()[strand][4], IsNear(Input()[strand][4], 1e-6)) << strand;
    Release();
}

TEST_F(CombingBrushes, TheElasticAffectListTakesEveryGuideOrTheSelectedOnesWhateverTheSetting) {
    Testing::TestHair guides = Row();
    const StrandId selected[] = {1, 3};
    guides.SetSelectedStrandIds(selected, 2);
    editor.SetOutputGuides(guides);
    auto& brush = dynamic_cast<ElasticBase&>(Use(Parameters::Grab));
    ASSERT_FALSE(parameters.GetUseElasticBrush());
    const Vector2f middle = At({0, 1, 0});
    PressAndDrag({middle, middle + Vector2f(4, 0)});
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(2)) << "the classic brush takes what it covers";

    EXPECT_TRUE(brush.ElasticUpdateAffectList(middle, middle, false));
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(0, 1, 2, 3, 4));
    parameters.SetAffectSelectedOnly(true);
    EXPECT_TRUE(brush.ElasticUpdateAffectList(middle, middle, false));
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(1, 3));
    EXPECT_TRUE(brush.ElasticUpdateAffectList(middle, middle, true));
    EXPECT_THAT(brush.GetAffectedStrands(), ElementsAre(0, 1, 2, 3, 4));
    Release();
}

TEST_F(CombingBrushes, AnElasticGrabWithAFixedCentreDependsOnlyOnWhereTheDragHasGot) {
    // Guides at several depths, some leaning towards the viewer, so that the grab moves points in depth too.
    const Testing::TestHair guides = Testing::TestHair::FromStrands({{{-1, 0, -1}, {-1, 0.5f, -0.5f}, {-1, 1, 0}},
                                                                     {{0, 0, 1}, {0, 0.5f, 1}, {0, 1, 1.5f}},
                                                                     {{1, 0, 0}, {1, 0.5f, 0.5f}, {1, 1, 1}}});
    parameters.SetPreserveStrandLength(false);
    parameters.SetDepth3d(0.5f);
    const auto drag = [&](const std::vector<Vector2f>& path) {
        editor = Testing::TestGuidesEditor(guides);
        Use(Parameters::Grab);
        parameters.SetUseElasticBrush(true);
        PressAndDrag(path);
        const Testing::StrandPoints moved = Editable();
        Release();
        return moved;
    };
    const Vector2f press = At({0, 1, 0}), end = At({0.6f, 1.3f, 0});
    const Testing::StrandPoints direct = drag({press, end});
    EXPECT_NE(direct, Testing::GetAllStrands(guides));
    EXPECT_EQ(drag({press, At({0.3f, 0.2f, 0}), At({-0.4f, 1.8f, 0}), end}), direct)
        << "every step lays the whole drag on the guides of the press, about the centre the press put in their depth";
}

TEST_F(CombingBrushes, ElasticStrokesKeepTheTotalLengthWhenSegmentsAreToBeKept) {
    for (const auto type : {Parameters::Grab, Parameters::Rotate, Parameters::Scale}) {
        for (const bool twoDimensional : {false, true}) {
            editor = Testing::TestGuidesEditor(Row());
            Use(type);
            parameters.SetUseElasticBrush(true);
            parameters.SetUse2dField(twoDimensional);
            Stroke({At({0, 1, 0}), At({0.5f, 1.5f, 0}), At({1, 2, 0})});
            const Testing::StrandPoints output = Output();
            bool moved = false;
            for (int strand = 0; strand < 5; ++strand) {
                EXPECT_NEAR(Length(output[strand]), 1, 1e-4) << type << twoDimensional;
                EXPECT_THAT(output[strand][0], IsNear(Input()[strand][0], 1e-6));
                moved = moved || output[strand] != Input()[strand];
            }
            EXPECT_TRUE(moved) << type << twoDimensional;
        }
    }
}

TEST_F(CombingBrushes, ADragToTheLeftTwistsTheOtherWayAndPinchingIsChosenAtThePress) {
    parameters.SetPreserveStrandLength(false);
    const auto tipMove = [&](Parameters::PlumaraEditGuidesBrushType type, float dx) {
        editor = Testing::TestGuidesEditor(Row());
        Use(type);
        parameters.SetUseElasticBrush(true);
        Stroke({At({0, 1, 0}), At({dx, 1, 0})});
        return Output()[3][4] - Input()[3][4];
    };
    const Vector3f right = tipMove(Parameters::Rotate, 0.5f), left = tipMove(Parameters::Rotate, -0.5f);
    EXPECT_GT(right.length(), 1e-3);
    EXPECT_THAT(left, IsNear(-right, 1e-6));

    const Vector3f scaled = tipMove(Parameters::Scale, 0.5f);
    parameters.SetPinch(true);
    const Vector3f pinched = tipMove(Parameters::Scale, 0.5f);
    EXPECT_GT(scaled.length(), 1e-3);
    EXPECT_GT(Distance(scaled, pinched), 1e-3);
}

TEST_F(CombingBrushes, ElasticStrokesDoNotDependOnTheThreads) {
    // Enough guides on a sphere for the loops to split.
    const Testing::TestMesh mesh = Testing::TestMesh::Sphere(2, 32, 16);
    const Testing::TestHair guides = Testing::TestHair::OnMesh(mesh, 2000, 9, 0.5f);
    Use(Parameters::Rotate);
    parameters.SetUseElasticBrush(true);
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    const auto stroke = [&] {
        editor = Testing::TestGuidesEditor(guides);
        Stroke({At({0.5f, 1, 2}), At({1, 1.5f, 2}), At({1.5f, 1.5f, 2})});
        return Output();
    };
    const Testing::StrandPoints one = Testing::WithThreads(1, stroke);
    EXPECT_NE(one, Testing::GetAllStrands(guides));
    EXPECT_EQ(one, Testing::WithThreads(8, stroke));
}

TEST_F(CombingBrushes, ALineStrokeChangesNothingBeforeItsRelease) {
    parameters.SetShape(Parameters::Line);
    for (const auto type : {Parameters::Move, Parameters::Grab, Parameters::Scale}) {
        for (const bool elastic : {false, true}) {
            editor = Testing::TestGuidesEditor(Row());
            Use(type);
            parameters.SetUseElasticBrush(elastic);
            // A stroke across the three middle guides near their tips.
            PressAndDrag({At({-1.5f, 0.9f, 0}), At({0, 0.7f, 0}), At({1.5f, 0.5f, 0})});
            EXPECT_EQ(Editable(), Input()) << type << elastic;
            Release();
            EXPECT_NE(Output(), Input()) << type << elastic;
            EXPECT_EQ(editor.GetCommits().size(), 1u);
        }
    }
}

TEST_F(CombingBrushes, AGrabLineThatCrossesNothingEndsWithoutACommit) {
    parameters.SetShape(Parameters::Line);
    Use(Parameters::Grab);
    Stroke({At({-3, 3, 0}), At({3, 3, 0})});
    EXPECT_TRUE(editor.GetCommits().empty());
    EXPECT_FALSE(editor.IsTracking());
    EXPECT_FALSE(editor.IsOwnerEditing());
    EXPECT_EQ(Testing::GetAllStrands(editor.GetGuides()), Input());
}

TEST_F(CombingBrushes, MirroringMovesTheMirroredGuidesTheMirroredWay) {
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    for (const auto type : {Parameters::Move, Parameters::Rotate}) {
        editor = Testing::TestGuidesEditor(Row());
        Use(type);
        Stroke({At({1, 1, 0}), At({1.25f, 1.25f, 0}), At({1.5f, 1.5f, 0})});
        const Testing::StrandPoints output = Output();
        EXPECT_NE(output[3], Input()[3]) << type;
        for (int i = 0; i < 5; ++i) {
            EXPECT_THAT(output[1][i], IsNear(Vector3f(-output[3][i].x(), output[3][i].y(), output[3][i].z()), 1e-4))
                << type;
        }
        EXPECT_EQ(output[2], Input()[2]);
    }
}

TEST_F(CombingBrushes, AStrokeThatOnlyItsMirrorPicksMovesTheMirroredGuidesAsASymmetricOneDoes) {
    // The guides stand 20 units beyond the world's origin in a perspective view, the mirror through their own origin.
    // A drag moves the guides on the plane through the brush's anchor, not through its reflection in the world's
    // origin, which lies behind the eye; and a stroke over the empty side moves the guide that only the mirror picks
    // as it moves when a guide stands under the stroke too: by the drag at that guide's depth, not at the origin's.
    const Xform3f objectToWorld =
        Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -20));
    view = Testing::TestView3d::Perspective(400, 400, Testing::TestView3d::LookAt({0, 1, 10}, {0, 1, -20}), 0.8f);
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    const auto stroke = [&](std::vector<float> xs) {
        editor = Testing::TestGuidesEditor(Row(xs));
        editor.SetObjectToWorldTransform(objectToWorld);
        Use(Parameters::Move);
        Stroke({At({2, 1, 0}), At({2.25f, 1.1f, 0}), At({2.5f, 1.2f, 0})});
        return Output()[0];
    };
    const std::vector<Vector3f> symmetric = stroke({-2, -1, 2});
    // The guide under the stroke follows the cursor to the right, the mirrored one goes left.
    EXPECT_GT(Output()[2][4].x(), 2.05f);
    EXPECT_LT(symmetric[4].x(), -2.05f);
    const std::vector<Vector3f> alone = stroke({-2, -1});
    for (int i = 0; i < 5; ++i) EXPECT_THAT(alone[i], IsNear(symmetric[i], 1e-5)) << i;

    // A brush that keeps the weights it finds is anchored alike.
    parameters.SetRespectVertexWeights(true);
    const auto anchor = [&](std::vector<float> xs) {
        editor = Testing::TestGuidesEditor(Row(xs));
        editor.SetObjectToWorldTransform(objectToWorld);
        Use(Parameters::Move);
        PressAndDrag({At({2, 1, 0})});
        const Vector3f at = parameters.GetBrush()->GetBrushToWorldTransform().translation();
        Release();
        return at;
    };
    EXPECT_THAT(anchor({-2, -1}), IsNear(anchor({-2, -1, 2}), 1e-5));
}

TEST_F(CombingBrushes, ASurfaceBrushCombsTheGuidesWithinItsWorldRadius) {
    // The guides lie on a plane that faces the viewer; the disc of half a unit covers the middle guide's tip alone.
    const Testing::TestMesh mesh = Testing::TestMesh::Plane(10, 10);
    parameters.SurfaceMesh = &mesh;
    parameters.SetPreserveStrandLength(false);
    parameters.SetOptimizeStrandGeometry(false);
    Use(Parameters::Move);
    Stroke({At({0, 1, 0}), At({0.1f, 1, 0}), At({0.2f, 1, 0})}, Control);
    ASSERT_TRUE(parameters.GetBrush()->IsSurfaceMode());
    const Testing::StrandPoints output = Output();
    // On the surface every vertex weighs a fifth of its place along the guide, and the drag is not bounded.
    EXPECT_GT(output[2][4].x(), 0.01f);
    EXPECT_GT(output[2][4].x(), output[2][2].x());
    EXPECT_NEAR(output[2][4].z(), 0, 1e-5);
    for (const int other : {0, 1, 3, 4}) EXPECT_EQ(output[other], Input()[other]);
}

TEST_F(CombingBrushes, BrushesFollowAMovedObjectInAPerspectiveView) {
    // The guides object is turned a quarter about Y and moved; the eye looks at it from an angle.
    const Xform3f objectToWorld =
        Xform3f::FromColumns(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(3, -1, 2));
    editor.SetObjectToWorldTransform(objectToWorld);
    view = Testing::TestView3d::Perspective(400, 400, Testing::TestView3d::LookAt({12, 2, 9}, {3, 0, 2}), 0.8f);
    for (const auto type : {Parameters::Move, Parameters::Rotate}) {
        editor = Testing::TestGuidesEditor(Row());
        editor.SetObjectToWorldTransform(objectToWorld);
        Use(type);
        const Vector3f tip = objectToWorld * Vector3f(0, 1, 0);
        const Vector3f target = tip + Vector3f(0.2f, 0.3f, -0.3f);
        Stroke({At({0, 1, 0}), view.Project((tip + target) * 0.5f), view.Project(target)});
        const Testing::StrandPoints output = Output();
        EXPECT_EQ(output[2][0], Input()[2][0]) << type;
        EXPECT_THAT(SegmentLengths(output[2]), AreNear(SegmentLengths(Input()[2]), 1e-3)) << type;
        for (const int other : {0, 4}) EXPECT_EQ(output[other], Input()[other]) << type;
        const Vector3f worldMove = objectToWorld * output[2][4] - tip;
        if (type == Parameters::Move) {
            // The tip follows the cursor on the plane that faces the eye.
            const Vector3f drag = target - tip;
            EXPECT_GT(Dot(worldMove, drag), 0.5f * drag.lengthSquared() * 0.1f);
        } else {
            // A turn about the view axis through the tip's anchor keeps every point's depth along that axis.
            const Vector3f axis = view.GetViewToWorldTransform().column(2).normalized();
            EXPECT_GT(worldMove.length(), 1e-3);
            for (int i = 0; i < 5; ++i) {
                const Vector3f before = objectToWorld * Input()[2][i], after = objectToWorld * output[2][i];
                EXPECT_NEAR(Dot(after - before, axis), 0, 1e-4) << i;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
