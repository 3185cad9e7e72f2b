// Diffing, applying, composing and retargeting.

#include <numbers>

#include "DeltaTestKit.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hair/FunctionTextureMap.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using namespace testing;

// Holds a sphere mesh and two equal sets of guides, so that a test can edit one set and check that
// the delta between them turns the first into the second. The declaration order matters: before is
// made on the mesh, and after starts as a copy of before.
class DeltaReplay : public Test {
protected:
    // Replays the delta on before and subtracts the tips. It reads before at the time of the call,
    // so amounts written into its channels must be there first.
    Vector3f GetTipMotion(const GuidesDelta& delta, int strand) const {
        return GetAllStrands(Applied(delta, before, &mesh))[strand].back() - GetAllStrands(before)[strand].back();
    }

    const TestMesh mesh = TestMesh::Sphere(5);
    TestHair before = MakeGuides(mesh);
    TestHair after = before;
};

// Checks the same edits in two ways: each stroke's delta must turn the previous guides into the
// edited ones, and the running total must lead from the untouched guides to the same place.
TEST_F(DeltaReplay, RandomStrokesSurviveDiffingComposingAndSaving) {
    // The seed alone decides the edits, so the seed and stroke in the trace are enough to repeat a
    // failure. HasFailure ends both loops at the first bad stroke, before later ones build on it.
    for (unsigned seed = 0; seed < 100 && !HasFailure(); ++seed) {
        std::mt19937 random(seed);
        TestHair current = before;
        GuidesDelta total(before);
        for (int stroke = 0; stroke < 6 && !HasFailure(); ++stroke) {
            SCOPED_TRACE(Message() << "seed " << seed << ", stroke " << stroke);
            TestHair edited = current;
            EditRandomly(edited, mesh, random);
            const GuidesDelta delta = Diff(current, edited);
            delta.Apply(current, &mesh);
            ExpectSameGuides(current, edited);

            // Odd seeds compose the delta as it was made and even seeds a reloaded one, so
            // composing is covered with both kinds of operand.
            total.Compose(seed % 2 ? delta : ReloadedFromValues(delta), &mesh);
            ExpectSameGuides(Applied(total, before, &mesh), current);
            // The reloaded total replaces the live one, so the next stroke is composed onto saved
            // data and a loss in saving would carry forward.
            total = random() % 2 ? ReloadedFromValues(total) : ReloadedFromChunks(total);
            ExpectSameGuides(Applied(total, before, &mesh), current);
        }
    }
}

// Applies one total that stays in memory from stroke to stroke and two freshly loaded copies of
// it; all three must agree, so nothing kept between strokes may change the result.
TEST_F(DeltaReplay, RandomMultiResolutionStrokesApplyAlikeWithWarmCachesAndAfterLoading) {
    for (unsigned seed = 0; seed < 40 && !HasFailure(); ++seed) {
        std::mt19937 random(seed);
        TestHair current = before;
        GuidesDelta total(before);
        total.ChangeToMultiResolution(before);
        // Random edits can delete the last guide, which would leave the next stroke nothing to
        // edit.
        for (int stroke = 0; stroke < 6 && current.GetStrandCount() > 0 && !HasFailure(); ++stroke) {
            SCOPED_TRACE(Message() << "seed " << seed << ", stroke " << stroke);
            TestHair edited = current;
            EditRandomly(edited, mesh, random);
            total.Compose(Diff(current, edited, true), &mesh);
            // The next stroke starts from what the total really gives, not from the edited guides:
            // multi-resolution changes are interpolated, and this test does not require them to
            // hit the edit exactly.
            current = Applied(total, before, &mesh);
            ExpectSameGuides(Applied(ReloadedFromValues(total), before, &mesh), current);
            ExpectSameGuides(Applied(ReloadedFromChunks(total), before, &mesh), current);
        }
    }
}

// Gives all eight guides the same rotation in both states, so the rotation is not a change, then
// replays the bend on guides without it. Equal tips show that the stored offsets do not depend on
// the strand's rotation.
TEST_F(DeltaReplay, OffsetsActInTheFrameWithoutTheStrandsRotation) {
    const TestHair unrotated = before;
    for (int strand = 0; strand < 8; ++strand) SetRotation(before, mesh, strand, std::numbers::pi_v<float> / 6);
    after = before;
    Bend(after, 2, {1, 2, 0});
    const GuidesDelta delta = Diff(before, after);
    EXPECT_EQ(delta.GetChanges(), GuidesDelta::ShapeChanges);
    ExpectSameGuides(Applied(delta, before, &mesh), after);
    EXPECT_THAT(GetAllStrands(Applied(delta, unrotated, &mesh))[2].back(),
                IsNear(GetAllStrands(after)[2].back(), 1e-4));
}

// Covers what counts as a change: the order of the strands does not, a NaN does, and a component
// left out of the choice does not, even where the data differs.
TEST_F(DeltaReplay, DiffFindsOnlyWhatChangedAmongTheChosenComponents) {
    TestHair reversed = TestHair::Guides();
    // The same eight strands in reverse order. Matching them by index would report changes here,
    // so they have to be paired by identity.
    const int order[] = {7, 6, 5, 4, 3, 2, 1, 0};
    before.GetSubset(reversed, order, 8, &mesh);
    EXPECT_EQ(Diff(before, reversed).GetChanges(), GuidesDelta::NoChanges);

    after.WriteSurfaceDependencies()[0].barycentricCoordinate.x() += 0.003f;
    // NaN makes ordered comparisons false, so a plain test for a difference above some tolerance
    // would miss this value.
    after.WriteStrandChannel(IHair::PerStrand, 0)[0] = NAN;
    after.WriteVertices()[0].x() += 1e-7f;
    EXPECT_EQ(Diff(before, after).GetChanges(), GuidesDelta::ShapeChanges | GuidesDelta::StrandData);
    // The same two sets, but with channels alone chosen: the shape difference must not be
    // reported.
    EXPECT_EQ(GuidesDelta(before, after, {.channels = true}, false).GetChanges(), GuidesDelta::StrandData);
    EXPECT_EQ(GuidesDelta(before, after, ChangedHairComponents::None, false).GetChanges(), GuidesDelta::NoChanges);
}

// The two-point guide is resampled to three points before it is compared. Its middle falls at (2,
// 0, 0), so replaying on the three-point guide gives x = 0, 2, 4 and keeps the point count.
TEST_F(DeltaReplay, AGuideWithAnotherPointCountIsComparedOverItsWholeLength) {
    const TestHair three = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}});
    const TestHair two = TestHair::FromStrands({{{0, 0, 0}, {4, 0, 0}}});
    EXPECT_THAT(GetAllVertices(Applied(Diff(three, two), three, nullptr)),
                ElementsAre(Vector3f(), Vector3f(2, 0, 0), Vector3f(4, 0, 0)));
}

// Stacks the amount, a function along the strand, a map and a channel. They multiply together for
// shapes; rotations take no part in the function, and channel data is written in full.
TEST_F(DeltaReplay, TheAmountScalesShapesAndRotationsOnly) {
    struct Halve : RampFunction {
        float Evaluate(float position) const override { return position / 2; }
    } curve;
    const FunctionTextureMap map(0.5f, false);
    Bend(after, 0, {16, 0, 0});
    SetRotation(after, mesh, 1, 1);
    after.WriteStrandChannel(IHair::PerStrand, 0)[0] = 8;
    before.WriteStrandChannel(IHair::PerStrand, 2)[0] = 0.5f;
    before.WriteStrandChannel(IHair::PerVertex, 2)[4] = 0.25f;

    GuidesDelta delta = Diff(before, after);
    delta.SetDeltaAmount(0.5f);
    delta.SetDeltaAmountFunction(&curve);
    delta.SetDeltaAmountMap(&map);
    // At the tip, 16 is scaled by the amount 0.5, the function's 1 / 2 and the map's 0.5, which
    // leaves 2.
    EXPECT_THAT(GetTipMotion(delta, 0), IsNear(Vector3f(2, 0, 0), 1e-4));
    const TestHair result = Applied(delta, before, &mesh);
    // A rotation belongs to the whole strand, so the function along it has no say: 1 * 0.5 * 0.5 =
    // 0.25.
    EXPECT_FLOAT_EQ(result.ReadStrandRotations()[1], 0.25f);
    EXPECT_EQ(result.ReadStrandChannel(IHair::PerStrand, 0)[0], 8);

    delta.SetDeltaAmountChannel({StrandChannelType::PerStrand, 2});
    // The strand's value of 0.5 in channel 2 halves the earlier motion of 2.
    EXPECT_THAT(GetTipMotion(delta, 0), IsNear(Vector3f(1, 0, 0), 1e-4));
    delta.SetDeltaAmountChannel({StrandChannelType::PerVertex, 2});
    // The per-vertex channel replaces the per-strand one instead of adding to it. Vertex 4 is the
    // tip of the first strand, so its 0.25 gives 2 * 0.25 = 0.5.
    EXPECT_THAT(GetTipMotion(delta, 0), IsNear(Vector3f(0.5f, 0, 0), 1e-4));
}

// Mixes records that fit the guides with ones that do not. The fitting ones must still take
// effect: strand 101 and per-vertex channel 0 go, and all else stays as it was.
TEST_F(DeltaReplay, RecordsThatNoLongerFitArePassedOver) {
    GuidesDelta delta(before);
    delta.DeleteStrands(before, std::vector<StrandId>{101, 999});
    // Triangles count from 0, so the triangle count itself is the first index past the end.
    delta.ModifyRoot(100, mesh.GetTriangleCount(), {}, 0);
    delta.CreateRoot(mesh.GetTriangleCount(), {1, 0, 0}, delta.CreateVertices({{0, 0, 0}, {0, 0, 1}}), 2);
    // Asks for two vertices starting at index 1, but only two were created, so the range runs past
    // the last one.
    delta.CreateRoot(0, {1, 0, 0}, 1, 2);
    delta.SetInputPerVertexChannelCount(5);
    // Marks channels 0 and 4 for deletion. The delta was told of five input channels, while the
    // guides have three, so only channel 0 can go.
    delta.DeleteStrandChannels({true, false, false, false, true}, false);
    // Channel 2 exists in the input, but deleting channel 0 leaves just channels 0 and 1 by the
    // time this data is applied.
    delta.ChangePerVertexData(100, 2, {1, 1});
    delta.ChangePerStandData(100, 3, 1);

    const StrandId deletedId = 101;
    const int deletedChannel = 0;
    after.DeleteStrands(&deletedId, 1);
    after.DeleteStrandChannels(IHair::PerVertex, &deletedChannel, 1);
    const LogCapture log;
    ExpectSameGuides(Applied(delta, before, &mesh), after);
    // ElementsAre fixes the whole list, so an extra message about a missing strand or triangle
    // would fail the test too.
    EXPECT_THAT(log.Errors(), ElementsAre("Cannot delete per-vertex channel 4, it does not exist (3 channels)"));
    EXPECT_THAT(log.Warnings(), ElementsAre("Could not cleanly apply strand channel creation and modification",
                                            "Cannot apply vertex data to channel 2, only 2 channels are present"));
}

// Created guides are resampled to the point count of the guides they join. Where there are none,
// the first created guide sets the count.
TEST_F(DeltaReplay, CreatedGuidesTakeTheGlobalPointCount) {
    GuidesDelta delta;
    const StrandId id = delta.CreateRoot(0, {1, 0, 0}, delta.CreateVertices({{0, 0, 0}, {2, 0, 0}}), 2);
    delta.CreateRoot(0, {1, 0, 0}, delta.CreateVertices({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}), 3);

    StrandPoints expected = GetAllStrands(TestHair::Uniform(2, 3));
    // Created with two points and resampled to the three of its new neighbours, which puts the
    // middle at (1, 0, 0).
    expected.push_back({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    expected.push_back({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    EXPECT_EQ(GetAllStrands(Applied(delta, TestHair::Uniform(2, 3), nullptr)), expected);

    const TestHair fromNothing = Applied(delta, TestHair(), nullptr);
    // The first created guide has two points and the second three; the first one decides.
    EXPECT_EQ(fromNothing.GetGlobalStrandPointCount(), 2);
    EXPECT_THAT(fromNothing.ReadStrandIds(), ElementsAre(id, id + 1));
}

// Each name list is the result of all strokes so far, replayed on the untouched guides. Channel
// indices in a stroke refer to the channels as that stroke finds them, so the total has to
// translate them back to those of the input.
TEST_F(DeltaReplay, RenamesOutliveEmptyStrokesDeletionsAndSaving) {
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        const bool isRoot = type == IHair::PerStrand;
        GuidesDelta total(before);
        // Records one stroke against the current guides and folds it into the total. The empty
        // stroke, the reload and the renewed InitToGuides after it must all leave the recorded
        // names alone.
        const auto commit = [&](auto record) {
            GuidesDelta stroke(Applied(total, before, &mesh));
            record(stroke);
            total.Compose(stroke, &mesh);
            total.Compose(GuidesDelta(), &mesh);
            total = ReloadedFromValues(total);
            total.InitToGuides(before);
            return GetChannelNames(Applied(total, before, &mesh), type);
        };
        EXPECT_EQ(commit([&](GuidesDelta& d) { d.CreateStrandChannel(L"mr", type); }), L"a,b,c,mr");
        EXPECT_EQ(commit([&](GuidesDelta& d) { d.SetChannelName(3, L"s", isRoot); }), L"a,b,c,s");
        EXPECT_EQ(commit([&](GuidesDelta& d) { d.DeleteStrandChannels({true}, isRoot); }), L"b,c,s");
        // Index 1 is c here, which is channel 2 of the input, since a is already deleted.
        EXPECT_EQ(commit([&](GuidesDelta& d) { d.SetChannelName(1, L"h", isRoot); }), L"b,h,s");
        EXPECT_EQ(commit([&](GuidesDelta& d) { d.DeleteStrandChannels({true}, isRoot); }), L"h,s");
        EXPECT_EQ(commit([&](GuidesDelta& d) { d.DeleteStrandChannels({false, true}, isRoot); }), L"h");
        EXPECT_FALSE(total.IsMultiResolution());
    }
}

// Plants a guide, deletes it, then plants one on the same root again. The total must not let the
// deletion in between swallow the data, the selection or the guide itself the second time.
TEST_F(DeltaReplay, AGuidePlantedWhereOneWasDeletedKeepsItsData) {
    const MeshSurfacePosition root{5, {0.2f, 0.3f, 0.5f}};
    GuidesDelta total(before);
    for (int stroke = 0; stroke < 3; ++stroke) {
        const TestHair current = after = Applied(total, before, &mesh);
        if (stroke == 1) {
            // The untouched guides are strands 0 to 7, so the planted one is at index 8.
            after.DeleteStrandsByIndices({8});
        } else {
            Plant(after, mesh, root, 1);
            after.WriteStrandChannel(IHair::PerStrand, 0)[8] = 5;
            after.SetSelectedStrandIdSet(std::vector<StrandId>{1});
        }
        total.Compose(Diff(current, after), &mesh);
        ExpectSameGuides(Applied(total, before, &mesh), after);
    }
}

// Here the second planting, a bend and a rotation are first composed into a delta of their own.
// Composing that onto the total, which ends in a deletion, must bring over all three.
TEST_F(DeltaReplay, AGuidePlantedWhereOneWasDeletedKeepsTheStrokesComposedWithIt) {
    const MeshSurfacePosition root{5, {0.2f, 0.3f, 0.5f}};
    TestHair current = before;
    // Runs an edit on a copy of the current guides, then uses its delta twice: to advance the
    // current guides and to extend the given delta. The edit works on the member after, which is
    // reset on each call.
    const auto commit = [&](GuidesDelta& into, auto edit) {
        after = current;
        edit();
        const GuidesDelta stroke = Diff(current, after);
        stroke.Apply(current, &mesh);
        into.Compose(stroke, &mesh);
    };
    // After planting and deleting, the total leads back to the original eight guides, so pending
    // can start from before as well.
    GuidesDelta total(before), pending(before);
    commit(total, [&] { Plant(after, mesh, root, 1); });
    commit(total, [&] { after.DeleteStrandsByIndices({8}); });
    commit(pending, [&] { Plant(after, mesh, root, 1); });
    commit(pending, [&] { Bend(after, 8, {1, 2, 0}); });
    commit(pending, [&] { SetRotation(after, mesh, 8, 0.5f); });
    total.Compose(pending, &mesh);
    ExpectSameGuides(Applied(total, before, &mesh), current);
}

// Composes changes of unequal length. Offsets take the length of the later change, per-vertex data
// the longer of the two.
TEST_F(DeltaReplay, ComposingResamplesTheEarlierShapeAndTheShorterData) {
    GuidesDelta earlier(before), later(before);
    earlier.Move(100, {{}, {8, 0, 0}});
    earlier.ChangePerVertexData(100, 0, {1, 1, 1, 1, 1});
    later.Move(100, std::vector(4, Vector3f(0, 1, 0)));
    later.ChangePerVertexData(100, 0, {0, 5});
    earlier.Compose(later, nullptr);
    earlier.ScaleChanges(2);
    // The earlier ramp from 0 to 8 becomes 0, 2, 4, 6 at the later change's four entries, and y
    // gains 1. ScaleChanges then doubles both.
    EXPECT_THAT(earlier.GetGuideShapeChanges()[0].data.offsets,
                ElementsAre(Vector3f(0, 2, 0), Vector3f(4, 2, 0), Vector3f(8, 2, 0), Vector3f(12, 2, 0)));
    // The later values 0 and 5 spread to 0, 1, 2, 3, 4, so vertex 4 gets 1 + 4 on top of its own
    // value. The factor 2 does not apply to data.
    EXPECT_FLOAT_EQ(Applied(earlier, before, &mesh).ReadStrandChannel(IHair::PerVertex, 0)[4], 'a' + 4 + 1 + 4);
}

// Captures where the guides stand, then replays the edit on three other guides with nine points
// instead of five. It runs for both kinds of delta, which must give the same answer.
TEST_F(DeltaReplay, RetargetingGivesEachGuideTheShapeAndGroupOfTheNearestCapturedOne) {
    Bend(after, 3, {1, 1, 0});
    after.WithGroups({0, 0, 0, 0, 0, 4, 0, 0});
    for (const bool multiResolution : {false, true}) {
        GuidesDelta delta = Diff(before, after, multiResolution);
        const LogCapture log;
        delta.UpdateShapeChangesFromStrandObjectPositions(before);
        // Without captured positions there is nothing to measure nearness by, so the update only
        // warns.
        EXPECT_THAT(log.Warnings(), ElementsAre("Guide positions were not cached, cannot update shape changes"));
        delta.CaptureStrandObjectPositions(after);
        delta.CaptureStrandObjectPositions(before);
        EXPECT_FALSE(delta.IsRetargetChangesNeeded(before));

        const auto roots = before.ReadSurfaceDependencies();
        TestHair other = TestHair::OnRoots(mesh, {roots[5], roots[3], roots[0]}, 9);
        SetRotation(other, mesh, 1, 1);
        EXPECT_TRUE(delta.IsRetargetChangesNeeded(other));
        delta.UpdateShapeChangesFromStrandObjectPositions(other);
        delta.Apply(other, &mesh);
        // Strand 1 grows from root 3, that of the bent guide. Point 4 of nine and point 2 of five
        // are both the middle of the strand.
        EXPECT_THAT(GetAllStrands(other)[1][4], IsNear(GetAllStrands(after)[3][2], 1e-4));
        // The first new guide stands on root 5, whose guide has group 4.
        EXPECT_THAT(other.ReadStrandGroups(), ElementsAre(4, 0, 0));
    }
}

// An edit carried over to other guides keeps its shape at any size of the guides and their mesh: what counts as no
// change is a share of the guide's length, one that keeps a slight edit of guides of the usual length.
TEST(DeltaRetargeting, CarriesAnEditOverAtAnySize) {
    // The last two cases move the tip by about 2e-4 of the length. A fixed threshold that suits
    // one size would lose the edit at another.
    const struct { float length, tipOffset; } cases[] = {{1, 0.1f}, {0.01f, 1e-3f}, {50, 1e-2f}, {0.5f, 1e-4f}};
    for (const auto [length, tipOffset] : cases) {
        SCOPED_TRACE(testing::Message() << "length " << length << ", offset " << tipOffset);
        const TestMesh mesh = TestMesh::Sphere(5 * length);
        const TestHair guides = TestHair::OnMesh(mesh, 8, 5, length);
        TestHair edited = guides;
        Bend(edited, 3, Vector3f(1, 0.5f, 0) * tipOffset);
        GuidesDelta delta = Diff(guides, edited, false);
        delta.CaptureStrandObjectPositions(edited);
        TestHair other = guides;
        delta.UpdateShapeChangesFromStrandObjectPositions(other);
        delta.Apply(other, &mesh);
        // The tolerance follows the offset. A lost edit would miss by about 1.1 * tipOffset, some
        // 22 times what is allowed.
        EXPECT_THAT(GetAllStrands(other)[3].back(), IsNear(GetAllStrands(edited)[3].back(), 0.05f * tipOffset));
    }
}

/// Four guides at the corners of a square, and a hundred all over it.
class MultiResolutionDelta : public Test {
protected:
    // Turns positions into places on the mesh first, because guides are rooted by triangle and not
    // by point.
    TestHair GrowAt(const std::vector<Vector3f>& points) const {
        std::vector<MeshSurfacePosition> roots;
        mesh.GetSurfaceDependenciesFromPositions(points, roots, nullptr);
        return TestHair::OnRoots(mesh, roots);
    }

    /// Leans each guide along X by its root's X coordinate plus 6, which interpolation reproduces exactly.
    static TestHair Leaning(TestHair guides) {
        const StrandPoints strands = GetAllStrands(guides);
        // Roots at x = -5 lean by 1 and those at x = 5 by 11. The 6 keeps every corner guide's
        // lean above zero, so each of the four records a change.
        for (int i = 0; i < std::ssize(strands); ++i) Bend(guides, i, {strands[i][0].x() + 6, 0, 0});
        return guides;
    }

    // Not const, as tests pose or replace it. It must stay ahead of few and many, whose
    // initialisers grow guides on it.
    TestMesh mesh = TestMesh::Plane(10, 10, 10, 10);
    const TestHair few = GrowAt({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}});
    const TestHair many = TestHair::OnMesh(mesh, 100).WithIdsFrom(500);
};

// The delta comes from four guides and is applied to a hundred others, live and after both kinds
// of saving.
TEST_F(MultiResolutionDelta, BendsOtherGuidesAndFollowsTheMesh) {
    const GuidesDelta delta = Diff(few, Leaning(few), true);
    for (const GuidesDelta& form : {delta, ReloadedFromValues(delta), ReloadedFromChunks(delta)}) {
        ExpectSameGuides(Applied(form, many, &mesh), Leaning(many));
    }
    const auto bend = [&] { return GetAllVertices(Applied(GuidesDelta(delta), many, &mesh)); };
    // Compares exactly: splitting the work among threads may not change even the last bit.
    EXPECT_EQ(WithThreads(1, bend), WithThreads(8, bend));
    // Interpolation between guides needs the surface. Without a mesh the changes do nothing.
    ExpectSameGuides(Applied(delta, many, nullptr), many);

    // The search that this builds must not outlive the mesh's pose.
    ExpectSameGuides(Applied(delta, few, &mesh), Leaning(few));
    // Turns the plane a quarter about X, so that its normal Z points along -Y, and moves it by 7
    // along X. Offsets kept in the old pose's axes would bend the guides the wrong way.
    const Xform3f pose =
        Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(7, 0, 0));
    mesh.Transform(pose);
    const std::vector<Vector3f> actual = GetAllVertices(Applied(delta, TestHair::OnMesh(mesh, 100), &mesh));
    const std::vector<Vector3f> expected = GetAllVertices(Leaning(many));
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_THAT(actual[i], IsNear(pose * expected[i], 1e-3));
}

// One delta serves 10 guides and then 30, so anything it keeps from the first run must not limit
// the second. Without topologies the guides take their point count from the global one.
TEST_F(MultiResolutionDelta, ReachesMoreGuidesThatHaveNeitherIdsNorTopologies) {
    const GuidesDelta delta = Diff(few, Leaning(few), true);
    for (const int count : {10, 30}) {
        TestHair guides = TestHair::OnMesh(mesh, count);
        guides.SetUseStrandIds(false);
        guides.SetUsesStrandTopology(false);
        guides.SetGlobalStrandPointCount(5);
        ExpectSameGuides(Applied(delta, guides, &mesh), Leaning(guides));
    }
}

// Compares with the edited guides after each stroke, so a bend must land in full on its own strand
// and not leak to the ones nearby.
TEST_F(MultiResolutionDelta, StrokesAddUpAndLeaveOtherGuidesAlone) {
    mesh = TestMesh::Sphere(5);
    const TestHair input = MakeGuides(mesh, 60);
    GuidesDelta total(input);
    total.ChangeToMultiResolution(input);
    TestHair current = input;
    // Strands 20 and 21 are each bent twice, so repeated strokes have to add to the existing
    // record.
    for (const int strand : {20, 21, 20, 40, 21}) {
        TestHair edited = current;
        Bend(edited, strand, {0.5f, 0.25f, 1});
        total.Compose(Diff(current, edited, true), &mesh);
        total = ReloadedFromValues(total);
        current = Applied(total, input, &mesh);
        ExpectSameGuides(current, edited);
    }
    total.ChangeToSingleResolution(input, &mesh);
    // Five strokes on three distinct strands, 20, 21 and 40, leave one record each.
    EXPECT_EQ(total.GetGuideShapeChanges().size(), 3);
    ExpectSameGuides(Applied(total, input, &mesh), current);
    total.ChangeToMultiResolution(input);
    ExpectSameGuides(Applied(ReloadedFromValues(total), input, &mesh), current);
}

// The hundred guides carry a lean interpolated from the four. Bending them directly adds their own
// records, which must add to that lean and not take its place.
TEST_F(MultiResolutionDelta, AStrokeOnOtherGuidesKeepsWhatWasInterpolatedThere) {
    GuidesDelta total = Diff(few, Leaning(few), true);
    const TestHair current = Applied(total, many, &mesh);
    TestHair edited = current;
    for (int strand = 0; strand < 100; ++strand) Bend(edited, strand, {0, 1, 0});
    total.Compose(Diff(current, edited, true), &mesh);
    ExpectSameGuides(Applied(total, many, &mesh), edited);
}

// Deletes two neighbours in separate strokes, then replays on a denser set, where guides nearer to
// a deleted place than to a kept one must go.
TEST_F(MultiResolutionDelta, DeletionsCoverTheirSurroundingsAndStayWhenANeighbourFollows) {
    TestHair current = GrowAt({{-4, 0, 0}, {-2, 0, 0}, {0, 0, 0}, {4, 0, 0}});
    const TestHair input = current;
    GuidesDelta total;
    total.ChangeToMultiResolution(input);
    // Index 1 is the guide at x = -2. Once it is gone, index 0 is still the one at x = -4.
    for (const int strand : {1, 0}) {
        TestHair edited = current;
        edited.DeleteStrandsByIndices({strand});
        total.Compose(Diff(current, edited, true), &mesh);
        current = Applied(ReloadedFromValues(total), input, &mesh);
        ExpectSameGuides(current, edited);
    }
    // The deleted guide at x = -2 and the kept one at x = 0 are equally far from x = -1, so the
    // border runs there.
    const auto isKept = [](const auto& points) { return points[0].x() > -1; };
    StrandPoints expected;
    std::ranges::copy_if(GetAllStrands(many), std::back_inserter(expected), isKept);
    EXPECT_EQ(GetAllStrands(Applied(total, many, &mesh)), expected);
}

// Four recorded changes meet on a single guide at the centre. Each must be added, and the sum must
// survive saving.
TEST_F(MultiResolutionDelta, ChangesThatLandOnOneGuideAreAllKeptAndSaved) {
    const TestHair one = GrowAt({{0, 0, 0}});
    GuidesDelta delta = Diff(few, Leaning(few), true);
    delta.ChangeToSingleResolution(one, nullptr);
    // Without a mesh the changes cannot be placed on the guide, so the delta stays as it was.
    EXPECT_TRUE(delta.IsMultiResolution());
    delta.ChangeToSingleResolution(one, &mesh);
    // The corner leans are 1, 11, 11 and 1, which add up to 24.
    EXPECT_THAT(GetAllVertices(Applied(ReloadedFromValues(delta), one, &mesh)).back(),
                IsNear(Vector3f(24, 0, 1), 1e-4));
}

}  // namespace
}  // namespace Quorvel::Plumara
