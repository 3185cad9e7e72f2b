/*
 * Exercises the modifier that keeps hand edits of guides as a delta and replays them on the guides
 * that come in from below. An edit opens with BeginTrackingChanges(), alters the editor's working
 * copy, and closes with CommitChanges() or RevertChanges(). A commit waits in the input delta
 * until an evaluation folds it into the output delta, so a test that wants to see a stroke in the
 * output evaluates first. One fixture grows its guides from a mesh and follows edits through
 * saving, undo and damage; the other puts the modifier on ready-made strands and looks at its
 * settings, display and brush parameters.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Nodes/NodeStorage.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/Scripts/IBrushScriptContext.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/PluginTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Quorvel::Plumara::ChangedHairComponents;
using testing::ElementsAre;
using Testing::Evaluate;
using testing::IsEmpty;
using Modifier = EditGuidesModifier;

// Strokes in these tests track the shape alone; the other components of the hair stay out of the
// recorded change.
constexpr ChangedHairComponents ShapeChange{.shape = true};

// The generator is groom_[0] and the modifier under test is groom_[1], which is also
// operators.back(). The helpers go through operators.back(), so a test that replaces the nodes has
// to refresh that entry before it calls them again.
class EditGuidesModifierTest : public PluginTest {
protected:
    // The evaluation at the end gives both operators their output hair, so a test can read
    // GetInput() and GetOutput() from its first line.
    void SetUp() override {
        PluginTest::SetUp();
        groom_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 10);
        Evaluate();
    }

    // Looks the modifier up on each call instead of keeping it, so that it follows
    // groom_.operators after a reopen or an undo. A node of another type makes the reference cast
    // throw, which fails the test at once.
    EditGuidesModifier& Edit() const {
        return dynamic_cast<EditGuidesModifier&>(*PlModifier::FromObject(groom_.operators.back()));
    }
    std::shared_ptr<Hair> GetInput() const { return GetPlugHair(groom_[0], PlugId::OutputGuides); }
    std::shared_ptr<Hair> GetOutput() const { return GetPlugHair(groom_.operators.back(), PlugId::OutputStrands); }
    // Returns a copy, because the data found may live in `holder`, which ends with this call. When
    // nothing is stored the result is a default GuidesDelta, so a caller cannot tell a missing
    // delta from a fresh one.
    GuidesDelta GetStoredDelta(int id) const {
        GeData holder;
        const GuidesDeltaData* data = Modifier::GetDelta(groom_.operators.back(), id, holder);
        return data ? data->GetDelta() : GuidesDelta();
    }

    /// Lifts the tip of a guide in the working copy, as a brush would.
    static void LiftTip(C4DGuidesEditor& editor, int strand, float height) {
        // Needs an edit in progress: callers begin tracking first and decide themselves whether to
        // commit, cache or revert. The points are read and written back whole from index 0, so the
        // strand keeps its point count and only its last point moves.
        IHair& guides = editor.GetEditableGuides();
        std::vector<Vector3f> points = guides.GetStrandPoints(strand, IHair::Object);
        points.back().y() += height;
        guides.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
    }
    /// A whole stroke that lifts one tip, committed as the brush engine does.
    void Stroke(int strand, float height) {
        // Leaves the commit pending on purpose. The caller evaluates when it wants the stroke in
        // the output, which lets a test look at the input delta or commit a second stroke before
        // that.
        C4DGuidesEditor& editor = Edit().GetGuidesEditor();
        editor.BeginTrackingChanges(ShapeChange);
        LiftTip(editor, strand, height);
        editor.CommitChanges();
    }
    // Reads the output in object space, the same space in which LiftTip() adds its height, so the
    // two can be added and compared directly.
    float TipHeight(int strand) const { return GetOutput()->GetStrandPoints(strand, IHair::Object).back().y(); }
    float InputTipHeight(int strand) const { return GetInput()->GetStrandPoints(strand, IHair::Object).back().y(); }

    // Holds plain pointers into the document. After a scene is opened or a step undone they are
    // looked up again before use.
    Groom groom_;
};

// With no edit recorded the strands have to match the input exactly, not just within a tolerance.
// The output delta nevertheless already knows the guide count, since later edits are recorded
// against it.
TEST_F(EditGuidesModifierTest, AFreshOperatorStartsItsDeltaFromItsInputAndPassesItOn) {
    const auto input = GetInput(), output = GetOutput();
    ASSERT_TRUE(input && output);
    ASSERT_GT(input->GetStrandCount(), 0);
    EXPECT_EQ(GetAllStrands(*output), GetAllStrands(*input));
    EXPECT_EQ(GetStoredDelta(Modifier::OutputDelta).GetInputGuideCount(), input->GetStrandCount());
    EXPECT_EQ(GetStoredDelta(Modifier::OutputDelta).GetChanges(), 0u);
    EXPECT_EQ(Edit().GetOutputStrandIds().size(), static_cast<std::size_t>(input->GetStrandCount()));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Follows one lift of 5 through its whole life: pending in the input delta, folded into the output
// delta, written to a file, read back, and replayed on guides of another length.
TEST_F(EditGuidesModifierTest, ACommittedEditIsComposedReplayedAndSurvivesSavingAndAnUpstreamChange) {
    const float before = TipHeight(1);
    Stroke(1, 5);
    // Before the evaluation the stroke sits in the input delta alone. Afterwards the input delta
    // has to be empty again, or the next evaluation would add the same 5 a second time.
    EXPECT_NE(GetStoredDelta(Modifier::InputDelta).GetChanges(), 0u);
    Evaluate();
    EXPECT_NEAR(TipHeight(1), before + 5, 1e-3);
    // The neighbour is held against the input, which shows that the edit touched strand 1 and
    // nothing else.
    EXPECT_NEAR(TipHeight(0), InputTipHeight(0), 1e-4);
    EXPECT_EQ(GetStoredDelta(Modifier::InputDelta).GetChanges(), 0u);
    EXPECT_NE(GetStoredDelta(Modifier::OutputDelta).GetChanges(), 0u);

    const Filename file = folder_.Path() + "/edited.c4d";
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    // Opening the file builds new nodes, so the hair and both operators are fetched from the
    // opened document. The first child is the generator and the last the modifier, the order that
    // SetUp() gave them.
    groom_.hair = FindFirstObjectByType(Host::OpenDocument(file), PluginId::HairObject);
    ASSERT_TRUE(groom_.hair);
    groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDownLast()};
    Evaluate();
    EXPECT_NEAR(TipHeight(1), before + 5, 1e-3);

    // Longer guides below: the edit is still an offset on the same guide.
    Testing::Edit(groom_[0], GuidesFromMeshModifier::Length, 20.0);
    // The expected height is the new input's tip plus 5, not the old height plus 5. Had the edit
    // been stored as absolute positions, the tip would have stayed where it was before the guides
    // grew.
    EXPECT_NEAR(TipHeight(1), InputTipHeight(1) + 5, 1e-2);
    EXPECT_NEAR(TipHeight(0), InputTipHeight(0), 1e-4);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(EditGuidesModifierTest, ASceneWithADamagedEditOpensWithWhatCouldBeReadAndSaysSo) {
    const float before = TipHeight(1);
    Stroke(1, 5);
    Evaluate();
    groom_.operators.back()->SetName("Edited");
    // The scene is written once, and each pass below damages its own copy of the bytes, so the
    // second kind of damage does not build on the first.
    HyperFile written;
    ASSERT_TRUE(Host::NodeStorage(written).Write(Doc()));

    // The stored shape changes claim more records than they hold, as if the list had been cut short; or the list's
    // own container cannot be read at all, so that nothing of the edit is left.
    for (const bool isContainerUnreadable : {false, true}) {
        SCOPED_TRACE(isContainerUnreadable ? "unreadable container" : "cut-short list");
        std::string bytes = written.GetBytes();
        // The explicit size of 8 keeps the zero bytes in the key; built from the bare literal, the
        // string would end after its first byte.
        const std::string key = std::string("s") + std::string("\x02\0\0\0\0\0\0\0", 8) + "eg";
        const std::size_t at = bytes.find(key);
        ASSERT_NE(at, std::string::npos);
        // The key's entry id, the count's type, and then the count itself.
        const std::size_t count = at + key.size() + 5 + 5 + 1;
        ASSERT_EQ(bytes[count - 1], 'i');
        const int claimed = 1000;
        if (isContainerUnreadable) {
            bytes[count - 1] = '?';
        } else {
            // Overwrites as many bytes as it inserts, so the string keeps its length and
            // everything stored after the count stays where it was.
            bytes.replace(count, sizeof claimed, reinterpret_cast<const char*>(&claimed), sizeof claimed);
        }

        // Opened anew in each pass, so that the single error expected at the end of the loop is
        // the one from this pass.
        const LogCapture log;
        HyperFile damaged(std::move(bytes));
        std::unique_ptr<BaseDocument> doc = NodeCast<BaseDocument>(Host::NodeStorage(damaged).Read());
        ASSERT_TRUE(doc);
        // The delta's type answers that it could not read the value whole, and the host keeps what it read.
        EXPECT_EQ(damaged.GetDamagedValueCount(), 1);
        const std::string kept =
            "\"Output Delta\" of \"Edited\" could not be read whole; what could be read of it is kept";
        // An unreadable container adds the delta type's own message ahead of the host's.
        // ElementsAre also fixes the order of the two and rules out further lines.
        if (isContainerUnreadable) {
            EXPECT_THAT(TakeConsole(), ElementsAre("GuidesDeltaDataType::ReadData ERROR", kept));
        } else {
            EXPECT_THAT(TakeConsole(), ElementsAre(kept));
        }
        // The document takes the place of the active one before the groom is looked up in it,
        // since the pointers in groom_ still belong to the previous scene.
        SetActiveDocument(InsertBaseDocument(std::move(doc)));
        groom_.hair = FindFirstObjectByType(GetActiveDocument(), PluginId::HairObject);
        ASSERT_TRUE(groom_.hair);
        groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDownLast()};
        Evaluate();
        // The count claims 1000 records, yet those really present are read, so the lift of 5
        // survives. With the container unreadable there is no edit left to measure.
        if (!isContainerUnreadable) {
            EXPECT_NEAR(TipHeight(1), before + 5, 1e-3);
        }
        EXPECT_THAT(log.Errors(), ElementsAre("EditGuidesModifier: The stored guide edits of [Edited] are damaged; "
                                              "only what could be read of them is used"));
    }
}

// The second stroke begins while the first is still pending. It has to be added to the input delta
// rather than replace it, so that one evaluation brings out both the 3 and the 4.
TEST_F(EditGuidesModifierTest, TwoCommitsWithoutAnEvaluationBetweenThemAreBothKept) {
    const float first = TipHeight(0), second = TipHeight(2);
    Stroke(0, 3);
    Stroke(2, 4);
    Evaluate();
    EXPECT_NEAR(TipHeight(0), first + 3, 1e-3);
    EXPECT_NEAR(TipHeight(2), second + 4, 1e-3);
}

TEST_F(EditGuidesModifierTest, EditsInProgressShowTheCachedGuidesAndEscapingLeavesNoTrace) {
    const auto original = GetAllStrands(*GetOutput());
    C4DGuidesEditor& editor = Edit().GetGuidesEditor();
    editor.BeginTrackingChanges(ShapeChange);
    EXPECT_TRUE(Edit().IsGuidesEditing());
    LiftTip(editor, 3, 7);
    // Hands the working copy to the modifier for display without recording it. The output then
    // shows the lift of 7 while the output delta still counts no changes.
    ASSERT_TRUE(editor.UpdateCachedGuides());
    Evaluate();
    EXPECT_NEAR(TipHeight(3), original[3].back().y() + 7, 1e-3);
    EXPECT_EQ(GetStoredDelta(Modifier::OutputDelta).GetChanges(), 0u);

    // Reverting ends the edit in the editor, and clearing drops the guides cached for display. The
    // evaluation after both has to give the original strands exactly.
    editor.RevertChanges();
    Edit().ClearCachedGuides();
    Evaluate();
    EXPECT_EQ(GetAllStrands(*GetOutput()), original);
    EXPECT_FALSE(Edit().IsGuidesEditing());
    EXPECT_EQ(GetStoredDelta(Modifier::OutputDelta).GetChanges(), 0u);
    EXPECT_EQ(GetStoredDelta(Modifier::InputDelta).GetChanges(), 0u);
}

TEST_F(EditGuidesModifierTest, ADirectCommitEndsTheEditSoThatALaterCommitRecordsNothingStale) {
    C4DGuidesEditor& editor = Edit().GetGuidesEditor();
    editor.BeginTrackingChanges(ShapeChange);
    LiftTip(editor, 0, 9);
    // This delta holds only a selection, of the strand with id 1. Committing it directly closes
    // the edit, and the lift of 9 made in the working copy is not part of it.
    GuidesDelta selection;
    selection.InitToGuides(editor.GetEditableGuides());
    selection.SetStrandSelection(std::vector<Quorvel::Plumara::StrandId>{1});
    editor.CommitChanges(selection);
    EXPECT_FALSE(editor.IsTracking());
    EXPECT_FALSE(Edit().IsGuidesEditing());
    EXPECT_EQ(editor.GetTrackedComponents(), ChangedHairComponents::None);

    // Read before the next evaluation, so it is the height without the lift. The plain commit that
    // follows finds no edit open; if it still picked up the old working copy, strand 0 would rise
    // by 9.
    const float before = TipHeight(0);
    editor.CommitChanges();
    Evaluate();
    EXPECT_EQ(TipHeight(0), before);
    EXPECT_EQ(GetOutput()->GetSelectedStrandCount(), 1);
}

TEST_F(EditGuidesModifierTest, TheControlPointsFollowACommittedEdit) {
    // The qualification is needed because the fixture's own Edit() hides the function of the same
    // name in Testing.
    Testing::Edit(groom_[1], Modifier::EditingMode, 2);
    const auto controlPoint = [&](int strand) {
        return Edit().GetControlPointsData().GetControlPointPositions().at(strand);
    };
    // Checked before the stroke as well, so that a mismatch afterwards points to the update and
    // not to the first placement of the control points.
    EXPECT_NEAR(controlPoint(1).y(), TipHeight(1), 1e-4);
    Stroke(1, 5);
    Evaluate();
    EXPECT_NEAR(controlPoint(1).y(), TipHeight(1), 1e-4);
    EXPECT_NEAR(controlPoint(0).y(), TipHeight(0), 1e-4);
}

TEST_F(EditGuidesModifierTest, AdoptingTakesTheShapeOfTheTopmostEnabledOperatorAbove) {
    // Above the modifier: gravity, a disabled curl and an object that is not an operator.
    BaseObject* gravity = AddObject(PluginId::GravityModifier, groom_.hair);
    BaseObject* disabled = AddObject(PluginId::CurlModifier, groom_.hair);
    // The disabled curl lies above gravity. If adopting simply took the topmost object, the result
    // would come from the curl or the null instead of from gravity.
    disabled->SetDeformMode(false);
    AddObject(Onull, groom_.hair);
    Evaluate();
    const StrandPoints bent = GetAllStrands(*GetPlugHair(gravity, PlugId::OutputStrands));
    // Makes sure that gravity really bends the guides; otherwise the comparison after adopting
    // would hold even if nothing had been adopted.
    ASSERT_NE(bent, GetAllStrands(*GetOutput()));

    ASSERT_TRUE(Edit().AdoptFromStackTop());
    Evaluate();
    const StrandPoints adopted = GetAllStrands(*GetOutput());
    ASSERT_EQ(adopted.size(), bent.size());
    for (std::size_t i = 0; i < bent.size(); ++i)
        EXPECT_NEAR((adopted[i].back() - bent[i].back()).length(), 0, 1e-3) << i;

    // Alone at the top, it has nothing to adopt.
    while (groom_.hair->GetDownLast() != groom_[1]) groom_.hair->GetDownLast()->Delete();
    EXPECT_FALSE(Edit().AdoptFromStackTop());
}

// Selects two strands, deletes them with the button and expects a single undo to bring both back.
TEST_F(EditGuidesModifierTest, DeletingTheSelectionIsOneUndoStep) {
    const int count = GetOutput()->GetStrandCount();
    Press(groom_[1], Modifier::SelectAllButton);
    EXPECT_EQ(Edit().GetSelectionStatus().GetSelectedStrandIds().size(), static_cast<std::size_t>(count));
    // The list may be shorter than the strand count: strands beyond its end count as not selected.
    // Here strands 1 and 2 are chosen, hence count - 2 after the deletion.
    Edit().SetStrandSelection({false, true, true});
    Evaluate();
    Press(groom_[1], Modifier::DeleteButton);
    EXPECT_EQ(GetOutput()->GetStrandCount(), count - 2);

    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    // The modifier is taken from the hair again after the undo, because GetOutput() reads through
    // the pointer in operators.back().
    groom_.operators.back() = groom_.hair->GetDownLast();
    EXPECT_EQ(GetOutput()->GetStrandCount(), count);
}

TEST_F(EditGuidesModifierTest, TheMultiResolutionButtonTogglesTheRecordedEditsInOneUndoStepEach) {
    Stroke(1, 5);
    Evaluate();
    const float edited = TipHeight(1);
    // The first press turns the mode on and the second turns it off. After each, the stored delta,
    // the modifier and its editor have to agree, and the strand has to keep its edited height, as
    // only the way the edit is recorded changes.
    for (const bool multiResolution : {true, false}) {
        const int undoCount = Doc().GetUndoCount();
        Press(groom_[1], Modifier::MultiResolutionButton);
        EXPECT_EQ(GetStoredDelta(Modifier::OutputDelta).IsMultiResolution(), multiResolution);
        EXPECT_EQ(Edit().IsMultiResolution(), multiResolution);
        EXPECT_EQ(Edit().GetGuidesEditor().IsMultiResolution(), multiResolution);
        EXPECT_EQ(Doc().GetUndoCount(), undoCount + 1);
        EXPECT_NEAR(TipHeight(1), edited, 1e-3);
    }
}

// A distance of zero is refused with false. With 0.5 the push runs as a complete edit of its own
// and leaves no tracking open.
TEST_F(EditGuidesModifierTest, PushingAwayNeedsADistance) {
    groom_[1]->SetParameter(Modifier::PushAwayDistance, 0.0);
    EXPECT_FALSE(Edit().PushAwayFromMesh());
    groom_[1]->SetParameter(Modifier::PushAwayDistance, 0.5);
    EXPECT_TRUE(Edit().PushAwayFromMesh());
    Evaluate();
    EXPECT_FALSE(Edit().GetGuidesEditor().IsTracking());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(EditGuidesModifierTest, SelectAllSelectsEveryStrandById) {
    Press(groom_[1], Modifier::SelectAllButton);
    std::vector<Quorvel::Plumara::StrandId> ids;
    // Compared as sets of ids, since the order in which the selected ids are returned does not
    // matter here.
    GetOutput()->GetSelectedStrandIdSet(ids);
    const auto stored = GetOutput()->ReadStrandIds();
    EXPECT_THAT(ids, testing::UnorderedElementsAreArray(stored.begin(), stored.end()));
    EXPECT_EQ(groom_[1]->GetDataInstance()->GetInt32(Modifier::SelectedStrandCount), GetOutput()->GetStrandCount());
    Press(groom_[1], Modifier::SelectNoneButton);
    EXPECT_EQ(GetOutput()->GetSelectedStrandCount(), 0);
}

/// Strands 0 to 3 in group 1, 4 to 7 in group 2, the others in group 0.
void AssignTwoGroups(EditGuidesModifier& edit, BaseObject* op) {
    op->SetParameter(Modifier::UseStrandGroups, true);
    for (const int group : {1, 2}) {
        // For group 1 the list has 8 entries with 0 to 3 set, for group 2 it has 12 with 4 to 7
        // set. The selection is evaluated before the assignment, which works on the strands
        // selected at that time.
        std::vector<bool> selection(4 * group + 4, false);
        for (int i = 4 * group - 4; i < 4 * group; ++i) selection[i] = true;
        edit.SetStrandSelection(selection);
        Evaluate();
        op->SetParameter(Modifier::CurrentGroup, group);
        // A failure here leaves only this helper, not the test that called it. The loop ends with
        // group 2 current, and the caller starts from that.
        ASSERT_TRUE(edit.StrandGroupAssign(false));
        Evaluate();
    }
}

/// The indices of the selected strands.
std::vector<int> SelectedIndices(const IHair& guides) {
    const Quorvel::Plumara::HairSelectionStatus status(guides, true, false, false);
    std::vector<int> indices;
    // Runs by index, so the result is in ascending order and can be compared element by element.
    for (int i = 0; i < guides.GetStrandCount(); ++i)
        if (status.IsSelected(i)) indices.push_back(i);
    return indices;
}

TEST_F(EditGuidesModifierTest, TheGroupButtonsStepThroughTheGroupsAndWrapAround) {
    AssignTwoGroups(Edit(), groom_[1]);
    EXPECT_EQ(groom_[1]->GetDataInstance()->GetInt32(Modifier::CurrentGroup), 2);
    // From the last group to the first, 0, which holds the unassigned strands, and back from 0 to the last.
    const std::pair<int, int> steps[] = {
        {Modifier::GroupNextButton, 0}, {Modifier::GroupPreviousButton, 2}, {Modifier::GroupPreviousButton, 1}};
    // Starting at 2, the steps give 0, then 2, then 1, so both ends of the range are crossed.
    for (const auto& [button, group] : steps) {
        Press(groom_[1], button);
        EXPECT_EQ(groom_[1]->GetDataInstance()->GetInt32(Modifier::CurrentGroup), group);
    }
    // Stepping to a group also selects its strands: the last step arrived at group 1, which holds
    // strands 0 to 3.
    EXPECT_THAT(SelectedIndices(*GetOutput()), ElementsAre(0, 1, 2, 3));
}

TEST_F(EditGuidesModifierTest, AChannelValueGoesToTheSelectedStrandsAndZeroesTheOthers) {
    Edit().CreateChannel(L"Weight");
    Evaluate();
    // Creating a channel also makes it the current one. The parameter's value is not the channel's
    // index; GetStrandChannel() turns one into the other.
    const int channel = groom_[1]->GetDataInstance()->GetInt32(Modifier::CurrentChannel);
    ASSERT_GT(channel, 2);
    const int index = GetStrandChannel(channel).index;
    EXPECT_EQ(GetOutput()->GetStrandChannelNames(IHair::PerStrand).at(index).View(), L"Weight");

    Edit().SetStrandSelection({false, true, false, true});
    Evaluate();
    groom_[1]->SetParameter(Modifier::ChannelValue, 0.5);
    Press(groom_[1], Modifier::SetChannelValueButton);
    const auto output = GetOutput();
    // Exact comparison is sound here because 0.5 and 0 have exact float values. Strands that are
    // not selected are expected to be 0, not merely unchanged.
    for (int i = 0; i < output->GetStrandCount(); ++i)
        EXPECT_EQ(output->GetStrandChannelData(index, i), i == 1 || i == 3 ? 0.5f : 0.0f) << i;
}

TEST_F(EditGuidesModifierTest, EachBrushTypeKeepsItsOwnSettingsThroughSavingAndUndo) {
    BaseObject* op = groom_[1];
    // Captures `op` by reference, so after the scene is reopened it reads the size from the newly
    // found modifier.
    const auto size = [&] {
        GeData value;
        op->GetParameter(DescID(Modifier::BrushSize), value);
        return value.GetInt32();
    };
    EXPECT_EQ(size(), 100);
    op->SetParameter(Modifier::BrushSize, 40);
    // The size reads 100 again because the cut brush has not been given one yet. The 40 stays with
    // the comb brush and comes back further down, after the cut brush's 7 has been through a file.
    Testing::Edit(op, Modifier::BrushType, static_cast<int>(Modifier::CutBrush));
    EXPECT_EQ(size(), 100);
    op->SetParameter(Modifier::BrushSize, 7);

    const Filename file = folder_.Path() + "/brushes.c4d";
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    op = FindFirstObjectByType(Host::OpenDocument(file), PluginId::EditGuidesModifier);
    ASSERT_TRUE(op);
    EXPECT_EQ(size(), 7);
    op->SetParameter(Modifier::BrushType, static_cast<int>(Modifier::CombBrush));
    EXPECT_EQ(size(), 40);
    // The brushes get the present type's own size.
    Quorvel::Plumara::Brushes::Parameters parameters;
    dynamic_cast<Modifier&>(*PlModifier::FromObject(op)).UpdateBrushParameters(parameters);
    EXPECT_EQ(parameters.GetBrushRadius(), 40);

    // The aliases of the strands mode act on the brush's own values.
    op->SetParameter(2513, true);
    EXPECT_TRUE(op->GetDataInstance()->GetBool(Modifier::Pinch));
    op->SetParameter(Modifier::Pinch, false);
    GeData alias;
    op->GetParameter(DescID(2513), alias);
    EXPECT_FALSE(alias.GetBool());
}

TEST_F(EditGuidesModifierTest, PressingTheActiveModeButtonTurnsEditingOff) {
    Press(groom_[1], Modifier::BrushModeButton);
    EXPECT_EQ(groom_[1]->GetDataInstance()->GetInt32(Modifier::EditingMode), 3);
    Press(groom_[1], Modifier::BrushModeButton);
    EXPECT_EQ(groom_[1]->GetDataInstance()->GetInt32(Modifier::EditingMode), 0);
    // Two presses leave the cut brush chosen. Unlike the editing mode, the brush type is not taken
    // back by the second press.
    Press(groom_[1], 5027);
    Press(groom_[1], 5027);
    EXPECT_EQ(groom_[1]->GetDataInstance()->GetInt32(Modifier::BrushType), Modifier::CutBrush);
}

// Works on strands supplied by the test support, and modifier_ is replaced whenever a test makes
// another groom. Edit() therefore looks the modifier up afresh each time.
class EditGuidesDescriptionTest : public ModifierTest {
protected:
    Modifier& Edit() const { return dynamic_cast<Modifier&>(*PlModifier::FromObject(modifier_)); }
};

TEST_F(EditGuidesDescriptionTest, EveryDefaultIsDescribedAndTheStoredEditsStayHidden) {
    MakeGroom(PluginId::EditGuidesModifier);
    ExpectDescriptionToFitDefaults();
    // At its defaults and without edits the modifier has to pass the strands on unaltered.
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(EditGuidesDescriptionTest, EachSettingIsEnabledWhereItActs) {
    MakeGroom(PluginId::EditGuidesModifier);
    using Settings = std::vector<std::pair<int, GeData>>;
    const auto type = [](int brush) { return std::pair(int(Modifier::BrushType), GeData(brush)); };
    const auto on = [](int id) { return std::pair(id, GeData(true)); };
    // The settings are applied to a fresh modifier, and then the parameter `id` is asked whether
    // it is enabled. An empty list asks about the defaults.
    struct Case {
        Settings settings;
        int id;
        bool enabled;
    };
    // Several rows differ in one setting only, to show what decides. With Elastic on, for example,
    // Pinch is open for the scale brush and closed for the rotate brush, and Depth closes for the
    // comb once TwoDimensionalField is on.
    const Case cases[] = {
        {{}, Modifier::ApplyAmount, true},
        {{}, Modifier::SelectedStrandCount, false},
        {{type(Modifier::LengthBrush)}, Modifier::LengthUpperLimit, true},
        {{type(Modifier::CombBrush)}, Modifier::LengthLowerLimit, false},
        {{type(Modifier::SelectBrush)}, Modifier::AffectSelectedOnly, false},
        {{type(Modifier::CutBrush)}, Modifier::Elastic, false},
        {{type(7)}, Modifier::Elastic, true},
        {{type(Modifier::ScaleBrush), on(Modifier::Elastic)}, Modifier::Pinch, true},
        {{type(Modifier::RotateBrush), on(Modifier::Elastic)}, Modifier::Pinch, false},
        {{type(Modifier::RotateBrush), on(Modifier::Elastic)}, Modifier::ReverseSign, true},
        {{type(Modifier::CombBrush), on(Modifier::Elastic)}, Modifier::Depth, true},
        {{type(Modifier::CombBrush), on(Modifier::Elastic), on(Modifier::TwoDimensionalField)}, Modifier::Depth, false},
        {{type(Modifier::CutBrush), on(Modifier::Elastic)}, Modifier::PoissonRatio, false},
        {{on(Modifier::Elastic)}, Modifier::PreserveLength, false},
        {{on(Modifier::Elastic)}, 2513, true},
        {{}, 2513, false},
        {{type(11)}, Modifier::ReloadBrushesButton, true},
        {{type(Modifier::PaintBrush)}, Modifier::UserBrush, false},
        {{}, Modifier::DeleteButton, false},
        {{}, Modifier::CurrentGroup, false},
        {{on(Modifier::UseStrandGroups)}, Modifier::CurrentGroup, true},
        {{}, Modifier::PlantUseClosestGuide, false},
        {{}, Modifier::DeleteChannelButton, false},
    };
    for (const auto& [settings, id, enabled] : cases) {
        // A new groom for each row keeps the settings of one from reaching the next.
        MakeGroom(PluginId::EditGuidesModifier);
        for (const auto& [setting, value] : settings) modifier_->SetParameter(DescID(setting), value);
        EXPECT_EQ(Edit().GetDEnabling(modifier_, DescID(id), {}, {}, nullptr), enabled) << id;
    }

    // The plant tool's options are open while it is the tool, the length and count only without a copied guide.
    MakeGroom(PluginId::EditGuidesModifier);
    Doc().SetAction(PluginId::EditGuidesPlantGuideTool);
    EXPECT_TRUE(Edit().GetDEnabling(modifier_, DescID(Modifier::PlantUseClosestGuide), {}, {}, nullptr));
    EXPECT_FALSE(Edit().GetDEnabling(modifier_, DescID(Modifier::PlantLength), {}, {}, nullptr));
    modifier_->SetParameter(Modifier::PlantUseClosestGuide, false);
    EXPECT_TRUE(Edit().GetDEnabling(modifier_, DescID(Modifier::PlantPointCount), {}, {}, nullptr));
}

// The modifier stands between other operators, and the compute count of those after it tells
// whether an edit in progress reached them.
TEST_F(EditGuidesDescriptionTest, KeepingTheStrandCacheHoldsAnEditBackFromTheOperatorsAbove) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        MakeGroomBetween(PluginId::EditGuidesModifier);
        modifier_->SetParameter(Modifier::KeepStrandCacheWhileEditing, keep);
        Evaluate();
        const int computes = GetComputeCountAfter();
        const float tip = GetOutputStrands()[0].back().y();

        C4DGuidesEditor& editor = Edit().GetGuidesEditor();
        editor.BeginTrackingChanges({.shape = true});
        IHair& guides = editor.GetEditableGuides();
        std::vector<Vector3f> points = guides.GetStrandPoints(0, IHair::Object);
        points.back().y() += 2;
        guides.SetStrandPoints(0, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
        ASSERT_TRUE(editor.UpdateCachedGuides());
        Evaluate();
        EXPECT_NEAR(GetOutputStrands()[0].back().y(), tip + 2, 1e-4);
        // While the edit is open, the modifier's own output shows the lift of 2 either way. The
        // operators after it run again only when the cache is not kept.
        EXPECT_EQ(GetComputeCountAfter() > computes, !keep);

        editor.CommitChanges();
        Evaluate();
        // A commit has to reach the operators above in both cases, or with the cache kept they
        // would go on showing the strands from before the edit.
        EXPECT_GT(GetComputeCountAfter(), computes);
        EXPECT_NEAR(GetOutputStrands()[0].back().y(), tip + 2, 1e-4);
    }
}

TEST_F(EditGuidesDescriptionTest, TheBrushToolsAskThePushAwayDistanceAndStepTheSizeOfTheMode) {
    MakeGroom(PluginId::EditGuidesModifier);
    modifier_->SetParameter(Modifier::PushAwayDistance, 2.7);
    // Minus one stands for switched off. Once on, the distance is cut to a whole number, so 2.7
    // gives 2.
    EXPECT_EQ(Edit().GetAutoPushAwayDistance(), -1);
    modifier_->SetParameter(Modifier::AutoPushAway, true);
    EXPECT_EQ(Edit().GetAutoPushAwayDistance(), 2);

    const auto value = [&](int id) {
        GeData data;
        modifier_->GetParameter(DescID(id), data);
        return data.GetInt32();
    };
    const int size = value(Modifier::BrushSize), radius = value(Modifier::SelectRadius);
    // By mode: what one step up changes.
    const std::tuple<int, int, int> cases[] = {{0, size, radius}, {3, size + 1, radius}, {2, size + 1, radius + 1}};
    for (const auto& [mode, sizeAfter, radiusAfter] : cases) {
        modifier_->SetParameter(Modifier::EditingMode, mode);
        Edit().StepBrushSizeAttribute(1);
        EXPECT_EQ(value(Modifier::BrushSize), sizeAfter) << mode;
        EXPECT_EQ(value(Modifier::SelectRadius), radiusAfter) << mode;
    }

    // Placing the brush on the surface by default makes its size differ slightly from one update to the next.
    modifier_->SetParameter(Modifier::InvertSurfacePlacement, true);
    Quorvel::Plumara::Brushes::Parameters parameters;
    Edit().UpdateBrushParameters(parameters);
    EXPECT_TRUE(parameters.SurfaceBrushByDefault);
    // The brush size was stepped up once above, hence size + 1. The difference added from update
    // to update has to stay below 0.01.
    EXPECT_GE(parameters.GetBrushRadius(), size + 1);
    EXPECT_LT(parameters.GetBrushRadius(), size + 1.01);
}

TEST_F(EditGuidesDescriptionTest, PlantingOnGuidesWithoutAMeshSaysSoAndLeavesNoEditOpen) {
    MakeGroom(PluginId::EditGuidesModifier);
    auto& source = TestOperator::Of(groom_[0]);
    // The former shape function is copied into the lambda before the assignment replaces it, so it
    // still runs first and the mesh is taken away from its result. Captured by reference, the
    // lambda would end up calling itself.
    source.shape = [shape = source.shape](Hair& hair) {
        shape(hair);
        hair.SetDistributionMesh(nullptr);
    };
    // Changing the height makes the source compute again, so that the new shape function takes
    // effect.
    Testing::Edit(groom_[0], TestOperator::Height, 2.0);
    ASSERT_FALSE(GetOutput()->HasDistributionMesh());
    Doc().SetActiveObject(modifier_);
    Testing::Edit(modifier_, Modifier::EditingMode, 1);
    Doc().SetAction(PluginId::EditGuidesPlantGuideTool);
    // Empties the console, so that the check after the click sees only what the plant tool writes.
    TakeConsole();
    EXPECT_FALSE(Host::PressMouse({.path = {{100, 100}}}));
    EXPECT_THAT(TakeConsole(),
                ElementsAre("EditGuidesPlantGuideTool:: Editor guides need a distribution mesh to plane guides"));
    // The refused click must not leave an edit half open, or the next stroke would begin on top of
    // it.
    EXPECT_FALSE(Edit().GetGuidesEditor().IsTracking());
    EXPECT_FALSE(Edit().IsGuidesEditing());
    EXPECT_EQ(Edit().GetGuidesEditor().GetTrackedComponents(), ChangedHairComponents::None);
}

TEST_F(EditGuidesDescriptionTest, GroupColoursCoverEveryGroupUpToTheHighestAndRepeatAfterAHundred) {
    TestHair strands = MakeStrands(4);
    const int groupsOfStrands[] = {0, 5, -1, 100};
    strands.WithGroups(groupsOfStrands);
    MakeGroom(PluginId::EditGuidesModifier, strands);
    std::vector<int> groups;
    std::vector<Vector32> colors;
    // Without strand groups in use the call returns false and leaves the list of groups empty.
    EXPECT_FALSE(Edit().GetCustomStrandColors(groups, colors));
    EXPECT_THAT(groups, IsEmpty());

    modifier_->SetParameter(Modifier::UseStrandGroups, true);
    Evaluate();
    ASSERT_TRUE(Edit().GetCustomStrandColors(groups, colors));
    EXPECT_THAT(groups, ElementsAre(0, 5, -1, 100));
    // Colours are indexed by group number, so the highest group, 100, needs 101 entries, including
    // those for numbers that no strand uses. The strand with -1 adds none. Group 100 starts the
    // cycle again with the colour of group 0.
    ASSERT_EQ(colors.size(), 101u);
    EXPECT_EQ(colors[100], colors[0]);
    EXPECT_NE(colors[5], colors[0]);
}

TEST_F(EditGuidesDescriptionTest, TheDisplayFollowsTheModeAndShowsTheSelectionAsTheFirstChannel) {
    MakeGroom(PluginId::EditGuidesModifier);
    Doc().SetActiveObject(modifier_);
    using enum IStrandBuilder::DrawFlag;
    EXPECT_EQ(Edit().GetHairDrawFlags(), DrawStrands | DrawSelection);
    modifier_->SetParameter(Modifier::EditingMode, 2);
    EXPECT_EQ(Edit().GetHairDrawFlags(), DrawStrands | DrawSelection | DrawInfluence | DrawControlPoints | DrawEditing);
    modifier_->SetParameter(Modifier::HideOwnDisplay, true);
    // Hiding the modifier's own display removes the strands, selection, influence and control
    // points, while the flag for editing remains because the mode is still on.
    EXPECT_EQ(Edit().GetHairDrawFlags(), DrawEditing);
    EXPECT_EQ(Edit().GetControlPoints(), &Edit().GetControlPointsData());

    Edit().SetStrandSelection({false, true, true});
    Evaluate();
    modifier_->SetParameter(Modifier::CurrentChannel, GetStrandChannelAttributeValue(StrandChannelType::PerStrand, 0));
    std::vector<float> values;
    // Starts as true so that the check below proves the call wrote to it.
    bool perVertex = true;
    ASSERT_TRUE(Edit().GetCurrentChannelData(values, perVertex));
    EXPECT_FALSE(perVertex);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(StrandCount));
    // The selection comes back as plain numbers, 1 for the selected strands 1 and 2 and 0 for the
    // others, one value per strand.
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(values[3], 0);
}

TEST_F(EditGuidesDescriptionTest, TheUserBrushesAreThePythonScriptsOfTheScriptsFolder) {
    const std::string folder = folder_.Path() + "/brushes";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(SourcePath("res/scripts/UserBrushes/Push.py"), folder + "/Push.py");
    // A file that is not a Python script must not turn up among the brushes, hence the single name
    // expected below.
    std::ofstream(folder + "/notes.txt") << "not a brush";
    // Set before the groom is made, so that the new modifier finds the test's folder when it lists
    // its brushes.
    const ScopedVariable scripts("PLUMARA_SCRIPTS_DIR", folder.c_str());
    MakeGroom(PluginId::EditGuidesModifier);
    ASSERT_EQ(Edit().GetUserBrushNames().size(), 1u);

    Quorvel::Plumara::Brushes::Parameters parameters;
    modifier_->SetParameter(Modifier::UserBrush, 0);
    Edit().UpdateBrushParameters(parameters);
    // Reads the brush from `parameters` on each call, because every update may put another one
    // there. The cast gives null if the brush is not a script.
    const auto script = [&] {
        return std::dynamic_pointer_cast<Quorvel::Plumara::IBrushScriptContext>(parameters.GetUserBrush());
    };
    ASSERT_TRUE(script());
    EXPECT_TRUE(script()->IsValid());
    // Only index 0 exists in this folder. An index past the end may give no brush or an invalid
    // one, but must not leave the former script usable.
    modifier_->SetParameter(Modifier::UserBrush, 5);
    Edit().UpdateBrushParameters(parameters);
    EXPECT_FALSE(script() && script()->IsValid());

    // A folder that is not there gives way to the plug-in's own brushes.
    const ScopedVariable missing("PLUMARA_SCRIPTS_DIR", (folder_.Path() + "/none").c_str());
    modifier_->SetParameter(Modifier::BrushType, 11);
    // The changed variable takes effect through the reload: the list held only Push until now, and
    // afterwards it has both of the plug-in's brushes.
    Press(modifier_, Modifier::ReloadBrushesButton);
    EXPECT_THAT(Edit().GetUserBrushNames(), ElementsAre(L"Push", L"Straighten"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
