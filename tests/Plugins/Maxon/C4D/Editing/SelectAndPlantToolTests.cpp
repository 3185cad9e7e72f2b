/*
 * Drives the viewport tools that select and plant guides with simulated mouse and key input, and
 * checks what the modifiers make of it. The fixture builds a groom on a small strip, evaluates it,
 * makes the edit modifier the active object and hangs the camera above the middle of the strip.
 * Tests then set a mode, choose a tool, project world points to pixels and feed those to the host
 * as gestures. Input takes effect on the strands only through an evaluation, so output is read
 * after Evaluate. The last two tests build a second groom with a clump modifier and use the same
 * tools on that.
 */
#include <gmock/gmock.h>

#include <fmt/format.h>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandColors.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesSelectStrandsTool.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;
using Testing::Evaluate;
using testing::IsEmpty;
using Modifier = EditGuidesModifier;

/// Guides on a strip of two squares, seen from above.
class SelectAndPlantToolTest : public PluginTest {
protected:
    // The strip spans 0 to 2 in x and 0 to 1 in z, so looking at (1, 0, 0.5) centres it. The first
    // evaluation gives the modifiers their strands before a test reads the output or edits it.
    void SetUp() override {
        PluginTest::SetUp();
        groom_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
        Evaluate();
        Doc().SetActiveObject(groom_[1]);
        view_ = &Host::GetViewport();
        view_->SetSize(400, 300);
        view_->LookAt(Vector(1, 80, 0.5), Vector(1, 0, 0.5));
    }
    // This member hides the free function Testing::Edit inside the tests, which is why they call
    // that one by its qualified name. The cast is to a reference, so an object with another
    // modifier behind it throws instead of giving null.
    Modifier& Edit() const { return dynamic_cast<Modifier&>(*PlModifier::FromObject(groom_[1])); }
    std::shared_ptr<Hair> Output() const { return GetPlugHair(groom_[1], PlugId::OutputStrands); }
    int Mode() const { return groom_[1]->GetDataInstance()->GetInt32(Modifier::EditingMode); }
    // Projects a world point to viewport pixels with the current camera, so a test that moves the
    // camera must do so before it asks for pixels.
    Vector Pixel(const Vector& world) const { return view_->WS(world); }

    // Indexed in the order of the plug-in ids given to AddGroom: 0 generates the guides, 1 edits
    // them.
    Groom groom_;
    BaseDraw* view_ = nullptr;
};

// Configuring an operator for the tool may change its mode: 1 is kept, while 3 is turned into 2.
TEST_F(SelectAndPlantToolTest, TheSelectToolKeepsTheRootsModeAndLeavesTheBrushMode) {
    const EditGuidesSelectStrandsTool tool;
    groom_[1]->SetParameter(Modifier::EditingMode, 1);
    tool.ConfigurePlumaraToolOperator(groom_[1]);
    EXPECT_EQ(Mode(), 1);
    groom_[1]->SetParameter(Modifier::EditingMode, 3);
    tool.ConfigurePlumaraToolOperator(groom_[1]);
    EXPECT_EQ(Mode(), 2);

    // A clump modifier that edits nothing is made to select guides; one that edits something else is left alone.
    BaseObject* clump = AddObject(PluginId::ClumpModifier, groom_.hair);
    // Each pair is the mode before and the mode expected after: 1 stays 1, and 0 becomes 2.
    for (const auto& [before, after] : {std::pair(1, 1), std::pair(0, 2)}) {
        clump->SetParameter(ClumpModifier::Mode, before);
        tool.ConfigurePlumaraToolOperator(clump);
        EXPECT_EQ(clump->GetDataInstance()->GetInt32(ClumpModifier::Mode), after) << before;
    }
}

TEST_F(SelectAndPlantToolTest, ARectangleSelectsTheRootsWithinItOnRelease) {
    Testing::Edit(groom_[1], Modifier::EditingMode, 2);
    Doc().SetAction(PluginId::EditGuidesSelectStrandsRectTool);
    // The left square, seen from above; the tips stand towards the camera over their roots.
    const Vector from = Pixel(Vector(0.05, 0, 0.05)), to = Pixel(Vector(0.95, 0, 0.95));
    Host::MouseGesture gesture;
    // Five points a quarter of the way apart: i = 0 is the corner where the button goes down, i =
    // 2 the middle and i = 4 the corner where it is released.
    for (int i = 0; i <= 4; ++i)
        gesture.path.push_back({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    ASSERT_TRUE(Host::DragMouse(gesture));
    Evaluate();
    const auto output = Output();
    const auto& status = Edit().GetSelectionStatus();
    // Counts the strands that the check for selected roots has really covered.
    int inside = 0;
    for (int i = 0; i < output->GetStrandCount(); ++i) {
        const auto root = output->GetStrandPoints(i, IHair::Object).front();
        // The bounds are tighter than the dragged rectangle of 0.05 to 0.95, and the outside
        // starts only at 1.1. A root at x = 0.93 is in neither group, so rounding to pixels at the
        // edge can't decide the test.
        const bool isInside = root.x() > 0.1f && root.x() < 0.9f && root.z() > 0.1f && root.z() < 0.9f;
        const bool isOutside = root.x() > 1.1f;
        inside += isInside;
        if (isInside) {
            EXPECT_TRUE(status.IsSelected(i)) << i;
        }
        if (isOutside) {
            EXPECT_FALSE(status.IsSelected(i)) << i;
        }
    }
    // Without a root in the square the loop would pass without checking a selection.
    EXPECT_GT(inside, 0);
}

TEST_F(SelectAndPlantToolTest, AClickOnTheMeshPlantsOneGuideAndAMissPlantsNone) {
    Testing::Edit(groom_[1], Modifier::EditingMode, 1);
    Doc().SetAction(PluginId::EditGuidesPlantGuideTool);
    // Taken before the first click, so both later comparisons are against the unplanted groom.
    const int count = Output()->GetStrandCount();
    const Vector hit = Pixel(Vector(1.5, 0, 0.5));
    // The status tells what lies under the cursor, where a click plants.
    ASSERT_TRUE(Host::MoveCursor(hit.x, hit.y));
    // Read before the click, while the text still describes the hover. The expected text has the
    // cursor position cut to whole pixels.
    const std::string status = Host::GetStatusText().Utf8();
    EXPECT_TRUE(status.starts_with(fmt::format("Mouse ({}, {}) : Object [", int(hit.x), int(hit.y)))) << status;
    // A path of one point is a press and release in the same place.
    ASSERT_TRUE(Host::DragMouse({.path = {{hit.x, hit.y}}}));
    Evaluate();
    EXPECT_EQ(Output()->GetStrandCount(), count + 1);

    // The strip ends at z = 1, so z = 5 is well off the mesh.
    const Vector miss = Pixel(Vector(1, 0, 5));
    ASSERT_TRUE(Host::DragMouse({.path = {{miss.x, miss.y}}}));
    Evaluate();
    EXPECT_EQ(Output()->GetStrandCount(), count + 1);
    // A click that hits nothing must also end its edit; a tracking state left open would carry
    // over into the next press.
    EXPECT_FALSE(Edit().GetGuidesEditor().IsTracking());
    EXPECT_FALSE(Edit().IsGuidesEditing());

    // The middle button is tried at the place that planted a guide before, so only the button can
    // explain why the count stays the same.
    ASSERT_TRUE(Host::DragMouse({.path = {{hit.x, hit.y}}, .button = BFM_INPUT_MOUSEMIDDLE}));
    Evaluate();
    EXPECT_EQ(Output()->GetStrandCount(), count + 1);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The same kind of key press has two outcomes. In mode 2 the modifier uses it up and removes its
// selected strands; in mode 3 it passes the key on, and the host removes the active object, which
// is the modifier itself.
TEST_F(SelectAndPlantToolTest, BackspaceDeletesTheSelectedStrandsOnlyInTheRootsAndStrandsModes) {
    const int count = Output()->GetStrandCount();
    // The flags go by strand index, and strands past the end of the list stay unselected: two
    // flags here, two strands fewer below.
    Edit().SetStrandSelection({true, true});
    Evaluate();
    Testing::Edit(groom_[1], Modifier::EditingMode, 2);
    Doc().SetAction(0);
    ASSERT_TRUE(Host::PressKey(KEY_BACKSPACE));
    Evaluate();
    EXPECT_EQ(Output()->GetStrandCount(), count - 2);
    // The modifier must still be the last operator of the hair, or the key has reached the host as
    // well.
    EXPECT_EQ(groom_.hair->GetDownLast(), groom_[1]);

    // A strand is selected again so that the mode, not an empty selection, is what keeps the
    // modifier from taking the key.
    Edit().SetStrandSelection({true});
    Evaluate();
    groom_[1]->SetParameter(Modifier::EditingMode, 3);
    Doc().SetAction(0);
    Host::PressKey(KEY_DELETE);
    Evaluate();
    // The host deleted the selected object itself.
    EXPECT_NE(groom_.hair->GetDownLast(), groom_[1]);
}

TEST_F(SelectAndPlantToolTest, TheSceneHookDrawsTheEditedGuidesWithTheirControlPoints) {
    Edit().SetStrandSelection({true, true});
    Evaluate();
    // The strands drawn, and the control points among the handles.
    const auto drawn = [&] {
        // First counts strips that are neither control points nor roots; second counts points, not
        // strips, in the control point colour.
        std::pair<int, int> counts;
        for (const Host::DrawCall& call : DrawGroom(groom_.hair))
            for (const auto& strip : call.GetStrips()) {
                // The colour of its first point stands for the whole strip.
                const Vector32 color = strip.front().color;
                if (color == StrandColors::ControlPoint) counts.second += static_cast<int>(strip.size());
                counts.first += color != StrandColors::ControlPoint && color != StrandColors::Root;
            }
        return counts;
    };
    const int count = Output()->GetStrandCount();
    EXPECT_EQ(drawn(), std::pair(count, 0));
    // While it is edited, the modifier leaves its guides to the hook, which draws them over everything, with the
    // parts of the selected strands that the control points move.
    Testing::Edit(groom_[1], Modifier::EditingMode, 2);
    // Each of the two selected strands adds one strip and one control point: with 30 guides, (30,
    // 0) becomes (32, 2).
    EXPECT_EQ(drawn(), std::pair(count + 2, 2));
}

TEST_F(SelectAndPlantToolTest, ARectangleSelectsTheClumpsOfAClumpModifier) {
    const Groom groom = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::ClumpModifier});
    groom[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    groom[1]->SetParameter(ClumpModifier::RandomClumpCount, 4);
    Evaluate();
    // The button works on strands that the modifier already has, hence the evaluation before it;
    // the one after it brings the new clumps into the output.
    Press(groom[1], DescID(ClumpModifier::CreateClumpsButton));
    Evaluate();
    Doc().SetActiveObject(groom[1]);
    Testing::Edit(groom[1], ClumpModifier::Mode, int(ClumpModifier::Clumps));
    Doc().SetAction(PluginId::EditGuidesSelectStrandsRectTool);
    // Half a unit wider than the strip on each side, so the rectangle takes in the roots of every
    // clump.
    const Vector from = Pixel(Vector(-0.5, 0, -0.5)), to = Pixel(Vector(2.5, 0, 1.5));
    Host::MouseGesture gesture;
    for (int i = 0; i <= 4; ++i)
        gesture.path.push_back({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    ASSERT_TRUE(Host::DragMouse(gesture));
    Evaluate();
    auto& clump = dynamic_cast<ClumpModifier&>(*PlModifier::FromObject(groom[1]));
    // Four clumps were asked for, so a full selection is the indices 0 to 3, and the parameter
    // shown to the user must agree with it.
    EXPECT_EQ(clump.GetSelectedClumps(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(groom[1]->GetDataInstance()->GetInt32(ClumpModifier::SelectedCount), 4);
}

TEST_F(SelectAndPlantToolTest, TheClumpOverridesShowTheClumpThatTheSelectToolHasJustChosen) {
    const Groom groom = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::ClumpModifier});
    groom[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    groom[1]->SetParameter(ClumpModifier::RandomClumpCount, 4);
    groom[1]->SetParameter(ClumpModifier::BrushRadius, 2);
    Evaluate();
    Press(groom[1], DescID(ClumpModifier::CreateClumpsButton));
    Doc().SetActiveObject(groom[1]);
    Testing::Edit(groom[1], ClumpModifier::Mode, int(ClumpModifier::Clumps));
    // No test line sets this action: editing the mode has switched to the select tool.
    ASSERT_EQ(Doc().GetAction(), PluginId::EditGuidesSelectStrandsTool);
    // Coming down from 80 to 12 makes the strip more than six times larger on screen, which keeps
    // the clumps' centres apart in pixels.
    view_->LookAt(Vector(1, 12, 0.5), Vector(1, 0, 0.5));
    auto& clump = dynamic_cast<ClumpModifier&>(*PlModifier::FromObject(groom[1]));

    // Where the clumps' centre strands stand, found by selecting one strand at a time.
    const std::shared_ptr<Hair> output = GetPlugHair(groom[1], PlugId::OutputStrands);
    const std::vector<Quorvel::Plumara::StrandId> ids = output->GetStrandIds();
    std::vector<Vector> centres(clump.GetClumpCount());
    // A strand whose selection yields exactly one clump marks that clump's centre. Its tip is
    // stored, as the end nearest the camera, under the clump's index.
    for (int strand = 0; strand < std::ssize(ids); ++strand) {
        clump.SetSelectorStrandIds({ids[strand]}, true);
        if (const std::vector<int> selected = clump.GetSelectedClumps(); selected.size() == 1)
            centres[selected[0]] = GetHostValue(output->GetStrandPoints(strand, IHair::Object).back());
    }
    // Clears the selection left by the search, so the first click starts from nothing.
    clump.SetSelectorStrandIds({}, true);
    Evaluate();

    // A press with one pixel of movement. The assertion inside returns from the lambda only, so
    // the callers check the selected clump themselves.
    const auto click = [&](const Vector& world) {
        const Vector pixel = Pixel(world);
        Host::MouseGesture gesture;
        gesture.path = {{pixel.x, pixel.y}, {pixel.x + 1, pixel.y}};
        ASSERT_TRUE(Host::DragMouse(gesture));
        Evaluate();
    };
    // The amount, and the amount ramp at the root and at the tip.
    const auto shown = [&] {
        RampAttributeFunction ramp;
        ramp.Set(groom[1], ClumpModifier::SelectedAmountRamp);
        return std::tuple(GetNodeFloat(groom[1], ClumpModifier::SelectedAmount), ramp.Evaluate(0), ramp.Evaluate(1));
    };
    // The two states differ in all three values, so a parameter that fails to switch shows up
    // whichever it is.
    const auto global = std::tuple(1.0, 0.0f, 1.0f), overridden = std::tuple(0.5, 0.25f, 0.25f);

    click(centres[0]);
    ASSERT_EQ(clump.GetSelectedClumps(), std::vector<int>{0});
    EXPECT_EQ(shown(), global);
    Testing::Edit(groom[1], ClumpModifier::SelectedAmount, 0.5);
    GeData flat;
    // A single knot makes the ramp flat: it evaluates to 0.25 at 0 and at 1 alike.
    const double x = 0, y = 0.25;
    ASSERT_TRUE(InitializeSplineData(flat, 1, &x, &y));
    Testing::Edit(groom[1], ClumpModifier::SelectedAmountRamp, flat);
    EXPECT_EQ(shown(), overridden);

    // The second clump still shows the global values, so the edits above went to the first clump
    // alone; choosing that one again must bring them back.
    click(centres[1]);
    ASSERT_EQ(clump.GetSelectedClumps(), std::vector<int>{1});
    EXPECT_EQ(shown(), global);
    click(centres[0]);
    ASSERT_EQ(clump.GetSelectedClumps(), std::vector<int>{0});
    EXPECT_EQ(shown(), overridden);
    // z = 4 is off the strip. With nothing selected the parameters show the global values, which
    // the override must have left as they were.
    click(Vector(1, 0, 4));
    ASSERT_THAT(clump.GetSelectedClumps(), IsEmpty());
    EXPECT_EQ(shown(), global);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
