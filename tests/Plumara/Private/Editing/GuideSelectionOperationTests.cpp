/*
 * Checks the editor's operations on whole guides: hiding, freezing, groups, channel fills and the
 * soft selection. Most tests set up a hair, run operations on an editor and read ids or channel
 * values from its output guides, counting commits to tell an edit that changed nothing from one
 * that was not made. The soft selection is a static function that works on a hair directly,
 * without an editor or a commit. Selections are held as strand ids, which differ from strand
 * indices wherever a test numbers its guides from 10.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Support/Editing/TestGuidesEditor.h"

namespace Quorvel::Plumara {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Pair;
using Testing::TestGuidesEditor;
using Testing::TestHair;
using Testing::ToVector;
using testing::UnorderedElementsAre;

// Gives ids, not indices: in guides numbered from 10, the strand at index 2 is 12.
std::vector<StrandId> Selected(const IHair& hair) {
    std::vector<StrandId> ids;
    hair.GetSelectedStrandIdSet(ids);
    return ids;
}

std::vector<StrandId> Hidden(const IHair& hair) {
    std::vector<StrandId> ids;
    hair.GetHiddenStrandIdSet(ids);
    return ids;
}

std::vector<StrandId> Frozen(const IHair& hair) {
    std::vector<StrandId> ids;
    hair.GetFrozenStrandIdSet(ids);
    return ids;
}

/// Guides with the ids 10, 11... and the groups given.
TestHair GroupedGuides(const std::vector<int>& groups) {
    TestHair guides = TestHair::Uniform(static_cast<int>(groups.size()), 3);
    guides.WithIdsFrom(10).WithGroups(groups);
    // Starts at 0, so that a weight of 1 written by a group selection can be told from an
    // untouched one.
    guides.AddChannel(IHair::PerStrand, L"weight", std::vector<float>(groups.size(), 0.0f));
    return guides;
}

void Select(IHair& guides, std::vector<StrandId> ids) {
    // The ids need not belong to the hair; a test below passes one that does not.
    guides.SetSelectedStrandIds(ids.data(), static_cast<int>(ids.size()));
}

TEST(GuideVisibility, HidesAndFreezesTheSelectionInAscendingOrder) {
    TestGuidesEditor editor(GroupedGuides({0, 0, 0, 0}));
    editor.HideSelectedGuides();
    EXPECT_THAT(Hidden(editor.GetOutputGuides()), IsEmpty());
    EXPECT_EQ(editor.GetCommits().size(), 1u) << "commits even with nothing selected";

    // The selection and the hidden ids are set on the editable guides by hand here, so tracking is
    // opened by hand too. The hide that follows brings both to the output.
    editor.BeginTrackingChanges({.selection = true});
    // Given in descending order, so that the ascending result cannot just be the order of the
    // selection.
    Select(editor.GetEditableGuides(), {13, 11});
    // Already hidden and not selected: hiding must add to the hidden ids, giving 11, 12 and 13,
    // rather than replace them.
    const StrandId hidden = 12;
    editor.GetEditableGuides().SetHiddenStrandIds(&hidden, 1);
    editor.HideSelectedGuides();
    EXPECT_THAT(Hidden(editor.GetOutputGuides()), ElementsAre(11, 12, 13));
    EXPECT_THAT(Selected(editor.GetOutputGuides()), UnorderedElementsAre(11, 13)) << "the selection stays";

    editor.FreezeSelectedGuides();
    // Freezing the same guides again must not list their ids twice.
    editor.FreezeSelectedGuides();
    EXPECT_THAT(Frozen(editor.GetOutputGuides()), ElementsAre(11, 13));

    editor.UnhideAllGuides();
    editor.UnfreezeAllGuides();
    EXPECT_THAT(Hidden(editor.GetOutputGuides()), IsEmpty());
    EXPECT_THAT(Frozen(editor.GetOutputGuides()), IsEmpty());
    // The tracking opened above was closed by the operations, so no edit is left open.
    EXPECT_EQ(editor.GetTrackedComponents(), ChangedHairComponents::None);
}

TEST(GuideGroups, AnswerWhichGroupsAreUsed) {
    TestGuidesEditor grouped(GroupedGuides({0, 1, 2, 4, 1}));
    // 0, 1 and 2 are in use, so the first gap is 3, although the higher group 4 is used.
    EXPECT_EQ(grouped.GetFirstUnusedGroupIndex(), 3);
    EXPECT_TRUE(grouped.HasGuidesWithGroupIndex(4));
    EXPECT_FALSE(grouped.HasGuidesWithGroupIndex(3));

    TestGuidesEditor plain(TestHair::Uniform(3, 2));
    // Guides without groups count as group 0 here and in the selection below, yet asking whether
    // group 0 has guides answers false.
    EXPECT_EQ(plain.GetFirstUnusedGroupIndex(), 1);
    EXPECT_FALSE(plain.HasGuidesWithGroupIndex(0));
    plain.SelectGuidesWithGroupIndex(0);
    EXPECT_THAT(Selected(plain.GetOutputGuides()), ElementsAre(0, 1, 2)) << "without groups every guide is in 0";
}

TEST(GuideGroups, SelectingAGroupSelectsItAloneWithFullWeight) {
    TestGuidesEditor editor(GroupedGuides({1, 2, 1, 3}));
    editor.SelectGuidesWithGroupIndex(1);
    // Groups 1, 2, 1, 3 put the strands at index 0 and 2 in group 1, and their ids are 10 and 12.
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(10, 12));
    EXPECT_EQ(editor.GetOutputGuides().GetStrandChannelData(0, 2), 1.0f);
    // The strand at index 1 is in group 2 and keeps its weight of 0.
    EXPECT_EQ(editor.GetOutputGuides().GetStrandChannelData(0, 1), 0.0f);

    editor.SelectGuidesWithGroupIndex(7);
    EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAre(10, 12)) << "no guide in that group";
    // The selection of the unused group is committed too, although it leaves the selected guides
    // as they were.
    EXPECT_EQ(editor.GetCommits().size(), 2u);
}

TEST(GuideGroups, StepThroughTheGroupsInUseAndWrapAround) {
    // The guides 10, 11 and 12 are in groups 1, 3 and 5. Going forward starts from the highest
    // selected group and going back from the lowest, wrapping at either end.
    struct Case {
        std::vector<StrandId> selected;
        bool next;
        std::vector<StrandId> expected;
    } const cases[] = {
        {{11, 12}, true, {10}},                     // Groups 3 and 5 selected: after 5 comes 1.
        {{10, 12}, false, {12}},                    // Groups 1 and 5: before 1 comes 5.
        {{10}, true, {11}},      {{}, true, {11}},  // Nothing selected: the second group.
        {{}, false, {12}},                          // Nothing selected: the last.
    };
    for (const Case& c : cases) {
        TestHair guides = GroupedGuides({1, 3, 5});
        Select(guides, c.selected);
        TestGuidesEditor editor(guides);
        editor.SelectGuidesInGroupByOrder(c.next);
        EXPECT_THAT(Selected(editor.GetOutputGuides()), ElementsAreArray(c.expected))
            << testing::PrintToString(c.selected) << " next " << c.next;
    }
    // With no guides there is no group to step to, and nothing is committed.
    TestGuidesEditor empty(TestHair::Guides());
    empty.SelectGuidesInGroupByOrder(true);
    EXPECT_THAT(empty.GetCommits(), IsEmpty());
}

TEST(GuideGroups, SelectedGuidesTakeAGroupAndStaleIdsAreSkipped) {
    TestHair guides = TestHair::Uniform(3, 2);
    guides.WithIdsFrom(10);
    // 99 belongs to no guide and stands between two valid ids, so the one after it must still be
    // handled.
    Select(guides, {12, 99, 10});
    TestGuidesEditor editor(guides);
    editor.SetSelectedGuidesGroupIndex(6);
    int groups[3];
    editor.GetOutputGuides().GetStrandGroups(0, 3, groups);
    // Guide 11 was not selected and reads as group 0, as the guides had no groups before.
    EXPECT_THAT(groups, ElementsAre(6, 0, 6));
}

TEST(GuideChannels, FillTheSelectedGuidesAndNothingForAMissingChannel) {
    TestHair guides = TestHair::Uniform(2, 3);
    guides.AddChannel(IHair::PerVertex, L"v", std::vector<float>(6, 0.0f));
    guides.AddChannel(IHair::PerStrand, L"s", std::vector<float>(2, 0.0f));
    // Uniform hair numbers its strands from 0, so this is the second guide. Its values in the
    // per-vertex channel are the last three of the six.
    Select(guides, {1});
    TestGuidesEditor editor(guides);

    editor.FillSelectedGuidesChannelData(true, 0, 0.5f);
    editor.FillSelectedGuidesChannelData(false, 0, 2);
    // No per-strand channel 3 exists: the values stay as they are, but the commit still counts as
    // the third.
    editor.FillSelectedGuidesChannelData(false, 3, 9);
    const IHair& output = editor.GetOutputGuides();
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerVertex, 0)), ElementsAre(0, 0, 0, 0.5f, 0.5f, 0.5f));
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(0, 2));
    EXPECT_EQ(editor.GetCommits().size(), 3u);
}

/// Strands rooted along the X axis at the given places, with a weight channel.
TestHair RootsAlongX(const std::vector<float>& xs) {
    Testing::StrandPoints strands;
    for (const float x : xs) strands.push_back({{x, 0, 0}, {x, 0, 1}});
    TestHair hair = TestHair::FromStrands(strands);
    // -1 is a value that the soft selection does not write in these tests, so it marks the strands
    // left alone.
    hair.AddChannel(IHair::PerStrand, L"soft", std::vector<float>(xs.size(), -1.0f));
    return hair;
}

TEST(SoftSelection, GrowsRingByRingWithFallingWeights) {
    // Strand 2 is selected; 1 and 3 are one apart, 0 and 4 two, and 5 too far for the reach of 1.5 squared.
    TestHair hair = RootsAlongX({-2, -1, 0, 1, 2, 3.5f});
    Select(hair, {2});
    std::map<int, int> sources;
    // Two rings give weights of 1 - 1/2 = 0.5 and 1 - 2/2 = 0. Strand 5 is 1.5 from strand 4, and
    // 1.5 squared is 2.25, beyond the reach of 1.5.
    GuidesEditor::UpdateSoftSelection(hair, 2, 1.5f, &sources);

    EXPECT_THAT(Selected(hair), ElementsAre(0, 1, 2, 3, 4));
    // The selected strand keeps its -1: weights are written just for the strands that the rings
    // add.
    EXPECT_THAT(ToVector(hair.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(0, 0.5f, -1, 0.5f, 0, -1));
    // Maps each added strand to the one it was reached from: 0 came through 1, not straight from
    // 2. The strand selected at first has no entry.
    EXPECT_THAT(sources, ElementsAre(Pair(0, 1), Pair(1, 2), Pair(3, 2), Pair(4, 3)));
}

TEST(SoftSelection, OneRingTakesUpToThreeNearestWithinReachAtWeightZero) {
    // The distances from strand 0 are 0.5, 0.6, 0.7 and 0.8, all within reach. The fourth is left
    // out because three are nearer.
    TestHair hair = RootsAlongX({0, 0.5f, -0.6f, 0.7f, -0.8f, 5});
    Select(hair, {0});
    GuidesEditor::UpdateSoftSelection(hair, 1, 1, nullptr);
    EXPECT_THAT(Selected(hair), ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(ToVector(hair.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(-1, 0, 0, 0, -1, -1));
}

TEST(SoftSelection, WithoutSeedsOrRingsChangesNothing) {
    // Zero rings are tried with a strand selected, and three rings with none, so each case lacks
    // one thing only.
    for (const int rings : {0, 3}) {
        TestHair hair = RootsAlongX({0, 1, 2});
        if (rings == 0) Select(hair, {1});
        // The strands are at most 2 apart, well within this reach, so it is not distance that
        // stops the growth.
        GuidesEditor::UpdateSoftSelection(hair, rings, 10, nullptr);
        EXPECT_EQ(Selected(hair).size(), rings == 0 ? 1u : 0u);
        EXPECT_THAT(ToVector(hair.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(-1, -1, -1));
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
