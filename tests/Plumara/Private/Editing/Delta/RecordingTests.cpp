/*
 * Checks how a GuidesDelta records edits in memory, before any of them is saved. Each test makes
 * edits on a delta that was set up for eight guides, then reads the records back or applies them
 * to the guides. The main concerns are how repeated edits of one strand merge, how ids and channel
 * indices are assigned, and what is refused. Expected numbers are small enough to work out by
 * hand, apart from the fixed ids.
 */
#include "DeltaTestKit.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using namespace testing;

class DeltaRecording : public Test {
protected:
    // The order of these members matters: the guides are built on the mesh, and the delta is set
    // up from the guides, with their count and their three channels of each type.
    const TestMesh mesh = TestMesh::Sphere(5);
    TestHair guides = MakeGuides(mesh);
    GuidesDelta delta{guides};
};

// Saved deltas refer to created guides by these numbers, so a change in how they are derived would
// cut old edits off from their guides.
TEST_F(DeltaRecording, CreatedIdsNeverChange) {
    const Delta::CreatedRoot root{{3, {0.25f, 0.5f, 0.25f}}};
    Delta::CreatedRoot::IdCounts counts;
    EXPECT_EQ(root.GetStrandId__deprecated2(counts), 4225907976u);
    EXPECT_EQ(root.GetStrandId__deprecated(), 2957307328u);

    constexpr StrandId Id = 3404558323;
    EXPECT_EQ(delta.CreateRoot(3, {0.25f, 0.5f, 0.25f}, 0, 0), Id);
    // Neither the small step in the first weight nor the different third weight makes this a new
    // spot, so it counts as a repeat and gets the next id. The counts have to survive a reload,
    // which is why the third guide gets Id + 2, and clearing the delta starts them again.
    EXPECT_EQ(delta.CreateRoot(3, {0.250001f, 0.5f, 0.9f}, 0, 0), Id + 1);
    EXPECT_EQ(ReloadedFromChunks(delta).CreateRoot(3, {0.25f, 0.5f, 0}, 0, 0), Id + 2);
    delta.ClearAllOps();
    EXPECT_EQ(delta.CreateRoot(3, {0.25f, 0.5f, 0.25f}, 0, 0), Id);
}

TEST_F(DeltaRecording, ResamplingSkipsTheFirstValueAndStopsShortOfTheLast) {
    std::vector<float> values(4);
    // The change is stretched over the four values in steps of a quarter, and its first value
    // counts as 0 whatever it holds. Between 0 and 4 this gives 0, 1, 2 and 3, so the 4 itself is
    // not reached.
    Delta::VertexDataChange::AddValuesDelta(values, {7, 4});
    EXPECT_THAT(values, ElementsAre(0, 1, 2, 3));
    // A single value adds nothing. With equal sizes there is no resampling, so the first value
    // counts as well and each entry grows by 1.
    Delta::VertexDataChange::AddValuesDelta(values, {7});
    Delta::VertexDataChange::AddValuesDelta(values, {1, 1, 1, 1});
    EXPECT_THAT(values, ElementsAre(1, 2, 3, 4));

    // Three offsets on four points are read at 0, 0.5, 1 and 1.5. With the first taken as zero, x
    // becomes 0, 2, 4 and 8. A third argument as small as 0.9e-5 makes Apply return false.
    const Delta::GuideShapeChangeData change{0, {{9, 0, 0}, {4, 0, 0}, {12, 0, 0}}};
    std::vector<Vector3f> points(4);
    EXPECT_FALSE(change.Apply(points, {}, 0.9e-5f));
    EXPECT_TRUE(change.Apply(points));
    EXPECT_THAT(points, ElementsAre(Vector3f(), Vector3f(2, 0, 0), Vector3f(4, 0, 0), Vector3f(8, 0, 0)));
}

// The second root edit names no face, so face 4 from the first is gone and -1 stands for none,
// while the angles add up to 0.75. The second move keeps its two points and nothing of the earlier
// three.
TEST_F(DeltaRecording, LaterEditsOfAStrandReplaceItsPlaceAndShapeButAddItsAngle) {
    delta.ModifyRoot(1, 4, Vector3f(1, 0, 0), 0.25f);
    delta.ModifyRoot(1, {}, Vector3f(0, 1, 0), 0.5f);
    EXPECT_THAT(delta.GetRootModifications(),
                ElementsAre(Delta::RootModification{1, true, {0, 1, 0}, false, -1, 0.75f}));

    delta.Move(1, std::vector<Vector3f>(3));
    delta.Move(1, std::vector<Vector3f>(2));
    EXPECT_THAT(delta.GetGuideShapeChanges(), ElementsAre(Delta::ShapeChange{{-1, {0, 1, 0}}, {1, {{}, {}}}}));
}

TEST_F(DeltaRecording, DeletingChannelsRenumbersValuesAndNames) {
    delta.CreateStrandChannel(L"d", IHair::PerStrand);
    delta.ChangePerStandData(100, 1, -1);
    delta.ChangePerStandData(100, 2, -2);
    delta.SetChannelName(2, L"a name that is too long", true);
    const LogCapture log;
    // Flags run over the three channels of the guides and then over the created ones. Flag 3 is
    // therefore "d", and flag 4 is created channel 1, which does not exist and gives the warning.
    delta.DeleteStrandChannels({false, true, false, true, true}, true);
    EXPECT_THAT(log.Warnings(), ElementsAre("Deleted channel index 1 is too big, only have 1 channels"));
    delta.DeleteStrandChannels({true, true}, true);
    EXPECT_FALSE(delta.DoesCreatePerRootChannel(L"d"));

    delta.Apply(guides, &mesh);
    // Only the former channel 2 is left. It is now channel 0 and has kept its value of -2 and its
    // new name, cut to 15 characters.
    EXPECT_EQ(GetChannelNames(guides, IHair::PerStrand), L"a name that is ");
    EXPECT_EQ(guides.ReadStrandChannel(IHair::PerStrand, 0)[0], -2);
}

TEST_F(DeltaRecording, RefusesWhatDoesNotFit) {
    const AssertionCounter assertions;
    // A name of 16 characters is one too many, and the guides have only the channels 0 to 2. Both
    // calls assert and record nothing.
    delta.CreateStrandChannel(L"sixteen letters!", IHair::PerVertex);
    delta.SetChannelName(3, L"x", false);
    EXPECT_EQ(assertions.Count(), 2);
    EXPECT_EQ(delta.GetChanges(), GuidesDelta::NoChanges);

    // Nine ids for eight guides would leave -1, so the count asserts and comes out as 0. The ids
    // are counted although no guide has them.
    delta.DeleteStrands(guides, Span<const StrandId>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(delta.GetOutputGuideCount(), 0);
    EXPECT_EQ(assertions.LastExpression(), "result >= 0");

    delta.ChangeToMultiResolution(guides);
    delta.DeleteStrands(guides, std::vector<StrandId>{100});
    EXPECT_THROW(delta.DeleteStrands(guides, std::vector<StrandId>{101}), std::logic_error);
}

// All kinds are recorded into the same delta, so each step may add only its own flag. The
// arguments are kept minimal for this: the created guide has no vertices, for example, as these
// are a kind of their own.
TEST_F(DeltaRecording, ReportsAndCopiesEachKindOfChange) {
    using D = GuidesDelta;
    const std::pair<D::Changes, std::function<void(D&)>> kinds[] = {
        {D::CreatedGuides, [](D& d) { d.CreateRoot(0, {}, 0, 0); }},
        {D::CreatedVertices, [](D& d) { d.CreateVertices({Vector3f()}); }},
        {D::DeletedStrands, [&](D& d) { d.DeleteStrands(guides, std::vector<bool>{true}); }},
        {D::ShapeChanges, [](D& d) { d.Move(1, {}); }},
        {D::DeletedVertexChannels,
         [&](D& d) {
             d.DeleteVDataSet(guides, {false, false, true});
         }},
        {D::DeletedRootChannels,
         [](D& d) {
             d.DeleteStrandChannels({false, false, true}, true);
         }},
        {D::VertexData, [](D& d) { d.ChangePerVertexData(1, 0, {1}); }},
        {D::StrandData, [](D& d) { d.ChangePerStandData(1, 0, 1); }},
        {D::CreatedVertexChannels, [](D& d) { d.CreateStrandChannel(L"x", IHair::PerVertex); }},
        {D::CreatedRootChannels, [](D& d) { d.CreateStrandChannel(L"x", IHair::PerStrand); }},
        {D::RenamedRootChannels, [](D& d) { d.SetChannelName(0, nullptr, true); }},
        {D::RenamedVertexChannels, [](D& d) { d.SetChannelName(0, L"x", false); }},
        {D::RootModifications, [](D& d) { d.ModifyRoot(1, 0, {}, 0); }},
        {D::StrandRotations, [](D& d) { d.SetPerStrandRotationAngleDelta(1, 1); }},
    };
    EXPECT_EQ(delta.PartsChanged(), 0x1u);
    for (const auto& [kind, record] : kinds) {
        const D::Changes earlier = delta.GetChanges();
        record(delta);
        EXPECT_EQ(delta.GetChanges() - earlier, kind);
    }
    EXPECT_EQ(delta.PartsChanged(), 0xFu);
    EXPECT_GT(delta.GetMemoryUsage(), GuidesDelta(guides).GetMemoryUsage());

    delta.SetStrandSelection({7});
    for (const auto& [kind, record] : kinds) {
        D copy;
        // The selection is copied with whichever kind is asked for, but is not reported as a
        // change.
        copy.CopyChanges(delta, kind);
        EXPECT_EQ(copy.GetChanges(), kind);
        EXPECT_THAT(copy.GetStrandSelection(), ElementsAre(7));
    }
    D assigned;
    assigned = delta;
    EXPECT_EQ(ToValues(assigned), ToValues(delta));
}

// The first change has no points and is skipped. The second has points but no root, so it appears
// in `indices` without a position; the third has both. The two lists can therefore differ in
// length and must not be read in step.
TEST_F(DeltaRecording, ListsWhereItsShapeChangesLie) {
    delta.Move(1, {}, guides.ReadSurfaceDependencies()[0]);
    delta.Move(2, {{}, {}});
    delta.Move(3, {{}, {}}, guides.ReadSurfaceDependencies()[4]);
    std::vector<int> indices;
    EXPECT_THAT(delta.GetNonEmptyGuideChangeObjectSpaceRootPositions(&mesh, indices),
                ElementsAre(IsNear(GetAllStrands(guides)[4][0])));
    EXPECT_THAT(indices, ElementsAre(1, 2));
}

TEST_F(DeltaRecording, WritesSelectionsIntoTheFirstChannels) {
    TestHair hair = TestHair::Uniform(2, 4);
    hair.AddChannel(IHair::PerStrand, L"s", {0, 0});
    hair.AddChannel(IHair::PerVertex, L"v", std::vector<float>(8));
    GuidesDelta selection(hair);
    selection.UpdateRootSelectionChannel({0});
    // Replaces the selection before it, so strand 0 goes back to 0.
    selection.UpdateRootSelectionChannel({1});
    // The four points of strand 0 count as lying at 0, 0.25, 0.5 and 0.75. The value falls evenly
    // from 1 at 0.5 to 0 at a distance of 0.5, which gives 0, 0.5, 1 and 0.5. The second strand
    // lies outside the range and stays at 0.
    selection.UpdateVertexSelectionChannel(0.5f, 0.5f, {{0, 4}});
    selection.Apply(hair, nullptr);
    EXPECT_THAT(hair.ReadStrandChannel(IHair::PerStrand, 0), ElementsAre(0, 1));
    EXPECT_THAT(ToVector(hair.ReadStrandChannel(IHair::PerVertex, 0)),
                Pointwise(FloatNear(1e-6f), {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(DeltaRecording, ConvertsBetweenFlagsAndIds) {
    guides.SetHiddenStrandIdSet(std::vector<StrandId>{101});
    GuidesDelta::StrandIdSet ids;
    // The flags pick 100, 101 and 103, but 101 is hidden and stays out of the set.
    EXPECT_TRUE(GuidesDelta::GetSelectionAsSet({true, true, false, true}, guides, ids, false, true));
    EXPECT_FALSE(GuidesDelta::GetSelectionAsSet({true, true, false, true}, guides, ids, true, false));
    EXPECT_THAT(ids, UnorderedElementsAre(100, 103));

    // Each id is mapped once: 100 becomes 103 and the old 103 becomes 5. Mapping in a chain would
    // turn both into 5 and leave no flag set. No guide has the id 5, so only the flag of 103
    // remains.
    Delta::ApplyRemapping(ids, {{100, 103}, {103, 5}});
    std::vector<bool> flags;
    GuidesDelta::GetSelectionAsElementSelection(ids, guides, flags);
    EXPECT_THAT(flags, ElementsAre(0, 0, 0, 1, 0, 0, 0, 0));
}

}  // namespace
}  // namespace Quorvel::Plumara
