// The modifiers whose result depends on the document's time.

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/OscillatorModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"
#include "Plumara/Private/Operators/Motion/Oscillator.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using Testing::Edit;
using Testing::StrandPoints;

// The fixture keeps no state of its own. Tests move the document's clock and mesh through
// PlayFrame and Play, while Oscillate runs the engine's operator through the same motion to give
// the strands to expect.
class MotionModifierTest : public Testing::ModifierTest {
protected:
    // Both operands are cast before the division, so frames within a second keep their fraction:
    // at 25 frames per second, frame 5 gives 0.2 and not 0.
    static float GetSeconds(int frame) { return float(frame) / float(Doc().GetFps()); }

    /// What the engine makes of strands on the moving hair object over some frames, after `previous`.
    StrandPoints Oscillate(Quorvel::Plumara::Oscillator& oscillator, const Testing::TestHair& strands, int previous,
                           int first, int last) const {
        // The mesh stays in a local for the whole loop because Apply gets only the bare pointer
        // from it.
        const auto mesh = GetOutput()->GetDistributionMeshSA();
        StrandPoints result;
        // The increment stores the frame just done in `previous` before it advances. Called with
        // 4, 5, 7 it steps 4 to 5, 5 to 6 and 6 to 7; called with 0, 0, 5 its first step takes no
        // time at all.
        for (int frame = first; frame <= last; previous = frame++) {
            // Every frame starts from the undeformed strands again. What carries over between
            // frames is held in `oscillator`, which is why it is passed by reference and can be
            // handed on from one call to the next.
            Testing::TestHair hair = strands;
            Geometry::Xform3f hairToWorld = Geometry::Xform3f::Identity();
            // This has to be the same motion as PlayFrame gives the mesh, one unit along x per
            // frame, or the strands here and those of the document cannot agree.
            hairToWorld.setTranslation({float(frame), 0, 0});
            // The elapsed time comes first, then the time itself. It is a difference of two
            // rounded times, which may not equal one over the frame rate to the last bit, and most
            // callers compare the result exactly.
            oscillator.Apply(hair, hairToWorld, GetSeconds(frame) - GetSeconds(previous), GetSeconds(frame),
                             mesh.get());
            result = GetAllStrands(hair);
        }
        // Only the strands of the last frame are returned; they are empty if `last` is before
        // `first`.
        return result;
    }

    /// Goes to a frame, with the mesh and so the hair object moved along x by as many units, and evaluates.
    StrandPoints PlayFrame(int frame) {
        // The clock and the matrix are both set before the one evaluation, so that the modifier
        // sees the new time and the new place together and not as two separate changes.
        Doc().SetTime(BaseTime(frame, Doc().GetFps()));
        // The place depends on the frame alone and not on where the mesh was, so going back to a
        // frame puts the hair object exactly where it was then.
        mesh_->SetMg(Matrix(Vector(frame, 0, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        Testing::Evaluate();
        return GetOutputStrands();
    }

    // Evaluates every frame on the way, which matters to modifiers that carry state: Play(1, 5) is
    // five steps, where PlayFrame(5) is one. It returns the strands of the last frame.
    StrandPoints Play(int first, int last) {
        StrandPoints strands;
        for (int frame = first; frame <= last; ++frame) strands = PlayFrame(frame);
        return strands;
    }
};

TEST_F(MotionModifierTest, TheOscillatorSwingsFromFrameToFrameAsTheEngineDoesAndRestartsOnRewind) {
    MakeGroom(PluginId::OscillatorModifier);
    Edit(modifier_, OscillatorModifier::Inertia, 0.5);
    // Taken before anything is played, as the reference for strands that have not swung. The
    // rewind to frame 0 below has to give exactly these again.
    const StrandPoints still = GetOutputStrands();

    Quorvel::Plumara::Oscillator oscillator;
    oscillator.SetParameterValue(Quorvel::Plumara::Oscillator::Inertia, 0.5f);
    const StrandPoints played = Play(0, 5);
    EXPECT_NE(played, still);
    // The engine also gets frame 0 as a step of no time, so that both sides begin their springs
    // there and then take five steps of one frame.
    EXPECT_EQ(played, Oscillate(oscillator, MakeStrands(), 0, 0, 5));
    EXPECT_EQ(PlayFrame(5), played) << "A compute at the same time gives the same strands";

    // The clock goes back from 5 to 0 here. Springs that were not restarted would still show the
    // swing of frame 5.
    EXPECT_EQ(PlayFrame(0), still);
    // Frame 0 was computed by the line above, so the replay goes on from frame 1. Equality shows
    // that nothing of the first run is left.
    EXPECT_EQ(Play(1, 5), played);
    // Rewinds again, so that the next line covers the same time and distance as the replay but in
    // a single step.
    PlayFrame(0);
    EXPECT_NE(PlayFrame(5), played) << "A jump is one large step";
}

// A compute of the frame again, after an edit there, stepped by nothing from the springs that the frame's first compute
// had left: the edit showed only from the next frame on, and the frame's strands hung on how it was reached.
TEST_F(MotionModifierTest, TheOscillatorComputesAFrameAgainFromTheFrameBefore) {
    using Quorvel::Plumara::Oscillator;
    MakeGroom(PluginId::OscillatorModifier);
    Edit(modifier_, OscillatorModifier::Inertia, 0.5);
    const StrandPoints played = Play(0, 5);
    // Read from the node and not assumed, so that the value set back below is the very one the
    // frames were played with.
    const double stiffness = GetNodeFloat(modifier_, OscillatorModifier::Stiffness);
    Edit(modifier_, OscillatorModifier::Stiffness, 4.0);
    // The clock still stands at frame 5, so these strands come from computing that frame again
    // with the new stiffness.
    const StrandPoints stiffer = GetOutputStrands();
    Edit(modifier_, OscillatorModifier::Stiffness, stiffness);
    EXPECT_EQ(GetOutputStrands(), played) << "set and set back";

    Oscillator oscillator;
    oscillator.SetParameterValue(Oscillator::Inertia, 0.5f);
    // The result is dropped: the call is there to bring the springs to where frame 4 leaves them,
    // with the stiffness that was in force until then.
    Oscillate(oscillator, MakeStrands(), 0, 0, 4);
    oscillator.SetParameterValue(Oscillator::Stiffness, 4.0f);
    // Only the step from 4 to 5 uses the new stiffness. If the modifier had stepped on from its
    // springs of frame 5, or replayed all frames with a stiffness of 4, the strands would differ
    // from these.
    EXPECT_EQ(stiffer, Oscillate(oscillator, MakeStrands(), 4, 5, 5));
    // Guards the test itself: had the edit no effect on the strands, the comparison after setting
    // it back would prove nothing.
    EXPECT_NE(stiffer, played);
}

TEST_F(MotionModifierTest, EachOfTheOscillatorsMapsScalesItsOwnValue) {
    using Quorvel::Plumara::Oscillator;
    // Pairs the id of each map on the modifier with the engine's parameter that it should scale. A
    // map wired to the wrong parameter then gives strands that differ from the expected ones.
    const std::pair<int, int> maps[] = {
        {OscillatorModifier::AmountMap, Oscillator::Amount},
        {OscillatorModifier::DampingMap, Oscillator::Damping},
        {OscillatorModifier::StiffnessMap, Oscillator::Stiffness},
        {OscillatorModifier::InertiaMap, Oscillator::Inertia},
    };
    for (const auto& [mapId, parameter] : maps) {
        SCOPED_TRACE(mapId);
        // Each map gets a groom of its own, so that the shader linked in one round does not scale
        // anything in the next.
        MakeGroom(PluginId::OscillatorModifier);
        BaseShader* grey = LinkShader(mapId, Xcolor);
        SetNodeVector(grey, COLORSHADER_COLOR, Vector(0.5));
        Oscillator oscillator;
        // Halves the engine's own default to match the grey of 0.5. This relies on the modifier
        // starting from the same defaults as the engine, since no value is set on it here.
        oscillator.SetParameterValue(parameter, oscillator.Get<float>(parameter) * 0.5f);
        // The grey of the map is a weighted sum, which may differ from a half in the last bit.
        const StrandPoints played = Play(0, 4), expected = Oscillate(oscillator, MakeStrands(), 0, 0, 4);
        // An assertion, as the loop below indexes both sides by the same strand number.
        ASSERT_EQ(played.size(), expected.size());
        // Only the last point of each strand is compared.
        for (std::size_t strand = 0; strand < played.size(); ++strand)
            EXPECT_LT(Distance(played[strand].back(), expected[strand].back()), 1e-4f) << strand;
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
    }
}

// A change of the strands restarted every spring, so that a render of all strands behind a viewport that shows a
// share of them did not swing.
TEST_F(MotionModifierTest, WhenTheStrandsChangeEachKeepsTheSpringOfItsIdOrTakesItsNeighbours) {
    // The strands as plain points, so that one more can be added and both sets be built in the
    // same way.
    StrandPoints points = GetAllStrands(MakeStrands());
    const Testing::TestHair before = Testing::TestHair::FromStrands(points).WithIdsFrom(0);
    std::vector<Vector3f> added = points[0];
    // The new strand is a copy of strand 0 moved by 0.01 along x, which makes strand 0 its nearest
    // neighbour beyond doubt.
    for (Vector3f& point : added) point += Vector3f(0.01f, 0, 0);
    // Added at the end, so that the strands before it keep their ids and can be compared by
    // position below.
    points.push_back(added);
    const Testing::TestHair after = Testing::TestHair::FromStrands(points).WithIdsFrom(0);
    // Swaps the strands that the operator below the modifier makes. The lambda holds its own copy
    // of them because it is run later, after `feed` has returned. Nothing is evaluated here: the
    // new strands show when the next frame is played.
    const auto feed = [&](const Testing::TestHair& strands) {
        Testing::TestOperator::Of(groom_[0]).shape = [strands](Hair& hair) { Testing::Fill(hair, strands); };
        Testing::TestOperator::Of(groom_[0]).InvalidateOperator(Invalidation::Full);
    };
    MakeGroom(PluginId::OscillatorModifier);
    feed(before);
    // The reference run, with the same strands through all eight frames.
    const StrandPoints unchanged = Play(0, 7);

    PlayFrame(0);
    Play(1, 4);
    // The change falls between frames 4 and 5, while the springs are in motion. Restarted springs
    // would make the frames from 5 on differ from the reference run.
    feed(after);
    const StrandPoints changed = Play(5, 7);
    ASSERT_EQ(changed.size(), unchanged.size() + 1);
    // Leaves out the added strand, which has no counterpart in the reference run.
    EXPECT_EQ(StrandPoints(changed.begin(), changed.end() - 1), unchanged) << "a known strand goes on from its spring";
    // The rest positions are already 0.01 apart, so the limit leaves only another 0.01 for a
    // difference in swing.
    EXPECT_LT(Distance(changed.back().back(), unchanged[0].back()), 0.02f) << "a new one swings with its neighbour";
    // Measured from the strand's own rest position: it has to be well away from there, as a spring
    // begun afresh at rest would hardly be.
    EXPECT_GT(Distance(changed.back().back(), added.back()), 0.1f);

    // Without ids, the springs start afresh but keep the clock.
    Testing::TestHair anonymous = after;
    anonymous.SetUseStrandIds(false);
    PlayFrame(0);
    // The strands with ids come back after the rewind, so the springs that run from frame 1 to 4
    // belong to `before`.
    feed(before);
    Play(1, 4);
    feed(anonymous);
    Quorvel::Plumara::Oscillator oscillator;
    // The expected strands come from an oscillator that has not run yet, but whose first step is
    // the one from frame 4 to 5. Springs that restarted their clock as well would begin with a
    // step of no time and lag behind these.
    EXPECT_EQ(Play(5, 7), Oscillate(oscillator, anonymous, 4, 5, 7));
}

TEST_F(MotionModifierTest, NoiseFollowsTheClockWhileItMovesAndTheHairObjectInWorldSpace) {
    MakeGroom(PluginId::NoiseModifier);
    // Makes sure that no compute is pending from building the groom, so that the next check speaks
    // of the frame change alone.
    EXPECT_FALSE(HasComputed());
    // PlayFrame changes the time and also moves the hair object, so this one step covers both
    // reasons for which still noise must not compute.
    PlayFrame(1);
    EXPECT_FALSE(HasComputed()) << "Still air does not change with time, nor in object space with a move";
    Edit(modifier_, NoiseModifier::MovementDirection, Vector(1, 0, 0));
    Edit(modifier_, NoiseModifier::MovementSpeed, 2.0);
    const StrandPoints blown = GetOutputStrands();
    EXPECT_NE(PlayFrame(2), blown);

    // With no speed the clock has no influence any more, which leaves the place of the hair object
    // as the only cause of a change below.
    Edit(modifier_, NoiseModifier::MovementSpeed, 0.0);
    Edit(modifier_, NoiseModifier::WorldSpace, true);
    const StrandPoints placed = GetOutputStrands();
    // The mesh is moved without touching the clock or any parameter, unlike in PlayFrame.
    mesh_->SetMg(Matrix(Vector(0.37, 0, 1.9), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    Testing::Evaluate();
    EXPECT_NE(GetOutputStrands(), placed);
}

TEST_F(MotionModifierTest, NoiseCanTakeItsDirectionFromAnObject) {
    MakeGroom(PluginId::NoiseModifier);
    Edit(modifier_, NoiseModifier::MovementSpeed, 1.0);
    Edit(modifier_, NoiseModifier::MovementDirection, Vector(0, 0, 2));
    const StrandPoints byValue = PlayFrame(3);

    // Puts the mesh at the very vector that was typed in as the direction, so that its position
    // can stand in for that value.
    mesh_->SetMg(Matrix(Vector(0, 0, 2), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    // The typed direction is cleared before the object takes over. Strands equal to `byValue` can
    // then only come from the object.
    Edit(modifier_, NoiseModifier::MovementDirection, Vector());
    EXPECT_TRUE(modifier_->GetEnabling(NoiseModifier::MovementDirection));
    EXPECT_FALSE(modifier_->GetEnabling(NoiseModifier::DirectionObject));
    Edit(modifier_, NoiseModifier::UseDirectionObject, true);
    Edit(modifier_, NoiseModifier::DirectionObject, BaseLink(mesh_));
    EXPECT_FALSE(modifier_->GetEnabling(NoiseModifier::MovementDirection));
    // While the object is in charge, the direction reads back as the object's position and not as
    // the zero vector that was just entered.
    EXPECT_EQ(modifier_->GetParameter(NoiseModifier::MovementDirection).GetVector(), Vector(0, 0, 2));
    EXPECT_EQ(GetOutputStrands(), byValue);

    // Its ramp is shown taller than most.
    Description description;
    ASSERT_TRUE(modifier_->GetDescription(&description));
    EXPECT_EQ(description.Find(NoiseModifier::AmountRamp)->settings.GetInt32(10017), 100);
}

// The direction object moves while the clock stands: the noise blows along where it stands now, as a render of the
// frame does, and not where it stood when the noise last computed.
TEST_F(MotionModifierTest, NoiseFollowsItsDirectionObjectWhileTheClockStands) {
    MakeGroom(PluginId::NoiseModifier);
    Edit(modifier_, NoiseModifier::MovementSpeed, 1.0);
    Edit(modifier_, NoiseModifier::MovementDirection, Vector(0, 0, 2));
    const StrandPoints byValue = PlayFrame(3);
    Edit(modifier_, NoiseModifier::MovementDirection, Vector(1, 0, 0));
    const StrandPoints byOther = GetOutputStrands();
    // The two directions must give different strands, or the comparisons below could not tell
    // which of them the noise followed.
    ASSERT_NE(byOther, byValue);

    BaseObject* pointer = Doc().InsertObject(BaseObject::Alloc(Osphere));
    // Starts at the position that matches the direction in force, so switching to the object
    // should leave the strands as they are.
    pointer->SetMg(MatrixMove(Vector(1, 0, 0)));
    Edit(modifier_, NoiseModifier::UseDirectionObject, true);
    Edit(modifier_, NoiseModifier::DirectionObject, BaseLink(pointer));
    EXPECT_TRUE(GetOutputStrands() == byOther);
    // Only the object's matrix changes, and no parameter of the modifier. The modifier has to
    // notice the move by itself at the next evaluation, with the clock still at frame 3.
    pointer->SetMg(MatrixMove(Vector(0, 0, 2)));
    Testing::Evaluate();
    EXPECT_TRUE(GetOutputStrands() == byValue) << "the noise blows along where the object stood";
}

// An obstacle that its matrix mirrors keeps its inside in: a mirrored ball pushes the strands out as the ball does.
TEST_F(MotionModifierTest, AMirroredObstaclePushesAsItsTwinDoes) {
    for (const int type : {PluginId::PushAwayFromSurfaceModifier, PluginId::ResolveCollisionsModifier}) {
        SCOPED_TRACE(type == PluginId::PushAwayFromSurfaceModifier ? "push away" : "resolve collisions");
        MakeGroom(type);
        BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
        ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
        // With a radius of 2, the ball reaches from 3 to 7 in height.
        const Matrix place = MatrixMove(Vector(0.5, 5, 0.5));
        ball->SetMg(place);
        InExcludeData obstacles;
        obstacles.InsertObject(ball);
        if (type == PluginId::PushAwayFromSurfaceModifier) {
            // Leaves the ball as the only obstacle, so that the push measured below is its push
            // alone.
            Edit(modifier_, PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
            Edit(modifier_, PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
            Edit(modifier_, PushAwayFromSurfaceModifier::Distance, 1.0);
        } else {
            Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
        }
        const StrandPoints pushed = GetOutputStrands();
        // If the ball missed the strands, its mirrored twins would miss them too and the test
        // would pass without showing anything.
        ASSERT_NE(pushed, GetAllStrands(MakeStrands())) << "the ball pushes the strands";
        // Each of these flips one axis or all three, so the product of its factors is -1 and it
        // truly mirrors. Flipping two axes would only be a rotation.
        for (const Vector& mirror : {Vector(-1, 1, 1), Vector(1, 1, -1), Vector(-1, -1, -1)}) {
            // The mirror acts within the ball's own space before it is placed, so the centre stays
            // at (0.5, 5, 0.5) and only the orientation of the surface changes.
            ball->SetMg(place * MatrixScale(mirror));
            Testing::Evaluate();
            const StrandPoints mirrored = GetOutputStrands();
            ASSERT_EQ(mirrored.size(), pushed.size());
            float largest = 0;
            for (std::size_t strand = 0; strand < pushed.size(); ++strand)
                for (std::size_t point = 0; point < pushed[strand].size(); ++point)
                    largest = std::max(largest, (mirrored[strand][point] - pushed[strand][point]).length());
            // A small tolerance in place of equality, as the mirrored points go through the matrix
            // and the search with other roundings.
            EXPECT_LE(largest, 1e-4f) << "mirrored by " << mirror.x << ' ' << mirror.y << ' ' << mirror.z;
        }
    }
}

TEST_F(MotionModifierTest, PushAwayKeepsItsPushWithPreservedStateAndStartsAfreshOnRewind) {
    // The strands grow through a box, which moves a little at each frame so that the modifier computes again.
    MakeGroom(PluginId::PushAwayFromSurfaceModifier);
    BaseObject* box = Testing::AddQuadStrip();
    const auto placeBox = [&](int frame) {
        // The height goes from 5 at frame 0 to 5.04 at frame 4. The mesh also moves along x in
        // PlayFrame while the box does not, so the box meets the strands in a different place at
        // each frame.
        box->SetMg(Matrix(Vector(-0.5, 5 + 0.01 * frame, -0.5), {2, 0, 0}, {0, 1, 0}, {0, 0, 2}));
    };
    InExcludeData obstacles;
    obstacles.InsertObject(box);
    Edit(modifier_, PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
    Edit(modifier_, PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    Edit(modifier_, PushAwayFromSurfaceModifier::Distance, 1.0);
    // With no recovery, the strands give nothing back between frames, and what the state adds up
    // stays visible.
    Edit(modifier_, PushAwayFromSurfaceModifier::RecoveryRate, 0.0);

    const auto play = [&](int first, int last) {
        for (int frame = first; frame <= last; ++frame) {
            // The box has to stand in its new place before PlayFrame evaluates, or each frame
            // would meet the box of the frame before.
            placeBox(frame);
            PlayFrame(frame);
        }
        return GetOutputStrands();
    };
    play(0, 0);
    // Played before the state is switched on: the reference in which each frame is pushed from the
    // unpushed strands.
    const StrandPoints forgetful = play(1, 4);
    Edit(modifier_, PushAwayFromSurfaceModifier::PreserveState, true);
    // The two are computed in the order written, so the run from 1 to 4 starts from the state that
    // frame 0 leaves. The step back from frame 4 to 0 clears whatever the edit itself computed.
    const StrandPoints first = play(0, 0), accumulated = play(1, 4);
    EXPECT_NE(accumulated, forgetful);
    EXPECT_EQ(play(0, 0), first) << "A step back in time starts afresh";
    EXPECT_EQ(play(1, 4), accumulated);
}

// Nothing made the modifier compute a frame in which only the time moved: strands pushed by an obstacle that had gone
// stood still instead of recovering, and the first edit at a later frame recovered them by one step, which setting the
// edit back did not undo.
TEST_F(MotionModifierTest, PushAwayWithPreservedStateRecoversAtEveryFrame) {
    MakeGroom(PluginId::PushAwayFromSurfaceModifier);
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
    // The ball reaches from 8 to 12 in height here and so meets the upper part of the strands.
    ball->SetMg(MatrixMove(Vector(0.5, 10, 0.5)));
    InExcludeData obstacles;
    obstacles.InsertObject(ball);
    Edit(modifier_, PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
    Edit(modifier_, PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    Edit(modifier_, PushAwayFromSurfaceModifier::Distance, 1.0);
    Edit(modifier_, PushAwayFromSurfaceModifier::RecoveryRate, 0.25);
    Edit(modifier_, PushAwayFromSurfaceModifier::PreserveState, true);
    // Moves the clock and nothing else. PlayFrame would move the mesh as well, and that alone
    // could make the modifier compute.
    const auto atFrame = [&](int frame) {
        Doc().SetTime(BaseTime(frame, Doc().GetFps()));
        Testing::Evaluate();
        return GetOutputStrands();
    };
    const StrandPoints pushed = atFrame(0);
    ASSERT_NE(pushed, GetAllStrands(MakeStrands())) << "the ball pushes the strands";
    // Not evaluated here: the ball is seen to be gone at frame 1, the first frame that can
    // recover.
    ball->SetMg(MatrixMove(Vector(0.5, 100, 0.5)));
    // Holds the strands by frame number, with the pushed ones of frame 0 first.
    std::vector<StrandPoints> frames = {pushed};
    for (int frame = 1; frame <= 3; ++frame) {
        frames.push_back(atFrame(frame));
        EXPECT_NE(frames[frame], frames[frame - 1]) << "frame " << frame << " recovers further";
    }
    // Computes frame 3 again with another distance and then with the original one. If each compute
    // recovered by a further step, the strands would now be past those of frame 3.
    for (const double distance : {1.5, 1.0}) Edit(modifier_, PushAwayFromSurfaceModifier::Distance, distance);
    EXPECT_EQ(GetOutputStrands(), frames[3]) << "set and set back";

    Edit(modifier_, PushAwayFromSurfaceModifier::PreserveState, false);
    // Called for its effect and not its answer: it uses up the compute that the edit above caused,
    // so that the check below reports only on frame 4.
    HasComputed();
    atFrame(4);
    EXPECT_FALSE(HasComputed()) << "Without its state, the push does not change with time";
}

TEST_F(MotionModifierTest, PushAwayMeetsObstaclesInTheHairObjectsSpace) {
    MakeGroom(PluginId::PushAwayFromSurfaceModifier);
    BaseObject* box = Testing::AddQuadStrip();
    // Moves the mesh and the box by the same offset, so the box keeps its place relative to the
    // hair. For an offset of (3, 1, -2) it stands at (2.5, 6, -2.5), which is (-0.5, 5, -0.5) from
    // the mesh.
    const auto place = [&](const Vector& offset) {
        mesh_->SetMg(Matrix(offset, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        box->SetMg(Matrix(offset + Vector(-0.5, 5, -0.5), {2, 0, 0}, {0, 1, 0}, {0, 0, 2}));
        Testing::Evaluate();
        return GetOutputStrands();
    };
    InExcludeData obstacles;
    obstacles.InsertObject(box);
    Edit(modifier_, PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    Edit(modifier_, PushAwayFromSurfaceModifier::Distance, 1.0);
    const StrandPoints pushed = place({});
    EXPECT_NE(pushed, GetAllStrands(MakeStrands()));
    // The output is compared with no correction for the offset, as the strands are in the hair
    // object's space. An obstacle taken in world space without conversion would push them
    // elsewhere.
    const StrandPoints moved = place({3, 1, -2});
    ASSERT_EQ(moved.size(), pushed.size());
    for (std::size_t strand = 0; strand < pushed.size(); ++strand)
        for (std::size_t point = 0; point < pushed[strand].size(); ++point)
            EXPECT_LT(Distance(moved[strand][point], pushed[strand][point]), 1e-4f);
}

TEST_F(MotionModifierTest, ResolvedCollisionsRecoverFromFrameToFrameAndStartAfreshOnRewind) {
    // A ball that the strands' tips reach into at the first two frames, and that is far away after them.
    MakeGroom(PluginId::ResolveCollisionsModifier);
    // The strands with no obstacle listed, which is what full recovery and an empty list should
    // give.
    const StrandPoints free = GetOutputStrands();
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
    // At frames 0 and 1 the ball is 10 high and meets the tips; from frame 2 on it is at 500, out
    // of reach.
    const auto placeBall = [&](int frame) { ball->SetMg(MatrixMove(Vector(0.5, frame < 2 ? 10 : 500, 0.5))); };
    placeBall(0);
    InExcludeData obstacles;
    obstacles.InsertObject(ball);
    // The flags of 0 list the mesh without enabling it, so it should not count as an obstacle.
    obstacles.InsertObject(mesh_, 0);
    Edit(modifier_, ResolveCollisionsModifier::CollideWithDistributionMesh, false);
    Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    Edit(modifier_, ResolveCollisionsModifier::AngleStep, 0.05);
    Edit(modifier_, ResolveCollisionsModifier::Plasticity, 0.5);
    Edit(modifier_, ResolveCollisionsModifier::RecoveryRate, 0.25);

    const auto play = [&](int first, int last) {
        for (int frame = first; frame <= last; ++frame) {
            placeBall(frame);
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            Testing::Evaluate();
        }
        return GetOutputStrands();
    };
    // A step back from a later frame starts afresh.
    play(5, 5);
    const StrandPoints pushed = play(0, 0);
    EXPECT_NE(pushed, free);
    // Frame 3 is the second frame without the ball and frame 8 the seventh, so the two show
    // different stages of the recovery.
    const StrandPoints recovering = play(1, 3), recovered = play(4, 8);
    EXPECT_NE(recovering, free) << "The ball has gone, but the strands keep part of their push";
    EXPECT_NE(recovering, recovered) << "and go on recovering";
    EXPECT_EQ(play(0, 0), pushed) << "A step back in time starts afresh";
    EXPECT_EQ(play(1, 3), recovering);

    // Without a collision object the strands are left as they come.
    Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, InExcludeData()));
    // Frames 0 and 1 are those at which the ball stands among the strands, so only its absence
    // from the list can leave them free.
    EXPECT_EQ(play(0, 1), free);
}

// Each compute carried the push of the one before, so that a value set and set back at the same frame moved the
// strands further at each round, and a groom built afresh at that frame differed from the one edited there. Every
// compute of a frame starts from what the frame before left.
TEST_F(MotionModifierTest, EveryComputeOfAFrameStartsFromWhatTheFrameBeforeLeft) {
    const int types[] = {PluginId::ResolveCollisionsModifier, PluginId::PushAwayFromSurfaceModifier};
    for (const int type : types) {
        SCOPED_TRACE(type);
        // Shared by the lambdas below through a reference. Each call of `makeGroom` deletes the
        // old ball with the other objects and sets this to the new one.
        BaseObject* ball = nullptr;
        const auto makeGroom = [&] {
            while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
            // The clock goes back before the groom is built, so that the new modifier first
            // computes at frame 0 and has no later frame behind it.
            Doc().SetTime(BaseTime(0, Doc().GetFps()));
            MakeGroom(type);
            ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
            ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
            ball->SetMg(MatrixMove(Vector(0.5, 10, 0.5)));
            InExcludeData obstacles;
            obstacles.InsertObject(ball);
            if (type == PluginId::ResolveCollisionsModifier) {
                Edit(modifier_, ResolveCollisionsModifier::CollideWithDistributionMesh, false);
                Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
                Edit(modifier_, ResolveCollisionsModifier::AngleStep, 0.05);
                Edit(modifier_, ResolveCollisionsModifier::Plasticity, 0.5);
            } else {
                Edit(modifier_, PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
                Edit(modifier_, PushAwayFromSurfaceModifier::CollisionObjects,
                     GeData(InExcludeData::TypeId, obstacles));
                Edit(modifier_, PushAwayFromSurfaceModifier::Distance, 1.0);
                // Recovery would pull the strands back and could hide a push that adds up.
                Edit(modifier_, PushAwayFromSurfaceModifier::RecoveryRate, 0.0);
                Edit(modifier_, PushAwayFromSurfaceModifier::PreserveState, true);
            }
            return GetOutputStrands();
        };
        // Two computes at the same frame, one with a slightly larger ball and one with the
        // original. Neither may become the start of the next.
        const auto setAndSetBack = [&] {
            for (const double radius : {2.01, 2.0}) {
                ball->SetParameter(PRIM_SPHERE_RAD, radius);
                Testing::Evaluate();
            }
            return GetOutputStrands();
        };
        // Lowers the ball by 0.2 per frame, to 9.8 at frame 1 and 9.6 at frame 2, so that each
        // frame pushes a little further than the one before.
        const auto nextFrame = [&](int frame) {
            ball->SetMg(MatrixMove(Vector(0.5, 10 - 0.2 * frame, 0.5)));
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            Testing::Evaluate();
            return GetOutputStrands();
        };

        const StrandPoints first = makeGroom();
        ASSERT_NE(first, GetAllStrands(MakeStrands())) << "the ball pushes the strands";
        // Several rounds, since a push that grew with each compute would move further away from
        // `first` every time.
        for (int round = 0; round < 3; ++round) EXPECT_EQ(setAndSetBack(), first) << "round " << round;
        const StrandPoints second = nextFrame(1);
        // The same at a frame that has a predecessor: here each compute has to start from the
        // state of frame 0, not from nothing and not from its own last result.
        for (int round = 0; round < 3; ++round) EXPECT_EQ(setAndSetBack(), second) << "round " << round;
        // Both sides are the same call, so the order in which they are evaluated does not matter:
        // one reaches frame 2 and the other asks for it again.
        EXPECT_EQ(nextFrame(2), nextFrame(2));
        EXPECT_EQ(makeGroom(), first) << "a groom made afresh at the frame";
    }
}

// Undo brought the modifier back as a copy that had none of the state carried from frame to frame: the frame computed
// afresh and gave other strands than stepping to it had given. A copy carries on from the state of its source, shared
// until a compute of either writes it. (A render's copy of the document is seen in the system tests.)
TEST_F(MotionModifierTest, AnEditOfTheModifierUndoneGivesTheStrandsThatSteppingToTheFrameGave) {
    // One modifier with the parameter that is edited and undone, and the value it is given in
    // between.
    struct Case {
        int type;
        int parameter;
        GeData value;
    };
    // Each value has to differ from what the setup below leaves, and enough to change the strands.
    // The distance, for one, is set to 1.0 there and edited to 1.5.
    const Case cases[] = {{PluginId::OscillatorModifier, OscillatorModifier::Stiffness, GeData(4.0)},
                          {PluginId::ResolveCollisionsModifier, ResolveCollisionsModifier::Mode,
                           GeData(int(Quorvel::Plumara::ResolveCollisions::Bend))},
                          {PluginId::PushAwayFromSurfaceModifier, PushAwayFromSurfaceModifier::Distance, GeData(1.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Doc().SetTime(BaseTime(0, Doc().GetFps()));
        MakeGroom(c.type);
        BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
        ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
        InExcludeData obstacles;
        obstacles.InsertObject(ball);
        // The oscillator needs no obstacle: its strands move because PlayFrame moves the hair
        // object. The ball is in the scene but not linked to it.
        if (c.type == PluginId::OscillatorModifier) {
            Edit(modifier_, OscillatorModifier::Inertia, 0.5);
        } else if (c.type == PluginId::ResolveCollisionsModifier) {
            Edit(modifier_, ResolveCollisionsModifier::CollideWithDistributionMesh, false);
            Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
            Edit(modifier_, ResolveCollisionsModifier::AngleStep, 0.05);
            Edit(modifier_, ResolveCollisionsModifier::Plasticity, 0.5);
        } else {
            Edit(modifier_, PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
            Edit(modifier_, PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
            Edit(modifier_, PushAwayFromSurfaceModifier::Distance, 1.0);
            Edit(modifier_, PushAwayFromSurfaceModifier::RecoveryRate, 0.0);
            Edit(modifier_, PushAwayFromSurfaceModifier::PreserveState, true);
        }
        // Begins at frame 0 each time, so a call after a later frame is a rewind and rebuilds the
        // state from the start.
        const auto stepTo = [&](int last) {
            for (int frame = 0; frame <= last; ++frame) {
                // The ball goes along x with the hair object and sinks by 0.2 per frame. At frame
                // 5 it is at (5.5, 9, 0.5), still half a unit from the hair object along x.
                ball->SetMg(MatrixMove(Vector(0.5 + frame, 10 - 0.2 * frame, 0.5)));
                PlayFrame(frame);
            }
            return GetOutputStrands();
        };
        const StrandPoints fresh = stepTo(0), stepped = stepTo(5);
        // If the strands were the same at both frames, a modifier that lost its state would go
        // unnoticed.
        ASSERT_NE(stepped, fresh) << "the strands move from frame to frame";

        GeData old, undone;
        // Kept so that the undo can be checked on the parameter before it is checked on the
        // strands.
        ASSERT_TRUE(modifier_->GetParameter(DescID(c.parameter), old));
        Edit(modifier_, c.parameter, c.value);
        ASSERT_NE(GetOutputStrands(), stepped) << "the edit changes the strands";
        ASSERT_TRUE(Doc().DoUndo());
        Testing::Evaluate();
        ASSERT_TRUE(modifier_->GetParameter(DescID(c.parameter), undone));
        // Settles that the parameter itself is back. If the strands still differ after this, the
        // cause is the carried state.
        ASSERT_EQ(undone, old);
        EXPECT_EQ(GetOutputStrands(), stepped) << "the edit undone";

        // The frame after carries on from the same state as stepping to it does.
        ball->SetMg(MatrixMove(Vector(0.5 + 6, 10 - 0.2 * 6, 0.5)));
        // The ball was just placed as `stepTo` places it for frame 6, at a height of 8.8. This
        // frame has to be computed before `stepTo` is called, which rewinds and replaces the state
        // that came through the undo.
        const StrandPoints next = PlayFrame(6);
        EXPECT_EQ(next, stepTo(6)) << "the frame after the undo";
    }
}

TEST_F(MotionModifierTest, ResolveCollisionsHoldsAStoredAngleStepWithinItsLimits) {
    MakeGroom(PluginId::ResolveCollisionsModifier);
    const StrandPoints free = GetOutputStrands();
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
    ball->SetMg(MatrixMove(Vector(0.5, 10, 0.5)));
    InExcludeData obstacles;
    obstacles.InsertObject(ball);
    Edit(modifier_, ResolveCollisionsModifier::CollideWithDistributionMesh, false);
    Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    Edit(modifier_, ResolveCollisionsModifier::PreserveRotations, false);

    // A script or a scene can store what the artist cannot enter; the modifier searches with the smallest step
    // that the description allows.
    const auto resolveWith = [&](double step) {
        modifier_->SetParameter(ResolveCollisionsModifier::AngleStep, step);
        Testing::Evaluate();
        return GetOutputStrands();
    };
    // The limit is 0.01 degrees, converted to radians, about 0.000175.
    const StrandPoints smallest = resolveWith(0.01 * Geometry::Pi / 180);
    EXPECT_NE(smallest, free);
    // One step that is positive but far too small, one of zero and one that is negative. A search
    // that advanced by zero would never get to its end, so each has to give what the smallest step
    // gives.
    for (const double step : {1e-30, 0.0, -1.0}) EXPECT_EQ(resolveWith(step), smallest) << step;
}

TEST_F(MotionModifierTest, ResolveCollisionsPassesOverAListedObjectWithoutPolygons) {
    MakeGroom(PluginId::ResolveCollisionsModifier);
    const StrandPoints free = GetOutputStrands();
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 2.0);
    ball->SetMg(MatrixMove(Vector(0.5, 10, 0.5)));
    // An object with no points and no polygons, valid in the list but with no surface to collide
    // with.
    BaseObject* empty = Doc().InsertObject(PolygonObject::Alloc(0, 0));
    Edit(modifier_, ResolveCollisionsModifier::CollideWithDistributionMesh, false);
    Edit(modifier_, ResolveCollisionsModifier::PreserveRotations, false);
    // Replaces the whole list at each call, so the results do not depend on the calls before.
    const auto resolveAmong = [&](std::initializer_list<BaseObject*> objects) {
        InExcludeData obstacles;
        for (BaseObject* object : objects) obstacles.InsertObject(object);
        Edit(modifier_, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
        return GetOutputStrands();
    };
    const StrandPoints pushed = resolveAmong({ball});
    ASSERT_NE(pushed, free);
    EXPECT_EQ(resolveAmong({ball, empty}), pushed);
    // The order matters to this check: a loop that stopped at the empty object would still find
    // the ball when it is listed first, but not when it is listed second.
    EXPECT_EQ(resolveAmong({empty, ball}), pushed);
    // With nothing but the empty object listed, the strands must be left as if there were no
    // obstacle.
    EXPECT_EQ(resolveAmong({empty}), free);
}

TEST_F(MotionModifierTest, ResolveCollisionsShowsTheLimitsOfItsModeAndDependsOnEnabledObstaclesOnly) {
    using Modifier = ResolveCollisionsModifier;
    MakeGroom(PluginId::ResolveCollisionsModifier);
    // Two groups of limits are checked, one for bending a strand as a whole and one for bending it
    // by segments. Plasticity is expected to stay enabled whichever group is.
    const auto expectEnabled = [&](bool whole, bool segments) {
        for (const int id :
             {Modifier::AngleMax, Modifier::AngleMaxBackward, Modifier::ScaleMinimum, Modifier::ScaleAngle})
            EXPECT_EQ(modifier_->GetEnabling(id), whole) << id;
        for (const int id : {Modifier::AngleSegmentMax, Modifier::AffectedSegmentCount, Modifier::AffectedFalloff})
            EXPECT_EQ(modifier_->GetEnabling(id), segments) << id;
        EXPECT_TRUE(modifier_->GetEnabling(Modifier::Plasticity));
    };
    // No mode has been set yet, so this also fixes which group a new modifier shows.
    expectEnabled(true, false);
    Edit(modifier_, Modifier::Mode, int(Quorvel::Plumara::ResolveCollisions::Soft));
    expectEnabled(false, true);
    Edit(modifier_, Modifier::Mode, int(Quorvel::Plumara::ResolveCollisions::Bend));
    // Going back from Soft shows that the first group is enabled again and the second disabled,
    // not only that each can be switched once.
    expectEnabled(true, false);

    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    InExcludeData obstacles;
    // The ball is listed with flags of 0, which leaves it disabled, while the mesh is listed with
    // the default flags. Only the mesh may appear among the dependencies.
    obstacles.InsertObject(ball, 0);
    obstacles.InsertObject(mesh_);
    Edit(modifier_, Modifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    AtomArray dependencies;
    // Starts as true so that the check below can tell that GetDependencies has set it to false.
    bool hide = true;
    PlModifier::FromObject(modifier_)->GetDependencies(dependencies, hide);
    EXPECT_EQ(dependencies, AtomArray{mesh_});
    EXPECT_FALSE(hide);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
