/*
 * Checks how an edit of guide hair becomes a recorded delta, and how vertex weights, the groups
 * channel and the operator's parameters behave around it. An edit has a fixed order: tracking
 * begins with the components to watch, the editable guides are changed, and the commit records the
 * change and puts the editable guides back. From then on the edit lives in the recorded commit and
 * in the output guides. Weights can be used once tracking has begun and outlive a commit, while
 * the group functions work on a plain hair object without an editor.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara {
namespace {

using testing::Each;
using testing::ElementsAre;
using Testing::GetAllStrands;
using testing::IsEmpty;
using Testing::TestGuidesEditor;
using Testing::TestHair;

/// Moves the tips of strands 0 and 2.
void MoveTips(IHair& guides) {
    for (const int strand : {0, 2}) {
        std::vector<Vector3f> points = guides.GetStrandPoints(strand, IHair::Object);
        points.back() += Vector3f(0.5f, 0, 0);
        guides.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
    }
}

TEST(GuidesEditor, CommitRecordsTheEditRevertsAndHandsTheDeltaOver) {
    TestGuidesEditor editor(TestHair::Uniform(3, 4).WithIdsFrom(10));
    const Testing::StrandPoints before = GetAllStrands(editor.GetGuides());

    editor.BeginTrackingChanges({.shape = true});
    EXPECT_TRUE(editor.IsOwnerEditing());
    MoveTips(editor.GetEditableGuides());
    // Taken before the commit, because the commit returns the editable guides to their earlier
    // state.
    const Testing::StrandPoints edited = GetAllStrands(editor.GetEditableGuides());
    editor.CommitChanges();

    EXPECT_EQ(editor.GetTrackedComponents(), ChangedHairComponents::None);
    EXPECT_FALSE(editor.IsOwnerEditing());
    EXPECT_EQ(GetAllStrands(editor.GetEditableGuides()), before) << "reverted";
    ASSERT_EQ(editor.GetCommits().size(), 1u);
    // Built exactly like the editor's hair, ids included, so that the commit is replayed on the
    // state the edit started from.
    TestHair replayed = TestHair::Uniform(3, 4).WithIdsFrom(10);
    editor.GetCommits()[0].Apply(replayed, nullptr);
    EXPECT_EQ(GetAllStrands(replayed), edited);
    EXPECT_EQ(GetAllStrands(editor.GetOutputGuides()), edited);
}

TEST(GuidesEditor, RecordsNothingWhenNothingIsTracked) {
    TestGuidesEditor editor(TestHair::Uniform(2, 3));
    editor.CommitChanges();
    editor.BeginTrackingChanges(ChangedHairComponents::None);
    MoveTips(editor.GetEditableGuides());
    editor.CommitChanges();
    EXPECT_THAT(editor.GetCommits(), IsEmpty());
    EXPECT_TRUE(editor.IsTracking()) << "neither commits nor reverts";
}

TEST(GuidesEditor, VertexWeightsStayWithinTheirStrandAndThePreparedWeights) {
    TestGuidesEditor editor(TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {{1, 0, 0}, {1, 0, 1}}}));
    // The 7s are there to be overwritten: a read that reported success without filling the array
    // would fail the zero check below.
    float weights[3] = {7, 7, 7};
    EXPECT_FALSE(editor.GetVertexWeights(0, 0, 3, weights)) << "not prepared";

    editor.BeginTrackingChanges(ChangedHairComponents::All);
    ASSERT_TRUE(editor.GetVertexWeights(0, 0, 3, weights));
    EXPECT_THAT(weights, Each(0.0f));
    const float values[] = {0.25f, 0.5f};
    ASSERT_TRUE(editor.SetVertexWeights(1, 0, 2, values));
    ASSERT_TRUE(editor.GetVertexWeights(1, 1, 1, weights));
    EXPECT_EQ(weights[0], 0.5f);
    EXPECT_TRUE(editor.GetVertexWeights(1, 1, 0, weights)) << "an empty range";

    // Strand 0 has three vertices and strand 1 has two. {0, 2, 2} would end at 4, past 3, and {1,
    // 1, 2} at 3, past 2; the others have a negative start or count, or a strand index outside 0
    // to 1.
    struct Range {
        int strand, first, count;
    } const refused[] = {{0, 2, 2}, {1, 1, 2}, {0, -1, 1}, {0, 0, -1}, {2, 0, 1}, {-1, 0, 1}};
    for (const Range& r : refused) {
        EXPECT_FALSE(editor.SetVertexWeights(r.strand, r.first, r.count, values))
            << r.strand << " " << r.first << " " << r.count;
        EXPECT_FALSE(editor.GetVertexWeights(r.strand, r.first, r.count, weights));
    }
    ASSERT_TRUE(editor.GetVertexWeights(0, 0, 3, weights));
    EXPECT_THAT(weights, Each(0.0f)) << "refused writes change nothing";

    // Weights keep their places between edits, and new vertices start at 0.
    editor.CommitChanges();
    editor.BeginTrackingChanges({.shape = true});
    ASSERT_TRUE(editor.GetVertexWeights(1, 0, 2, weights));
    EXPECT_THAT((std::vector<float>{weights[0], weights[1]}), ElementsAre(0.25f, 0.5f));
}

TEST(GuidesEditor, GroupsChannelIsFoundByItsWholeName) {
    TestHair hair = TestHair::Uniform(2, 2);
    EXPECT_EQ(GuidesEditor::GetGroupsChannelIndex(hair), -1);
    // One name is a letter shorter than Groups and the other a character longer, so a comparison
    // of prefixes in either direction would find one of them by mistake.
    hair.AddChannel(IHair::PerStrand, L"Group", std::vector<float>(2));
    hair.AddChannel(IHair::PerStrand, L"Groups2", std::vector<float>(2));
    EXPECT_EQ(GuidesEditor::GetGroupsChannelIndex(hair), -1);

    EXPECT_EQ(GuidesEditor::EnableGuideGroups(hair), 2);
    EXPECT_EQ(hair.GetStrandChannelNames(IHair::PerStrand)[2].View(), L"Groups");
    EXPECT_EQ(GuidesEditor::GetGroupsChannelIndex(hair), 2);
    // Enabling twice adds no second channel, and the answer is then -1, not the index of the
    // channel that is already there.
    EXPECT_EQ(GuidesEditor::EnableGuideGroups(hair), -1);
    EXPECT_EQ(hair.GetStrandChannelCount(IHair::PerStrand), 3);
}

TEST(GuidesEditor, OperatorDefinitionNamesTheStoredParameters) {
    const Core::OperatorDefinition& definition = GuidesEditor::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "EditGuides");
    EXPECT_EQ(definition.type, 2);
    ASSERT_EQ(definition.GetParameters().size(), 3u);
    EXPECT_STREQ(definition.GetParameter(1).name, "applyAmount");
    EXPECT_EQ(definition.GetParameter(1).units, Core::ParameterUnits::Fraction);
}

}  // namespace
}  // namespace Quorvel::Plumara
