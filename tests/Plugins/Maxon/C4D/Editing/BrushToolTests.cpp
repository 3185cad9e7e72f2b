/*
 * Drives the brush tools with simulated mouse and keys on a groom of two modifiers: the first
 * grows guides, the second edits them. Most checks compare the guides that enter the edit modifier
 * with those that leave it, or look at the deltas stored on it. Scene changes are followed by
 * Evaluate before the hair is read. Brush settings and the current editor sit in parameters shared
 * through EditGuidesBrushTool, while size and strength are read back from the modifier.
 */
#include <gmock/gmock.h>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesBrushTool.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using testing::IsEmpty;
using Modifier = EditGuidesModifier;

/// Guides standing on a strip of two squares, seen from the front, and the brush tool on their edit-guides modifier.
class BrushToolTest : public PluginTest {
protected:
    // The order matters: the guides must be evaluated before Input can supply a tip to aim the
    // view by, and the edit modifier is active and in brush mode before its tool is chosen.
    void SetUp() override {
        PluginTest::SetUp();
        groom_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        Evaluate();
        Doc().SetActiveObject(groom_[1]);
        Press(groom_[1], Modifier::BrushModeButton);
        Doc().SetAction(PluginId::EditGuidesBrushTool);
        view_ = &Host::GetViewport();
        view_->SetSize(400, 300);
        const auto input = Input();
        // The middle of the guides, from the front.
        const Vector middle(1, 0.5 * Tip(*input, 0).y(), 0.5);
        // The camera distance follows the guide length: guides 10 long would be seen from 30 in
        // front of their middle.
        view_->LookAt(middle + Vector(0, 0, -3 * Tip(*input, 0).y()), middle);
        // The screen position of that middle is where the gestures press, so that the brush starts
        // over guides.
        start_ = view_->WS(middle);
    }

    static Geometry::Vector3f Tip(const IHair& hair, int strand) {
        return hair.GetStrandPoints(strand, IHair::Object).back();
    }
    // What the first modifier puts out is what the edit modifier takes in, so this is the groom
    // before any stroke.
    std::shared_ptr<Hair> Input() const { return GetPlugHair(groom_[0], PlugId::OutputGuides); }
    std::shared_ptr<Hair> Output() const { return GetPlugHair(groom_.operators.back(), PlugId::OutputStrands); }
    GuidesDelta Stored(int id) const {
        GeData holder;
        const GuidesDeltaData* data = Modifier::GetDelta(groom_.operators.back(), id, holder);
        // The delta is returned by value because the holder ends with this call. A modifier
        // without one gives a default delta.
        return data ? data->GetDelta() : GuidesDelta();
    }
    /// A drag of 60 pixels to the right, in steps of 6.
    Host::MouseGesture Comb() const {
        Host::MouseGesture gesture;
        // There are eleven points, the first at the press itself: index 5 lies 30 pixels along and
        // index 10 at 60.
        for (int i = 0; i <= 10; ++i) gesture.path.push_back({start_.x + 6 * i, start_.y});
        return gesture;
    }
    /// How far the tips have moved along x from the input's, in all.
    double TipShift() const {
        const auto input = Input(), output = Output();
        double shift = 0;
        // Strands are paired by index, so both hairs need the same strands in the same order. The
        // sum is signed: tips moving left cancel tips moving right.
        for (int i = 0; i < output->GetStrandCount(); ++i) shift += Tip(*output, i).x() - Tip(*input, i).x();
        return shift;
    }

    Groom groom_;
    BaseDraw* view_ = nullptr;
    Vector start_;
};

TEST_F(BrushToolTest, ADragCombsTheGuidesIntoOneUndoableDeltaThatSurvivesSavingAndAnUpstreamChange) {
    double midStroke = 0;
    bool wasCached = false;
    Host::MouseGesture gesture = Comb();
    // Looks at the scene in mid-stroke, when the edit must already show in the cached guides and
    // the output but not yet in the stored delta.
    gesture.afterMove = [&](int point) {
        if (point != 5) return;
        Evaluate();
        GeData holder;
        const auto* cached =
            groom_[1]->GetParameter(DescID(Modifier::CachedGuides), holder) ? holder.GetCustom<HairData>() : nullptr;
        // The cached pointer comes out of the holder, so it is used while the holder lives. The
        // flag starts false, so the test also fails if this callback is not reached.
        wasCached = cached && cached->GetHair().GetStrandCount() > 0;
        midStroke = TipShift();
        EXPECT_FALSE(Stored(Modifier::OutputDelta).HoldsEdits());
    };
    // Counted right before the drag, so that the whole stroke must add exactly one undo step,
    // however many moves it has.
    const int undoCount = Doc().GetUndoCount();
    ASSERT_TRUE(Host::DragMouse(gesture));
    Evaluate();
    EXPECT_TRUE(wasCached);
    EXPECT_GT(midStroke, 0.01);
    // A front view mirrors nothing: a drag to the right moves the tips to the right.
    const double shift = TipShift();
    EXPECT_GT(shift, midStroke);
    EXPECT_TRUE(Stored(Modifier::OutputDelta).HoldsEdits());
    // A finished stroke on the shape is kept in the output delta alone; the input delta stays
    // without edits.
    EXPECT_FALSE(Stored(Modifier::InputDelta).HoldsEdits());
    EXPECT_EQ(Doc().GetUndoCount(), undoCount + 1);

    // Doubling the length regrows the guides upstream. The stored delta must still apply to them:
    // if the tips had moved 4 in all, they must now be more than 2 from the new input.
    Testing::Edit(groom_[0], GuidesFromMeshModifier::Length, 2 * Tip(*Input(), 0).y());
    EXPECT_GT(TipShift(), 0.5 * shift);

    const Filename file = folder_.Path() + "/combed.c4d";
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    BaseObject* hair = FindFirstObjectByType(Host::OpenDocument(file), PluginId::HairObject);
    ASSERT_TRUE(hair);
    // The hair object's first and last children take the places of the two modifiers in the loaded
    // groom, so indices 0 and 1 mean the same as in groom_.
    const Groom loaded{hair, {hair->GetDown(), hair->GetDownLast()}};
    Evaluate();
    const auto loadedOutput = GetPlugHair(loaded[1], PlugId::OutputStrands);
    const auto loadedInput = GetPlugHair(loaded[0], PlugId::OutputGuides);
    EXPECT_EQ(GetAllStrands(*loadedOutput), GetAllStrands(*Output()));
    // Equal outputs would also be found if both grooms had lost the stroke, so the loaded output
    // must differ from its own input too.
    EXPECT_NE(GetAllStrands(*loadedOutput), GetAllStrands(*loadedInput));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(BrushToolTest, OneUndoRemovesTheStroke) {
    ASSERT_TRUE(Host::DragMouse(Comb()));
    Evaluate();
    // Without a visible stroke first, the comparison after the undo would prove nothing.
    ASSERT_GT(TipShift(), 0.01);
    ASSERT_TRUE(Doc().DoUndo());
    // Output and Stored go through this entry, so it is taken again from the hair object to name
    // the modifier that is in the document after the undo.
    groom_.operators.back() = groom_.hair->GetDownLast();
    Evaluate();
    EXPECT_EQ(GetAllStrands(*Output()), GetAllStrands(*Input()));
    EXPECT_FALSE(Stored(Modifier::OutputDelta).HoldsEdits());
}

TEST_F(BrushToolTest, AnEscapedStrokeLeavesNoTrace) {
    Host::MouseGesture gesture = Comb();
    gesture.escapes = true;
    const int undoCount = Doc().GetUndoCount();
    // An escaped drag still counts as handled and returns true; only its effects have to be gone.
    ASSERT_TRUE(Host::DragMouse(gesture));
    groom_.operators.back() = groom_.hair->GetDownLast();
    Evaluate();
    EXPECT_EQ(GetAllStrands(*Output()), GetAllStrands(*Input()));
    EXPECT_FALSE(Stored(Modifier::OutputDelta).HoldsEdits());
    EXPECT_FALSE(Stored(Modifier::InputDelta).HoldsEdits());
    // The count must not grow, though it may be lower than before.
    EXPECT_LE(Doc().GetUndoCount(), undoCount);
    auto& editor = dynamic_cast<Modifier&>(*PlModifier::FromObject(groom_.operators.back())).GetGuidesEditor();
    // Editor and modifier each have their own editing state, and both must have left it.
    EXPECT_FALSE(editor.IsTracking());
    EXPECT_FALSE(dynamic_cast<Modifier&>(*PlModifier::FromObject(groom_.operators.back())).IsGuidesEditing());
}

TEST_F(BrushToolTest, TheStatusNamesTheBrushUntilTheCursorLeaves) {
    ASSERT_TRUE(Host::MoveCursor(start_.x, start_.y));
    // The brush name is read from the shared parameters, so the check holds for whichever brush is
    // current.
    EXPECT_EQ(Host::GetStatusText(),
              GeLoadString(StringId::EditGuidesBrushTool) + ": " +
                  String(ToString(EditGuidesBrushTool::GetBrushParameters().GetBrush()->GetBrushName())));
    Host::RemoveCursor();
    EXPECT_EQ(Host::GetStatusText(), "");
    // The select tool's brush is fixed: the tool names only itself.
    Doc().SetAction(PluginId::EditGuidesSelectStrandsTool);
    ASSERT_TRUE(Host::MoveCursor(start_.x, start_.y));
    EXPECT_EQ(Host::GetStatusText(), GeLoadString(StringId::EditGuidesSelectStrandsTool));
}

TEST_F(BrushToolTest, SelectingByGroupGivesEachGroupTheStateOfItsFirstChangedStrand) {
    // Strands 0 to 3 in group 1, 4 to 7 in group 2, the others in group 0; strand 5 is selected.
    auto& modifier = dynamic_cast<Modifier&>(*PlModifier::FromObject(groom_[1]));
    groom_[1]->SetParameter(Modifier::UseStrandGroups, true);
    for (const int group : {1, 2}) {
        std::vector<bool> selection(8, false);
        // Group 1 marks strands 0 to 3 and group 2 strands 4 to 7, and each selection is then
        // assigned to the current group.
        for (int i = 4 * group - 4; i < 4 * group; ++i) selection[i] = true;
        modifier.SetStrandSelection(selection);
        Evaluate();
        groom_[1]->SetParameter(Modifier::CurrentGroup, group);
        ASSERT_TRUE(modifier.StrandGroupAssign(false));
        Evaluate();
    }
    modifier.SetStrandSelection({false, false, false, false, false, true});
    Evaluate();

    // A stroke that selects strands 1 and 8 and deselects strand 5.
    struct GroupTool : EditGuidesBrushTool {
        using EditGuidesBrushTool::ModifySelectionByGroup;
    } tool;
    C4DGuidesEditor& editor = modifier.GetGuidesEditor();
    editor.BeginTrackingChanges({.selection = true});
    EditGuidesBrushTool::GetBrushParameters().GuidesEditor = &editor;
    const auto ids = editor.GetEditableGuides().ReadStrandIds();
    const std::vector<Quorvel::Plumara::StrandId> stroke = {ids[1], ids[8]};
    // This replaces the whole selection, so leaving strand 5 out is what deselects it. Strands are
    // named by id here, not by index.
    editor.GetEditableGuides().SetSelectedStrandIds(stroke.data(), 2);
    tool.ModifySelectionByGroup();

    const Quorvel::Plumara::HairSelectionStatus status(editor.GetEditableGuides(), true, false, false);
    std::vector<int> selected;
    for (int i = 0; i < editor.GetEditableGuides().GetStrandCount(); ++i)
        if (status.IsSelected(i)) selected.push_back(i);
    // In group 1 strand 1 was selected, so 0 to 3 all are. In group 2 strand 5 was deselected, so
    // 4 to 7 all are not. Group 0 is not spread: strand 8 is selected alone.
    EXPECT_THAT(selected, testing::ElementsAre(0, 1, 2, 3, 8));
    // Ends the edit begun above without committing it.
    editor.AbandonChanges();
}

TEST_F(BrushToolTest, TheKeysOfThePressBecomeTheBrushsButtons) {
    struct ButtonTool : EditGuidesBrushTool {
        using EditGuidesBrushTool::GetModifierButtons;
    } tool;
    using Brushes = Quorvel::Plumara::Brushes::Parameters;
    Brushes& parameters = EditGuidesBrushTool::GetBrushParameters();
    auto& editor = dynamic_cast<Modifier&>(*PlModifier::FromObject(groom_[1])).GetGuidesEditor();
    // Fills the editor's guides before the cases hand it to the brush parameters.
    editor.UpdateGuides();
    struct Case {
        Brushes::PlumaraEditGuidesBrushType type;
        int qualifiers;
        bool surfaceByDefault, hasGuides;
        int buttons;
        bool clearsSelection;
    };
    // Shift gives 4, Ctrl gives 2 and both give 4 + 2 = 6. A plain press with Select also gives 4,
    // and it alone clears the selection. Move with Ctrl gives 0 when there is no editor, yet both
    // keys give 6 without one when surfaceByDefault is set.
    const Case cases[] = {
        {Brushes::Select, 0, false, true, 4, true},      {Brushes::Select, QSHIFT, false, true, 4, false},
        {Brushes::Select, QCTRL, false, true, 2, false}, {Brushes::Select, QCTRL | QSHIFT, false, true, 6, false},
        {Brushes::Move, QSHIFT, false, true, 4, false},  {Brushes::Move, QCTRL, false, true, 2, false},
        {Brushes::Move, QCTRL, false, false, 0, false},  {Brushes::Move, QCTRL | QSHIFT, true, false, 6, false},
    };
    for (const Case& c : cases) {
        parameters.SetType(c.type);
        parameters.SurfaceBrushByDefault = c.surfaceByDefault;
        parameters.GuidesEditor = c.hasGuides ? &editor : nullptr;
        BaseContainer press;
        press.SetInt32(BFM_INPUT_QUALIFIER, c.qualifiers);
        // Reset for each case, so that a true value can only come from this call.
        bool clears = false;
        EXPECT_EQ(static_cast<int>(tool.GetModifierButtons(press, &clears)), c.buttons)
            << c.type << " " << c.qualifiers;
        EXPECT_EQ(clears, c.clearsSelection) << c.type << " " << c.qualifiers;
    }
}

TEST_F(BrushToolTest, KeysStepTheSizeOrWithControlTheStrength) {
    // The cursor is put over the view before the keys are pressed.
    ASSERT_TRUE(Host::MoveCursor(start_.x, start_.y));
    const auto value = [&](int id) {
        GeData data;
        groom_[1]->GetParameter(DescID(id), data);
        return data;
    };
    const int size = value(Modifier::BrushSize).GetInt32();
    EXPECT_TRUE(Host::PressKey(']'));
    EXPECT_GT(value(Modifier::BrushSize).GetInt32(), size);
    const double strength = value(Modifier::BrushStrength).GetFloat();
    EXPECT_TRUE(Host::PressKey('[', QCTRL));
    EXPECT_LT(value(Modifier::BrushStrength).GetFloat(), strength);
    const int stepped = value(Modifier::BrushSize).GetInt32();
    EXPECT_TRUE(Host::PressKey(']', QSHIFT));
    // With Shift the key is reported as handled, but the size stays as it was.
    EXPECT_EQ(value(Modifier::BrushSize).GetInt32(), stepped);
    EXPECT_FALSE(Host::PressKey('x'));
}

TEST_F(BrushToolTest, ResizingUpAndDownStepsTheStrengthBeyondWhatItShows) {
    groom_[1]->SetParameter(Modifier::BrushStrength, 0.9);
    ASSERT_TRUE(Host::MoveCursor(start_.x, start_.y));
    const auto record = Host::ResizeBrush(30, false);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cursor_text, "Resize Pressure");
    EXPECT_DOUBLE_EQ(record->falloff.strength, 1.0);
    GeData strength;
    groom_[1]->GetParameter(DescID(Modifier::BrushStrength), strength);
    // The parameter goes past 1: 30 pixels add 0.3 to 0.9, giving 1.2, while the falloff shown to
    // the user stops at 1.0.
    EXPECT_NEAR(strength.GetFloat(), 1.2, 1e-6);

    const auto sideways = Host::ResizeBrush(-20, true);
    ASSERT_TRUE(sideways);
    EXPECT_EQ(sideways->falloff.size, 80);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
