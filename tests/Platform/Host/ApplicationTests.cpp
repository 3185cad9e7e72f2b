/*
 * Covers the services around a document: the event queue, menus and commands, prompts, files and
 * plug-in modules. Events are queued by SpecialEventAdd and reach a registered listener only when
 * the test pumps them, after which the document is evaluated. Several helpers hand over what was
 * recorded and clear it, such as TakeCalls and ConsoleLines, so the place where a test calls them
 * decides what it sees. Failures come back as false, in some cases with a text in an error string.
 */
#include <filesystem>
#include <thread>

#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/MessageData.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "SampleStack.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Adds an event listener to the sample scene. A test registers its function with Listen before it
// pumps, and adds events under EventId to have the function called.
class HostApplication : public SampleStack {
protected:
    static constexpr int EventId = 2000030;

    /// Hands the first parameter of each of our events to a function.
    static void Listen(std::function<void(std::int64_t)> handle) {
        struct Listener : MessageData {
            bool CoreMessage(int id, const BaseContainer& message) override {
                // Core messages with other ids arrive here too and are passed over.
                if (id == EventId) handle(message.GetInt64(BFM_CORE_PAR1));
                return true;
            }
            std::function<void(std::int64_t)> handle;
        };
        // Registration takes ownership of the listener, so the function has to be moved in
        // beforehand.
        auto listener = std::make_unique<Listener>();
        listener->handle = std::move(handle);
        RegisterMessagePlugin(EventId, "Listener", 0, std::move(listener));
    }
};

TEST_F(HostApplication, EventsFromAnyThreadArriveInOrderBeforeOneEvaluation) {
    std::vector<std::int64_t> received;
    Listen([&](std::int64_t value) { received.push_back(value); });
    SpecialEventAdd(EventId, 1);
    // Joining the thread before going on fixes the order of the two events; the negative value
    // shows that the sign survives.
    std::thread([] { SpecialEventAdd(EventId, -2); }).join();
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(Host::PumpEvents());
    EXPECT_THAT(received, ElementsAre(1, -2));
    // Both events are handled before the scene is evaluated, so two events cost one execution and
    // not two.
    EXPECT_EQ(std::ranges::count(TakeCalls(), "execute"), 1);

    // A new time asks for one more round, and after that round nothing is left to do.
    Doc().SetTime(BaseTime(1, 30));
    EXPECT_TRUE(Host::PumpEventsOnce());
    EXPECT_FALSE(Host::PumpEventsOnce());
}

TEST_F(HostApplication, ALoopThatNeverRestsIsGivenUp) {
    // Handling an event adds the next one, so the queue never runs empty and only the limit of 10
    // ends the loop.
    Listen([](std::int64_t) { SpecialEventAdd(EventId); });
    SpecialEventAdd(EventId);
    EXPECT_FALSE(Host::PumpEvents(10));
}

// A scene that changes itself in every evaluation is given up soon, with the names of what keeps changing and what
// it keeps saying said once; one that moves on a frame in each round, as a recording does, runs to its end.
TEST_F(HostApplication, ARestlessSceneIsGivenUpByNameButAJobFromFrameToFrameRunsOn) {
    // Ten rounds beyond the limit, so the run that moves on in time can only finish if the limit
    // does not apply to it.
    const int last = Host::RestlessRoundLimit + 10;
    bool movesOn = false;
    Listen([&](std::int64_t frame) {
        GePrint("again");
        // Moving the sheet in each round is what keeps the scene changing; the time changes only
        // in the second case.
        sheet->SetRelPos({double(frame), 0, 0});
        if (movesOn) Doc().SetTime(BaseTime(int(frame), 30));
        if (frame < last) SpecialEventAdd(EventId, frame + 1);
    });
    const std::pair<bool, const char*> cases[] = {
        {false, "rest: \"Sheet\", \"Double\" and \"Shift\" change in every evaluation"}, {true, ""}};
    for (const auto& [moves, why] : cases) {
        movesOn = moves;
        // Clears the console so that the lines checked below come from this case alone.
        ConsoleLines();
        SpecialEventAdd(EventId, 1);
        String unrest;
        EXPECT_EQ(Host::PumpEvents(Host::MaximumRounds, &unrest), moves);
        EXPECT_THAT(unrest.Utf8(), HasSubstr(why));
        // The listener speaks once per round. The moving run handles frames 1 to last, so it
        // prints one line and then a count of last - 1; the other stops at the limit.
        const int said = moves ? last : Host::RestlessRoundLimit;
        EXPECT_THAT(ConsoleLines(), ElementsAre("again", "again (said " + std::to_string(said - 1) + " more times)"));
        // Giving up leaves the next event in the queue, and it must not run into the following
        // case.
        Host::ResetEvents();
    }
}

TEST_F(HostApplication, AnObjectFromAMenuIsPreparedSelectedAndUndoable) {
    EXPECT_FALSE(CallCommand(4242));
    ASSERT_TRUE(CallCommand(Sheet::Id));
    // The new object goes in front of the sheet and becomes the active one.
    ASSERT_EQ(Doc().GetActiveObject(), sheet->GetPred());
    // MSG_MENUPREPARE has to be the first message the new object receives.
    EXPECT_EQ(Doc().GetActiveObject()->GetNodeData<Sheet>()->messages.at(0).first, MSG_MENUPREPARE);
    Doc().DoUndo();
    EXPECT_EQ(Doc().GetFirstObject(), sheet);
}

TEST_F(HostApplication, AMenuCanBeAddedAfterThePlugInsMenu) {
    BaseContainer mine;
    mine.InsData(MENURESOURCE_COMMAND, "PLUGIN_CMD_1");
    mine.InsData(MENURESOURCE_COMMAND, "PLUGIN_CMD_2");
    BaseContainer& menu = *GetMenuResource("M_EDITOR");
    EXPECT_FALSE(SearchMenuResource(menu, "PLUGIN_CMD_2"));
    // The function gives the position of the plug-ins' menu, so the new submenu lands at that
    // position plus one. The search finds the command although it sits one level down.
    menu.InsDataAfter(MENURESOURCE_SUBMENU, mine, SearchPluginMenuResource());
    EXPECT_TRUE(SearchMenuResource(menu, "PLUGIN_CMD_2"));
    EXPECT_EQ(*menu.GetIndexData(SearchPluginMenuResource() + 1), GeData(mine));
}

TEST_F(HostApplication, PromptsTakeTheQueuedAnswersAndThenDecline) {
    Host::QueueAnswer(true);
    Host::QueueFileChoice(Filename("chosen"));
    EXPECT_TRUE(QuestionDialog("First?"));
    // Each queued answer serves one prompt; without one the question is declined.
    EXPECT_FALSE(QuestionDialog("Second?"));
    Filename file = "start";
    EXPECT_TRUE(FileSelect(file, FILESELECT::SAVE, "Save"));
    EXPECT_FALSE(FileSelect(file, FILESELECT::LOAD, "Load"));
    // The declined second dialog leaves the earlier choice in place.
    EXPECT_EQ(file, Filename("chosen"));
    // Prompts are recorded in the order they appeared, so index 2 is the first file dialog. Its
    // text is the name the variable held when the dialog opened.
    EXPECT_EQ(Host::TakePrompts().at(2).text, "start");
}

TEST_F(HostApplication, FilesAreToldFromFoldersAndListedInOrder) {
    const TemporaryFolder folder;
    for (const char* name : {"c", "a"}) WriteFile(folder.File(name), "");
    std::filesystem::create_directory(folder.File("b"));
    std::string listing;
    for (const auto& [name, isDirectory] : BrowseFiles(folder.Path()))
        listing += name.Utf8() + (isDirectory ? "/" : "");
    // The files were written as c and a, so the order comes from the listing. The slash marks b as
    // a folder.
    EXPECT_EQ(listing, "ab/c");
    // The flag asks for a folder, which a is not; without it a file is meant, which b is not.
    EXPECT_FALSE(GeFExist(folder.File("a"), true) || GeFExist(folder.File("b")));
    EXPECT_FALSE(Host::ReplaceFile(folder.File("b"), {"text"}));
    // The refused replacement leaves no additional file behind.
    EXPECT_EQ(BrowseFiles(folder.Path()).size(), 3u);
}

TEST_F(HostApplication, ModulesStartByPriorityEachWithItsOwnNamesAndResources) {
    String error;
    ASSERT_TRUE(Host::LoadModules(BuildPath("test-plugins"), &error) && Host::StartModules(&error)) << error;
    // Module 2 comes before module 1 in both phases, and both have started before either is asked
    // for its menu.
    EXPECT_THAT(ConsoleLines(), ElementsAre("2 start", "1 start", "2 menu", "1 menu"));
    EXPECT_EQ(GetObjectName(2000101), "First class");
    EXPECT_EQ(GetObjectName(2000102), "Second class");
    EXPECT_EQ(AddObject(2000102).GetParameter(2001), GeData(2));
    // The arguments b and c are missing from what comes back, while the rest keeps its order.
    EXPECT_THAT(Host::SendCommandLine({"a", "b", "c", "d"}), ElementsAre("a", "d"));
}

TEST_F(HostApplication, AModuleThatIsRefusedOrMissingIsReported) {
    String error;
    EXPECT_FALSE(Host::LoadModule("Missing.so", &error));
    EXPECT_THAT(error.Utf8(), HasSubstr("Missing.so"));

    Host::RefuseRegistration(2000102);
    ASSERT_TRUE(Host::LoadModules(BuildPath("test-plugins")));
    EXPECT_FALSE(Host::StartModules(&error));
    EXPECT_THAT(error.Utf8(), HasSubstr("Second did not start"));
    // A failed start does not hold up the others: module 1 still starts and builds its menu, while
    // module 2 gets no menu call.
    EXPECT_THAT(ConsoleLines(), ElementsAre("2 start", "1 start", "1 menu"));
}

}  // namespace
}  // namespace Quorvel::Testing
