// The clump modifier: its commands, selections and overrides, and the clumps' way through undo, copies and scenes.

#include <stdexcept>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/View/DrawCall.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DGuidesEditor.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::Clumper;
using Quorvel::Plumara::StrandId;
using Testing::Edit;
using Testing::Press;
using Testing::StrandPoints;
using Modifier = ClumpModifier;

// Drives a clump modifier through its buttons, parameters and selection calls, and judges the
// result by comparing whole sets of output strands. The set-up puts 24 strands with ids from 100
// through a test operator into the modifier and keeps the unclumped output as the baseline. The
// tests share the raw pointers in groom_ and modifier_, which undo, deletion and loading can leave
// naming nodes that are gone. They therefore have to be found or assigned again before the next
// read, and the document evaluated after changes that do not go through the editing helpers.
class ClumpModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::ClumpModifier, Strands());
        // Clumps are made of the strands that a copy of the document grows as a render does.
        Testing::TestOperator::Of(groom_[0]).copiesShape = true;
        // The modifier has no clumps yet, so its output here is the strands as they came in. It
        // has to be read before a test makes clumps, or the comparisons with it would mean
        // nothing.
        input_ = GetOutputStrands();
    }

    /// Selections name strands by their ids.
    static Testing::TestHair Strands() { return MakeStrands(24).WithIdsFrom(100); }

    // Looks the modifier up from modifier_ on each call, so it follows that pointer when a test
    // reassigns it. The cast is unchecked and needs modifier_ to be a clump modifier node.
    Modifier& GetModifier() const { return *static_cast<Modifier*>(PlModifier::FromObject(modifier_)); }

    // Sets the count before the button is pressed, since the press is what makes the clumps. The
    // create method, mode and selection stay as the test left them, so they shape the outcome too.
    void CreateClumps(int count) {
        Edit(modifier_, Modifier::RandomClumpCount, count);
        Press(modifier_, DescID(Modifier::CreateClumpsButton));
    }

    /// Of the modifier, or of another node.
    std::vector<int> GetArray(int id, const BaseList2D* node = nullptr) const {
        // The holder is handed to the lookup and stays in scope until the values have been copied
        // out. A missing array gives an empty vector, just as an empty one does, so a test that
        // needs the array to exist must check its size.
        GeData holder;
        std::vector<int> values;
        if (const IntegerArrayData* array = GetNodeIntegerArray(node ? node : modifier_, id, holder))
            array->GetVectorOfInt(values);
        return values;
    }

    /// Finds the hair object and its clump modifier again in a document that has been loaded or undone.
    void FindModifier(BaseDocument& doc) {
        // Looks at top-level objects only and takes the first two children of the hair object, in
        // order, as the test operator and the modifier. The hair object must therefore have at
        // least those two children.
        for (BaseObject* object = doc.GetFirstObject(); object; object = object->GetNext())
            if (object->GetType() == PluginId::HairObject)
                groom_ = {object, {object->GetDown(), object->GetDown()->GetNext()}};
        modifier_ = groom_[1];
    }

    // Filled once in the set-up; a test that makes another groom does not refresh it.
    StrandPoints input_;
};

TEST_F(ClumpModifierTest, ANewNodeHoldsTheDefaultsAndChangesNothingUntilClumpsAreMade) {
    ExpectDescriptionToFitDefaults();
    EXPECT_EQ(GetNodeFloat(modifier_, Modifier::Amount), 1.0);
    // 0.1 has no exact binary form, so this compares within float rounding, while 1.0 can be
    // compared exactly.
    EXPECT_FLOAT_EQ(GetNodeFloat(modifier_, Modifier::RootBlendingPosition), 0.1f);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::RandomClumpCount), 10);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::Mode), Modifier::Off);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::BrushRadius), 10);
    EXPECT_TRUE(GetOutputStrands() == input_);
    EXPECT_EQ(GetModifier().GetClumpCount(), 0);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(ClumpModifierTest, ClumpsSurviveUndoCopiesAndAFreshDocument) {
    CreateClumps(4);
    EXPECT_EQ(GetModifier().GetClumpCount(), 4);
    const StrandPoints clumped = GetOutputStrands();
    EXPECT_FALSE(clumped == input_);

    // One undo step takes the clumps away, and redoing the edits brings the same back.
    ASSERT_TRUE(Doc().DoUndo());
    Testing::Evaluate();
    // The undo may have put another node in the modifier's place, so the pointers are found again
    // before anything is read through them.
    FindModifier(Doc());
    EXPECT_TRUE(GetOutputStrands() == input_);
    // The count is not set again. The same strands come back only if the undo left it at 4 and
    // creation gives the same clumps for the same input.
    Press(modifier_, DescID(Modifier::CreateClumpsButton));
    EXPECT_TRUE(GetOutputStrands() == clumped);

    // A copy reads them from the parameters that came with it.
    BaseObject* copy = groom_.hair->AppendChild(modifier_->GetClone());
    // The clone is taken and attached before the original goes. Both pointers to the original are
    // then replaced, since they would dangle. The copy was appended last, so it ends up in the
    // original's place as second operator.
    modifier_->Delete();
    groom_.operators[1] = modifier_ = copy;
    Testing::Evaluate();
    EXPECT_TRUE(GetOutputStrands() == clumped);

    ASSERT_NO_FATAL_FAILURE(SaveAndReload("clumps.c4d"));
    FindModifier(Doc());
    // The reloaded test operator is given its strands and its flag again before the evaluation.
    // They carry the same ids and shapes as before the save, so a difference in the output can
    // only come from the clumps.
    Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) { Testing::Fill(hair, Strands()); };
    Testing::TestOperator::Of(groom_[0]).copiesShape = true;
    Testing::Evaluate();
    EXPECT_EQ(GetModifier().GetClumpCount(), 4);
    EXPECT_TRUE(GetOutputStrands() == clumped);
}

TEST_F(ClumpModifierTest, AnUndoStepKeepsTheClumpsButNoComputedStrands) {
    CreateClumps(4);
    // Returns -1 where a plug holds no hair data at all, which keeps that apart from hair with no
    // strands. The 0 expected of the snapshot thus means that the data is there but empty.
    const auto countStrands = [](const BaseList2D& node, PlugId plug) {
        GeData holder;
        const HairData* data = GetNodeHairData(&node, ToParameterId(plug), holder);
        return data ? data->GetHair().GetStrandCount() : -1;
    };
    // The history would otherwise hold a whole groom for each of its steps.
    const std::unique_ptr<BaseList2D> snapshot = modifier_->GetClone(COPYFLAGS::PRIVATE_UNDO);
    // A plain clone is the control: it keeps all 24 strands, so the emptied plugs belong to the
    // undo flag and not to cloning as such.
    const std::unique_ptr<BaseList2D> copy = modifier_->GetClone();
    for (const PlugId plug : {PlugId::InputStrands, PlugId::OutputStrands}) {
        EXPECT_EQ(countStrands(*modifier_, plug), 24);
        EXPECT_EQ(countStrands(*copy, plug), 24);
        EXPECT_EQ(countStrands(*snapshot, plug), 0);
    }
    EXPECT_EQ(GetArray(Modifier::RootFaceIndices, snapshot.get()), GetArray(Modifier::RootFaceIndices));
    // One entry for each of the 24 strands. Without this check the comparison above would also
    // pass with two missing arrays, which both read as empty.
    EXPECT_EQ(GetArray(Modifier::RootFaceIndices).size(), 24u);

    // Undoing a later edit brings back a node that computes its strands again.
    const StrandPoints clumped = GetOutputStrands();
    Doc().StartUndo();
    // The step is recorded before the edit, so it holds the node with its Amount of 1. Recorded
    // afterwards, it would bring back 0.5 and the last comparison would fail.
    Doc().AddUndo(UNDOTYPE::CHANGE, modifier_);
    Doc().EndUndo();
    Edit(modifier_, Modifier::Amount, 0.5);
    EXPECT_FALSE(GetOutputStrands() == clumped);
    ASSERT_TRUE(Doc().DoUndo());
    Testing::Evaluate();
    FindModifier(Doc());
    EXPECT_TRUE(GetOutputStrands() == clumped);
}

TEST_F(ClumpModifierTest, ClumpsMadeFromGuidesKeepTheirGuidesAfterAReload) {
    // Every four strands follow the first of them as their guide.
    Testing::TestHair strands = Strands();
    strands.SetUsesGuideDependency(true);
    strands.SetStrandCount(strands.GetStrandCount());
    std::vector<Quorvel::Plumara::GuideDependency> guides;
    // Integer division rounds down to a group's first strand: strand 6 gives 6 / 4 * 4 = 4, so its
    // guide is id 104 with the whole weight of 1. The 24 strands name six guides, 100 to 120 in
    // steps of 4.
    for (int strand = 0; strand < strands.GetStrandCount(); ++strand)
        guides.push_back({{100 + strand / 4 * 4, -1, -1}, {1, 0, 0}});
    strands.SetGuideDependencies(0, strands.GetStrandCount(), guides.data());
    // The groom from the set-up is replaced by one whose strands carry guides. Its test operator
    // is a new one, so the flag for copying the shape has to be set again.
    groom_.hair->Delete();
    MakeGroom(PluginId::ClumpModifier, strands);
    Testing::TestOperator::Of(groom_[0]).copiesShape = true;

    Edit(modifier_, Modifier::CreateMethod, int(Clumper::FromGuides));
    Press(modifier_, DescID(Modifier::CreateClumpsButton));
    EXPECT_EQ(GetModifier().GetClumpCount(), 6);
    const std::vector<int> guideIds = GetArray(Modifier::ClumpCenterGuideIds);
    EXPECT_EQ(guideIds, (std::vector<int>{100, 104, 108, 112, 116, 120}));
    const StrandPoints clumped = GetOutputStrands();

    // A render start reads the clumps back from the parameters; a reset stores what was read.
    RenderNotificationData start{&Doc(), true};
    modifier_->Message(MSG_MULTI_RENDERNOTIFICATION, &start);
    // Full invalidation makes the evaluation below compute anew, so the strands compared do not
    // come from an earlier result.
    PlModifier::FromObject(modifier_)->InvalidateOperator(Invalidation::Full);
    Testing::Evaluate();
    EXPECT_TRUE(GetOutputStrands() == clumped);
    // Equal strands alone would not reveal guide ids lost while reading. The reset writes the
    // clumps out again, so a loss would show in the stored array.
    GetModifier().ResetClumpsCommand(&Doc());
    EXPECT_EQ(GetArray(Modifier::ClumpCenterGuideIds), guideIds);
}

TEST_F(ClumpModifierTest, ClumpsFromAnotherHairObjectGatherAroundItsStrands) {
    // No strands are linked yet, so the press must leave the modifier without clumps and say why
    // on the console.
    Edit(modifier_, Modifier::CreateMethod, int(Clumper::FromExternalStrands));
    Press(modifier_, DescID(Modifier::CreateClumpsButton));
    EXPECT_EQ(GetModifier().GetClumpCount(), 0);
    EXPECT_THAT(TakeConsole(), testing::Contains(testing::HasSubstr("clump strands were not assigned")));

    // Three strands of the other object's lead the clumps, and are known by their ids.
    const Testing::Groom leaders = Testing::AddGroom(mesh_, {PluginId::GuidesFromMeshModifier});
    Testing::TestOperator::Of(leaders[0]).shape = [](Hair& hair) {
        Testing::Fill(hair, MakeStrands(3).WithIdsFrom(500));
    };
    Testing::TestOperator::Of(leaders[0]).copiesShape = true;
    // The leaders have to be evaluated before the button is pressed, as creation takes its centres
    // from the strands they hold by then.
    Testing::Evaluate();
    Edit(modifier_, Modifier::ExternalStrands, BaseLink(leaders.hair));
    Press(modifier_, DescID(Modifier::CreateClumpsButton));
    EXPECT_EQ(GetModifier().GetClumpCount(), 3);
    std::vector<int> guideIds = GetArray(Modifier::ClumpCenterGuideIds);
    // Sorted because the test asks only which strands lead the clumps, not which clump comes
    // first.
    std::ranges::sort(guideIds);
    EXPECT_EQ(guideIds, (std::vector<int>{500, 501, 502}));
    EXPECT_FALSE(GetOutputStrands() == input_);
}

TEST_F(ClumpModifierTest, EditingOffSelectsNothingAndAModeOutsideTheChoicesThrows) {
    CreateClumps(3);
    Modifier& modifier = GetModifier();
    const std::vector<StrandId> ids = GetOutput()->GetStrandIds();
    EXPECT_TRUE(modifier.GetSubSelection().empty());
    // The mode is still Off, so even a selection of every strand must leave both stored selections
    // empty.
    modifier.SetSelectorStrandIds(ids, true);
    EXPECT_TRUE(GetArray(Modifier::SelectedClumpHairIds).empty());
    EXPECT_TRUE(GetArray(Modifier::SelectedClumpIds).empty());

    // 3 lies outside the modes on offer. It is written straight to the parameter, and the calls
    // below must refuse it rather than treat it as one of the known modes.
    SetNodeInt32(modifier_, Modifier::Mode, 3);
    EXPECT_THROW(modifier.GetSubSelection(), std::logic_error);
    EXPECT_THROW(modifier.SetSelectorStrandIds(ids, true), std::logic_error);
    EXPECT_THROW(modifier.DeleteClumpsCommand(&Doc()), std::logic_error);
    // The refused deletion must throw before it touches a clump, so all 3 are still there.
    EXPECT_EQ(modifier.GetClumpCount(), 3);
}

TEST_F(ClumpModifierTest, TheSelectToolsSeeTheModifierAsABrushUserWithItsSelection) {
    CreateClumps(3);
    Modifier& modifier = GetModifier();
    // The tools find the operator that they edit by these interfaces alone.
    auto* user = dynamic_cast<IBrushUser*>(&modifier);
    auto* owner = dynamic_cast<IGuidesSelectorOwner*>(&modifier);
    ASSERT_TRUE(user && owner);
    EXPECT_EQ(user->GetBrushUserNode(), modifier_);
    EXPECT_EQ(user->GetBrushRadius(), 10);
    EXPECT_EQ(user->GetAutoPushAwayDistance(), -1);

    const std::vector<StrandId> ids = GetOutput()->GetStrandIds();
    Edit(modifier_, Modifier::Mode, int(Modifier::ClumpHairs));
    owner->SetSelectorStrandIds({ids[0], ids[5]}, true);
    C4DGuidesEditor& editor = user->GetGuidesEditor();
    // The editor works on its own guides, which are brought up to date after a change of selection
    // and before they are read.
    editor.UpdateGuides();
    std::vector<StrandId> selected;
    editor.GetGuides().GetSelectedStrandIdSet(selected);
    EXPECT_EQ(selected, (std::vector<StrandId>{ids[0], ids[5]}));

    // In the clumps mode the brushes see the selected clumps as their centre strands.
    Edit(modifier_, Modifier::Mode, int(Modifier::Clumps));
    owner->SetSelectorStrandIds(ids, true);
    editor.UpdateGuides();
    // All 24 ids were passed in, yet 3 strands count as selected: one centre for each clump.
    EXPECT_EQ(editor.GetGuides().GetSelectedStrandCount(), 3);
    EXPECT_EQ(modifier.GetSelectedClumps(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ClumpModifierTest, ClumpStrandsLimitCreationAndDeletion) {
    Edit(modifier_, Modifier::Mode, int(Modifier::ClumpHairs));
    const std::vector<StrandId> ids = GetOutput()->GetStrandIds();
    GetModifier().SetSelectorStrandIds({ids.begin(), ids.begin() + 6}, true);
    std::vector<int> strands;
    // Selections go in as ids but come back as strand indices. The first six ids, 100 to 105, read
    // as 0 to 5.
    ASSERT_TRUE(GetModifier().GetSelectedClumpHairs(strands));
    EXPECT_EQ(strands, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    CreateClumps(2);
    const StrandPoints clumped = GetOutputStrands();
    // Strands 6 to 23 lie outside the selection and must match the input exactly. The check after
    // the loop then shows that the change fell on the first six.
    for (int strand = 6; strand < std::ssize(input_); ++strand)
        EXPECT_TRUE(clumped[strand] == input_[strand]) << strand;
    EXPECT_FALSE(clumped == input_);

    // The six strands are still selected and are the only clumped ones, so deleting within the
    // selection brings the whole input back.
    ASSERT_TRUE(GetModifier().DeleteClumpsCommand(&Doc()));
    Testing::Evaluate();
    EXPECT_TRUE(GetOutputStrands() == input_);
}

TEST_F(ClumpModifierTest, AStoredSelectionNamesStrandsByTheBitsOfTheirIdsInAnyOrder) {
    // Ids from 2^31 on are stored as the negative integers of the same bits.
    MakeGroom(PluginId::ClumpModifier, MakeStrands(24).WithIdsFrom(0x7FFFFFF8));
    Edit(modifier_, Modifier::Mode, int(Modifier::ClumpHairs));
    const std::vector<StrandId> ids = GetOutput()->GetStrandIds();
    ASSERT_EQ(ids.size(), 24u);
    // 0x7FFFFFF8 + 8 = 0x80000000, so strand 8 is the first whose id has the top bit set, and the
    // cases can pick ids on both sides of it.
    ASSERT_EQ(ids[8], 0x80000000u);
    // The cast keeps the bits: strand 7 is stored as 2147483647 and strand 8 as -2147483648.
    // Ordered as signed integers, the later strands would come first, so ids must be matched in
    // one consistent type.
    const auto stored = [&](int strand) { return static_cast<int>(ids[strand]); };

    const struct {
        std::vector<int> stored, strands;
    } cases[] = {
        {{}, {}},
        // Out of order, twice, and with ids that no strand has.
        {{stored(20), stored(3), 7, -1, stored(20)}, {3, 20}},
        // Either side of 2^31.
        {{stored(9), stored(7), stored(8), stored(23)}, {7, 8, 9, 23}},
        {{stored(0)}, {0}},
    };
    for (const auto& [values, expected] : cases) {
        SetNodeIntegerArray(modifier_, Modifier::SelectedClumpHairIds, values);
        // The array was written directly and not through the selection calls, so the brush
        // selection held in memory is dropped to have the stored one read.
        GetModifier().InvalidateBrushSelection();
        std::vector<int> strands;
        // Expected to succeed for the empty selection as well, which then gives no strands.
        ASSERT_TRUE(GetModifier().GetSelectedClumpHairs(strands));
        EXPECT_EQ(strands, expected) << testing::PrintToString(values);
    }
}

TEST_F(ClumpModifierTest, OverridesGoIntoTheSelectedClumpAndDeletingWithNoneSelectedDeletesAll) {
    CreateClumps(3);
    Edit(modifier_, Modifier::Mode, int(Modifier::Clumps));
    Modifier& modifier = GetModifier();
    // In this mode the selection has one flag for each clump, not one for each of the 24 strands.
    EXPECT_EQ(modifier.GetSubSelection().size(), 3u);

    // Selecting every strand selects every clump, by its centre strand.
    modifier.SetSelectorStrandIds(GetOutput()->GetStrandIds(), true);
    Testing::Evaluate();
    EXPECT_EQ(modifier.GetSelectedClumps(), (std::vector<int>{0, 1, 2}));
    // Taken with the selection already in place, so the next difference comes from the override
    // alone.
    const StrandPoints clumped = GetOutputStrands();
    Edit(modifier_, Modifier::SelectedAmount, 0.25);
    const StrandPoints overridden = GetOutputStrands();
    EXPECT_FALSE(overridden == clumped);
    EXPECT_EQ(GetNodeFloat(modifier_, Modifier::SelectedAmount), 0.25);

    // The override was stored, and survives a reload from the parameters.
    PlModifier::FromObject(modifier_)->InvalidateOperator(Invalidation::Full);
    Testing::Evaluate();
    EXPECT_TRUE(GetOutputStrands() == overridden);

    Press(modifier_, DescID(Modifier::ResetClumpsButton));
    EXPECT_TRUE(GetOutputStrands() == clumped);
    // The reset clears the stored override too, so the parameter reads 1 again and not the 0.25
    // entered above.
    EXPECT_EQ(GetNodeFloat(modifier_, Modifier::SelectedAmount), 1.0);

    modifier.SetSelectorStrandIds({}, true);
    Press(modifier_, DescID(Modifier::DeleteClumpsButton));
    EXPECT_EQ(modifier.GetClumpCount(), 0);
    EXPECT_TRUE(GetOutputStrands() == input_);
}

TEST_F(ClumpModifierTest, AnOverrideEditedWithNoClumpSelectedSaysThatItChangesNone) {
    CreateClumps(3);
    Edit(modifier_, Modifier::Mode, int(Modifier::Clumps));
    GetModifier().SetSelectorStrandIds({}, true);
    Testing::Evaluate();
    const StrandPoints clumped = GetOutputStrands();
    // Capturing starts after the clumps and the empty selection are in place, so the single
    // warning counted below belongs to the edit.
    const Testing::LogCapture log;
    Edit(modifier_, Modifier::SelectedAmount, 0.25);
    EXPECT_TRUE(GetOutputStrands() == clumped);
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_THAT(log.Warnings()[0], testing::HasSubstr("Selected Amount changes no clump, since none is selected"));

    // With a clump selected the edit is taken, and nothing is said.
    GetModifier().SetSelectorStrandIds(GetOutput()->GetStrandIds(), true);
    Testing::Evaluate();
    Edit(modifier_, Modifier::SelectedAmount, 0.5);
    EXPECT_FALSE(GetOutputStrands() == clumped);
    // The capture still holds the first warning, so a count of 1 means that the second edit added
    // none.
    EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST_F(ClumpModifierTest, RootBlendingAndPatternsRecompute) {
    CreateClumps(3);
    // Asking also clears the answer. This call uses up the computation that creating the clumps
    // caused, and the next line confirms that nothing more is pending before the edits are tried.
    HasComputed();
    ASSERT_FALSE(HasComputed());
    Edit(modifier_, Modifier::RootBlendingPosition, 0.5);
    EXPECT_TRUE(HasComputed());
    SetNodeIntegerArray(modifier_, Modifier::ClumpPatternIndices, std::vector<int>{0});
    EXPECT_TRUE(HasComputed());
}

TEST_F(ClumpModifierTest, TheClumpsModeTakesTheSelectToolAndDrawsTheStemsOfTheSelectedOperator) {
    CreateClumps(3);
    Edit(modifier_, Modifier::Mode, int(Modifier::Clumps));
    EXPECT_EQ(Doc().GetAction(), PluginId::EditGuidesSelectStrandsTool);

    // The stems are the thick lines, yellow for a selected clump and red for the others.
    const auto getStemColors = [&] {
        std::vector<Vector32> colors;
        // Each matching draw call adds the colour of its first vertex, so the number of colours is
        // the number of stems drawn. Empty calls are skipped because they have no first vertex.
        for (const Host::DrawCall& call : Testing::DrawGroom(groom_.hair))
            if (call.kind == Host::DrawCall::Kind::Lines && call.size == 4 && !call.vertices->empty())
                colors.push_back(call.vertices->front().color);
        return colors;
    };
    // The mode alone draws no stems: the modifier is not the active object until the next line.
    EXPECT_TRUE(getStemColors().empty());
    Doc().SetActiveObject(modifier_);
    Testing::Evaluate();
    EXPECT_EQ(getStemColors(), std::vector<Vector32>(3, Vector32(1, 0, 0)));
    GetModifier().SetSelectorStrandIds(GetOutput()->GetStrandIds(), true);
    // No evaluation comes between the selection and this drawing, so the colours must follow the
    // selection at once.
    EXPECT_EQ(getStemColors(), std::vector<Vector32>(3, Vector32(1, 1, 0)));
    EXPECT_EQ(GetModifier().GetHairDrawFlags(), IStrandBuilder::DrawStrands | IStrandBuilder::DrawEditing);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
