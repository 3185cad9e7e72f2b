/*
 * Operates dialogs without a screen, through functions that click gadgets and enter values as a
 * user would. Input reaches a dialog's Command, which may rebuild the layout, close the dialog or
 * pass the action on to its parent. A progress dialog adds a worker thread, and a custom gui adds
 * the way from a click to a parameter and back. The tests create a Host::Application first, and as
 * it is declared before the dialogs it is also destroyed after them.
 */
#include <gmock/gmock.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Dialogs/GeUserArea.h"
#include "Platform/Host/Dialogs/ParameterGui.h"
#include "Platform/Host/Dialogs/ProgressDialog.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Registry.h"

using namespace testing;

namespace {

/// Rebuilds its grid of pictures whenever one is clicked.
struct Picker : GeDialog {
    // The ids count on from 10, so Picture is 12, the number in the error message expected below.
    enum { Grid = 10, Cell, Picture, Slider, Field, Cancel };

    bool CreateLayout() override {
        SetTitle("Picker");
        SetTimer(10);
        GroupBegin(Grid, BFH_SCALEFIT, 1, 0);
        GroupEnd();
        AddEditSlider(Slider, 0);
        // The last argument lets an entered value go beyond the slider's 5: the test enters 50 and
        // gets 10.
        SetFloat(Slider, 1, 0.1, 5, 0.01, 10);
        AddEditText(Field, 0);
        AddButton(Cancel, 0, 0, 0, "Cancel");
        return FillGrid();
    }

    // Empties the group before filling it, so repeated calls do not pile up pictures.
    // LayoutChanged has to follow once the new content is complete.
    bool FillGrid() {
        BaseContainer settings;
        settings.SetBool(BITMAPBUTTON_BUTTON, true);
        settings.SetString(BITMAPBUTTON_TOOLTIP, "Fur");
        LayoutFlushGroup(Grid);
        GroupBegin(Cell, 0, 1, 1);
        AddCustomGui(Picture, CUSTOMGUI_BITMAPBUTTON, "", 0, 32, 32, settings);
        GroupEnd();
        return LayoutChanged(Grid);
    }

    bool Command(int id, const BaseContainer& message) override {
        // A double click is recorded as the negative id, which tells it apart from a plain one in
        // the same list.
        commands.push_back(message.GetBool(BFM_INPUT_DOUBLECLICK) ? -id : id);
        // A click on the picture thus replaces the very gadget that sent the command.
        return id == Cancel ? Close() : FillGrid();
    }
    // The comparison adds 1 for a change event and 0 for others; the result is true once a change
    // has been counted.
    bool CoreMessage(int id, const BaseContainer&) override { return changes += id == EVMSG_CHANGE; }
    void Timer(const BaseContainer&) override { ++ticks; }

    std::vector<int> commands;
    int changes = 0, ticks = 0;
};

TEST(Dialogs, GadgetsAreWorkedWhileTheDialogIsOpenAndTheyAreEnabled) {
    const Host::Application application;
    Picker picker;
    ASSERT_TRUE(picker.Open(DLG_TYPE::ASYNC, 1));
    ASSERT_EQ(Host::FindDialog("Picker"), &picker);
    // A double click arrives as a plain click followed by a double one. The first already rebuilds
    // the picture, and the second must still get through.
    EXPECT_TRUE(Host::DoubleClick(picker, Host::FindButton(picker, "Fur")));
    EXPECT_TRUE(Host::EnterValue(picker, Picker::Slider, 50));
    EXPECT_EQ(picker.FindGadget(Picker::Slider)->value, 10.0);
    EXPECT_THAT(picker.commands, ElementsAre(Picker::Picture, -Picker::Picture, Picker::Slider));
    // One gadget for each id of the enum: three rebuilds have left no duplicates.
    EXPECT_THAT(picker.GetGadgets(), SizeIs(6));

    String error;
    // Disabling the surrounding group is enough to disable the picture inside it.
    picker.Enable(Picker::Cell, false);
    EXPECT_FALSE(Host::Click(picker, Picker::Picture, &error));
    EXPECT_EQ(error, "Gadget 12 is disabled");
    // A text field takes no number, and a slider cannot be clicked.
    EXPECT_FALSE(Host::EnterValue(picker, Picker::Field, 3) || Host::Click(picker, Picker::Slider));

    EventAdd();
    Host::PumpEventsOnce();
    EXPECT_TRUE(Host::Click(picker, Picker::Cancel));
    EventAdd();
    Host::PumpEventsOnce();
    // The second event came after the dialog had closed, so neither counter moved again.
    EXPECT_THAT(std::pair(picker.changes, picker.ticks), Pair(1, 1));
    EXPECT_FALSE(Host::Click(picker, Picker::Cancel) || Host::FindDialog("Picker"));
}

TEST(Dialogs, ProgressRunsOnAWorkerUntilItIsCancelled) {
    struct Export : ProgressDialog {
        String GetTitle() const override { return "Export"; }
        void Main(C4DThread* thread) override {
            // Running on the main thread counts as a failure, so a normal return proves that a
            // worker was used.
            if (GeIsMainThread() || fails) throw std::runtime_error("failed");
            for (steps = 0; steps < 10 && !thread->TestBreak();) SetProgress(++steps / 10.0);
        }

        int steps = 0;
        bool fails = false;
    };
    const Host::Application application;
    Export dialog;
    ASSERT_TRUE(dialog.Open(DLG_TYPE::MODAL, 0));
    EXPECT_EQ(dialog.steps, 10);

    Host::SetModalHandler([&](GeDialog& open) {
        EXPECT_TRUE(GeIsMainThread());
        // Progress of 0.1 and 0.2 passes, and 0.3 is the first above 0.25, so the run ends after 3
        // steps. The exact count needs the handler to have its turn before the worker takes
        // another step.
        if (dialog.GetProgress() > 0.25) Host::Click(open, IDC_CANCEL);
    });
    dialog.Open(DLG_TYPE::MODAL, 0);
    EXPECT_EQ(dialog.steps, 3);
    dialog.fails = true;
    // The exception leaves the worker and comes out of Open on the calling thread, with the dialog
    // closed.
    EXPECT_THROW(dialog.Open(DLG_TYPE::MODAL, 0), std::runtime_error);
    EXPECT_FALSE(dialog.IsOpen());
}

/// A switch that is a user area.
struct SwitchGui : iCustomGui {
    static constexpr int AreaId = 5;

    struct Area : GeUserArea {
        void DrawMsg(int, int, int x2, int y2, const BaseContainer&) override {
            DrawText(isOn ? "On" : "Off", x2 / 2, y2 / 2, DRAWTEXT_HALIGN_CENTER);
        }
        // The area only reports the click, under its own id, and leaves isOn alone.
        bool InputEvent(const BaseContainer&) override {
            SendParentMessage(MakeAction(GetId(), {}));
            return true;
        }

        bool isOn = false;
    };

    // Builds the message that both levels send: the id tells the parent who acted, and the value
    // is what is wanted.
    static BaseContainer MakeAction(int id, GeData value) {
        BaseContainer action(BFM_ACTION);
        action.SetInt32(BFM_ACTION_ID, id);
        action.SetData(BFM_ACTION_VALUE, std::move(value));
        return action;
    }

    bool CreateLayout() override { return AddUserArea(AreaId, 0, 300, 20) && AttachUserArea(area, AreaId); }
    // Asks for the opposite state under the gui's own id. The state itself changes only when the
    // host answers with SetData, so the display follows the parameter.
    bool Command(int, const BaseContainer&) override { return SendParentMessage(MakeAction(GetId(), !area.isOn)); }
    bool SetData(const TriState<GeData>& data) override {
        area.isOn = data.GetValue().GetBool();
        // The shapes still show the old text until the area is drawn again.
        area.Redraw();
        return true;
    }

    Area area;
};

TEST(Dialogs, ACustomGuiChangesItsParameterThroughTheHost) {
    struct SwitchData : CustomGuiData {
        int GetId() const override { return 1000001; }
        const char* GetResourceSym() const override { return "SWITCH"; }
        // Only boolean parameters may use this gui, which is why the row for the real parameter
        // 2001 ends up without one.
        std::vector<int> GetResourceDataType() const override { return {DTYPE_BOOL}; }
        std::unique_ptr<iCustomGui> Alloc(const BaseContainer&) override { return std::make_unique<SwitchGui>(); }
    };
    const Host::Application application;
    RegisterCustomGuiPlugin("Switch", 0, std::make_unique<SwitchData>());
    // Both lines ask for the gui by the id that GetId returns.
    Host::AddDescriptionText("Olamp", "bool 2000 \"Lit\" gui=1000001\nreal 2001 \"Power\" gui=1000001");
    RegisterObjectPlugin(1000002, "Lamp", 0, {}, "Olamp");
    BaseObject& lamp = *GetActiveDocument()->InsertObject(BaseObject::Alloc(1000002));

    Host::ParameterGui row(lamp, 2000);
    ASSERT_TRUE(row.GetGui());
    EXPECT_TRUE(Host::Click(*row.GetGui(), SwitchGui::AreaId));
    EXPECT_TRUE(lamp.GetParameter(2000).GetBool());
    // A single shape with the new text shows that the value came back through SetData and that the
    // redraw replaced "Off".
    EXPECT_THAT(static_cast<SwitchGui*>(row.GetGui())->area.GetShapes(),
                ElementsAre(Field(&GeUserArea::Shape::text, "On")));
    EXPECT_FALSE(Host::ParameterGui(lamp, 2001).GetGui());
}

}  // namespace
