// No exception may reach the host: each class that the plug-in registers, and each dialog, custom GUI and user area
// that it shows, goes to the host inside a guard that logs the exception as an error and answers failure.

#include <gmock/gmock.h>

#include <stdexcept>
#include <typeinfo>

#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedUserArea.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/MemoryHoard.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using Testing::LeaveLittleMemory;
using Testing::MemoryHoard;

// The name comes from the object's dynamic type, since typeid on a reference to a polymorphic
// class looks through to the real one. A factory that returns a base pointer is thus judged by
// what it made. GuardedDialog<ThrowingDialog> passes, a bare ThrowingDialog does not. A guard
// class has to keep "Guarded" in its name to be recognised here.
bool IsGuarded(const auto& instance) {
    return std::string_view(typeid(instance).name()).find("Guarded") != std::string_view::npos;
}

/// A dialog and the user areas in it.
void ExpectGuarded(const GeDialog& dialog) {
    // Puts the window title into the failure text, as one test may pass many dialogs through here.
    SCOPED_TRACE(dialog.GetWindowTitle().Utf8());
    EXPECT_TRUE(IsGuarded(dialog));
    for (const Host::Gadget& gadget : dialog.GetGadgets()) {
        // Gadgets without a user area have no object of their own to check here.
        if (gadget.userArea) {
            EXPECT_TRUE(IsGuarded(*gadget.userArea));
        }
    }
}

class HostGuards : public Testing::PluginTest {};

TEST_F(HostGuards, StandBeforeEveryClassOfThePlugin) {
    // Counts only the plug-ins whose class was really checked, so that the loop cannot pass by
    // finding nothing to look at.
    int checked = 0;
    for (const std::shared_ptr<const BasePlugin>& plugin : GetPlugins()) {
        if (plugin->isBuiltIn) continue;
        SCOPED_TRACE(plugin->name.Utf8());
        // The order of the branches matters: a custom data type is looked up by its id before the
        // allocator or the instance is considered, and only an entry of type CUSTOMGUI may be cast
        // to CustomGuiData.
        if (plugin->type == PLUGINTYPE::CUSTOMDATATYPE) {
            EXPECT_TRUE(IsGuarded(*CustomDataTypeClass::Find(plugin->id)));
        } else if (plugin->allocator) {
            // What the allocator makes is checked, not the allocator itself.
            EXPECT_TRUE(IsGuarded(*plugin->allocator()));
        } else if (plugin->type == PLUGINTYPE::CUSTOMGUI) {
            // The class, each GUI that it makes and the user areas inside that.
            auto& guiClass = static_cast<CustomGuiData&>(*plugin->instance);
            EXPECT_TRUE(IsGuarded(guiClass));
            // A guarded class could still hand out bare GUIs, so one is made and laid out. The
            // layout has to come before ExpectGuarded, which sees only the gadgets that the dialog
            // holds by then. Both steps are asserted because the lines after them use the GUI.
            const std::unique_ptr<iCustomGui> gui = guiClass.Alloc(BaseContainer());
            ASSERT_NE(gui, nullptr);
            ASSERT_TRUE(gui->CreateLayout());
            ExpectGuarded(*gui);
        } else if (plugin->instance) {
            EXPECT_TRUE(IsGuarded(*plugin->instance));
        } else {
            // Nothing to instantiate, so the entry is left out of the count.
            continue;
        }
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

TEST_F(HostGuards, StandBeforeEveryDialogOfTheCommands) {
    // A command with a dialog opens it when a layout is restored.
    for (const std::shared_ptr<const BasePlugin>& plugin : GetPlugins())
        if (!plugin->isBuiltIn && plugin->type == PLUGINTYPE::COMMAND)
            static_cast<CommandData&>(*plugin->instance).RestoreLayout(nullptr);
    // The answers of RestoreLayout are ignored: a command without a dialog just adds nothing to
    // this list. The pointers are not used after the reset below.
    const std::vector<GeDialog*> dialogs = Host::GetOpenDialogs();
    for (const GeDialog* dialog : dialogs) ExpectGuarded(*dialog);
    EXPECT_GE(dialogs.size(), 4);
    Host::ResetDialogs();
}

// Its text is what the expected log lines carry after "failed: ".
struct Broken : std::runtime_error {
    Broken() : std::runtime_error("broken") {}
};

struct ThrowingCommand : CommandData {
    bool Execute(BaseDocument*, GeDialog*) override { throw Broken(); }
};
struct ThrowingMessage : MessageData {
    bool CoreMessage(int, const BaseContainer&) override { throw Broken(); }
};
struct ThrowingTool : ToolData {
    bool MouseInput(BaseDocument*, BaseContainer&, BaseDraw*, EditorWindow*, const BaseContainer&) override {
        throw Broken();
    }
};
struct ThrowingTag : TagData {
    EXECUTIONRESULT Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, int, EXECUTIONFLAGS) override {
        throw Broken();
    }
    // The text of std::bad_alloc differs between standard libraries, so the tests match only the
    // start of the lines that it causes.
    bool Read(GeListNode*, HyperFile*, int) override { throw std::bad_alloc(); }
};
struct ThrowingDataType : CustomDataTypeClass {
    int GetId() const override { return 1; }
    const char* GetResourceSym() const override { return "throwing"; }
    std::unique_ptr<CustomDataType> AllocData() const override { throw Broken(); }
    bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) const override { throw Broken(); }
    int Compare(const CustomDataType*, const CustomDataType*) const override { throw Broken(); }
    bool WriteData(const CustomDataType*, HyperFile*) const override { throw Broken(); }
    // An int is no std::exception and has no text, so the expected line is "ReadData failed" with
    // no reason after it.
    bool ReadData(CustomDataType*, HyperFile*, int) const override { throw 7; }
};

struct ThrowingArea : GeUserArea {
    void DrawMsg(int, int, int, int, const BaseContainer&) override { throw Broken(); }
    bool InputEvent(const BaseContainer&) override { throw Broken(); }
};
constexpr int ThrowingGuiId = 1000001;
struct ThrowingGui : iCustomGui {
    bool SetData(const TriState<GeData>&) override { throw Broken(); }
    TriState<GeData> GetData() override { throw Broken(); }
};
// The id and the symbol are answered normally, so the class can be registered and found. Only the
// later callbacks throw.
struct ThrowingGuiData : CustomGuiData {
    int GetId() const override { return ThrowingGuiId; }
    const char* GetResourceSym() const override { return "THROWING"; }
    std::vector<int> GetResourceDataType() const override { throw Broken(); }
    std::unique_ptr<iCustomGui> Alloc(const BaseContainer&) override { throw Broken(); }
};
struct ThrowingDialog : GeDialog {
    enum { Button = 1, Area, Gui };

    ThrowingDialog() { SetTitle("Thrower"); }
    bool CreateLayout() override {
        AddButton(Button, 0, 0, 0, "Go");
        AddUserArea(Area, 0, 10, 10);
        AttachUserArea(area, Area);
        // The layout succeeds only if the GUI could not be made: Alloc throws, its guard answers
        // null, and AddCustomGui must pass that on as a failure.
        return !AddCustomGui(Gui, ThrowingGuiId, {}, 0, 0, 0, {});
    }
    bool InitValues() override {
        if (failsToOpen) throw std::bad_alloc();
        return true;
    }
    bool Command(int, const BaseContainer&) override { throw Broken(); }
    int Message(const BaseContainer& message, BaseContainer& result) override {
        // Only the loss of focus throws. Other messages take the usual path, so the dialog can
        // still be opened and clicked.
        if (message.GetId() == BFM_LOSTFOCUS) throw Broken();
        return GeDialog::Message(message, result);
    }
    bool CoreMessage(int, const BaseContainer&) override { throw Broken(); }
    void Timer(const BaseContainer&) override { throw Broken(); }

    GuardedUserArea<ThrowingArea> area;
    // Starts true so that the first opening fails in InitValues; the test clears it for the
    // second.
    bool failsToOpen = true;
};

TEST_F(HostGuards, KeepTheHostsDialogsGoing) {
    // Registered before the dialog opens, because CreateLayout asks for the GUI by this id.
    ASSERT_TRUE(RegisterCustomGuiPlugin("Throwing", 0, std::make_unique<GuardedCustomGuiData<ThrowingGuiData>>()));
    const Testing::LogCapture log;
    GuardedDialog<ThrowingDialog> dialog;
    // This opening gets through CreateLayout, which logs DrawMsg and Alloc, and then fails in
    // InitValues. The second opening logs the first two again, hence the repeated pair in the list
    // below.
    EXPECT_FALSE(dialog.Open(DLG_TYPE::ASYNC, 1));
    EXPECT_FALSE(dialog.IsOpen());
    dialog.failsToOpen = false;
    ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));

    EXPECT_TRUE(Host::Click(dialog, ThrowingDialog::Button));
    EXPECT_TRUE(Host::Click(dialog, ThrowingDialog::Area));
    Host::TakeFocusFrom(dialog);
    Host::SendToDialogs(1, BaseContainer());
    dialog.SetTimer(10);
    Host::TickDialogTimers();
    GuardedCustomGui<ThrowingGui> gui;
    EXPECT_FALSE(gui.SetData({}));
    EXPECT_EQ(gui.GetData().GetValue().GetType(), DA_NIL);
    EXPECT_THAT(GuardedCustomGuiData<ThrowingGuiData>().GetResourceDataType(), IsEmpty());
    // The list is exact and in order of the calls above. Lines from the dialog's own callbacks
    // begin with its title, "Thrower: ", while those of the user area and the GUI classes have no
    // prefix.
    EXPECT_THAT(log.Errors(),
                ElementsAre("DrawMsg failed: broken", "Alloc failed: broken", HasSubstr("Thrower: InitValues failed: "),
                            "DrawMsg failed: broken", "Alloc failed: broken", "Thrower: Command failed: broken",
                            "InputEvent failed: broken", "Thrower: Message failed: broken",
                            "Thrower: CoreMessage failed: broken", "Thrower: Timer failed: broken",
                            "SetData failed: broken", "GetData failed: broken", "GetResourceDataType failed: broken"));
    // The exceptions since the second opening have not closed the dialog.
    EXPECT_TRUE(dialog.IsOpen());
    dialog.Close();
}

TEST_F(HostGuards, AnswerFailureAndLogTheError) {
    const Testing::LogCapture log;
    BaseContainer settings;
    EXPECT_FALSE(GuardedCommand<ThrowingCommand>().Execute(nullptr, nullptr));
    EXPECT_FALSE(GuardedMessage<ThrowingMessage>().CoreMessage(1, settings));
    EXPECT_FALSE(GuardedTool<ThrowingTool>().MouseInput(nullptr, settings, nullptr, nullptr, settings));
    GuardedTag<ThrowingTag> tag;
    // A tag's Execute answers OK even after an exception, so the log line is the only sign of it
    // here.
    EXPECT_EQ(tag.Execute(nullptr, nullptr, nullptr, nullptr, 0, {}), EXECUTIONRESULT::OK);
    EXPECT_FALSE(tag.Read(nullptr, nullptr, 0));
    const GuardedDataType<ThrowingDataType> dataType;
    EXPECT_EQ(dataType.AllocData(), nullptr);
    EXPECT_FALSE(dataType.CopyData(nullptr, nullptr, nullptr));
    // Zero would mean equal, so a comparison that failed must not answer it.
    EXPECT_NE(dataType.Compare(nullptr, nullptr), 0);
    EXPECT_FALSE(dataType.WriteData(nullptr, nullptr));
    EXPECT_FALSE(dataType.ReadData(nullptr, nullptr, 0));
    EXPECT_THAT(log.Errors(),
                ElementsAre("Execute failed: broken", "CoreMessage failed: broken", "MouseInput failed: broken",
                            "Execute failed: broken", HasSubstr("Read failed: "), "AllocData failed: broken",
                            "CopyData failed: broken", "Compare failed: broken", "WriteData failed: broken",
                            "ReadData failed"));
}

// The address sanitizer ends the program where an allocation fails, so this runs in the release build alone.
#if !defined(PLUMARA_ADDRESS_SANITIZER)
// A callback that memory runs out in answers failure, though the error cannot be logged then. Memory runs out in a
// process of its own.
TEST_F(HostGuards, AnswerFailureWhenMemoryHasRunOut) {
    // In this style the child process runs the test binary afresh up to the death test, instead of
    // going on from a bare fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [&] {
        // Made while there is still memory, so that building the name is not what fails.
        const String owner("Hair object with a long name");
        MemoryHoard hoard;
        ASSERT_TRUE(LeaveLittleMemory());
        // Both start at the values that the guard must not leave behind or cause: an answer still
        // true would mean that the assignment never happened.
        bool answer = true, threw = false;
        try {
            answer = GuardCallback(owner, "GetVirtualObjects", false, [&] {
                // If Fill came back normally, the callback would answer true and the test would
                // fail, so passing needs an exception from here.
                hoard.Fill();
                return true;
            });
        } catch (...) {
            threw = true;
        }
        // Memory is given back before the expectations, since reporting a failure allocates.
        hoard.Free();
        EXPECT_FALSE(threw);
        EXPECT_FALSE(answer);
    };
    // The child's failures reach the parent through the exit code: HasFailure gives 0 when all
    // held and 1 otherwise. A failed ASSERT_TRUE in the lambda only returns from it, so exit is
    // still reached with 1.
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
