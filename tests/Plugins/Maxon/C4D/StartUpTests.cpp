#include <filesystem>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AboutPlumaraDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Main.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/PluginTest.h"
#include "Support/Python/ProbeContext.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

class StartUp : public PluginTest {
protected:
    void SetUp() override {}

    const std::string log_ = folder_.File("PlumaraC4D.log");
};

TEST_F(StartUp, TheBuiltModuleLoadsLogsAndRunsItsCommand) {
    String error;
    ASSERT_TRUE(Host::LoadModule(BuildPath("plugins/Plumara/Plumara.so"), &error)) << error;
    ASSERT_TRUE(Host::StartModules(&error)) << error;
    EXPECT_THAT(ReadFile(log_),
                MatchesRegex("\nLog starts on [-0-9]{10} [:0-9]{8}, Plumara 1.0.0 Release, built with .+, "
                             "loaded from .*/plugins/Plumara\n"));
    EXPECT_TRUE(CallCommand(PluginId::AboutPlumaraCommand));
    EXPECT_THAT(Host::TakeConsoleLines(), ElementsAre("--- Plumara: PLUMARA C4D v1.0.0"));
}

TEST_F(StartUp, TheProgramLoadsTheModuleAndAScriptWorksItsDialog) {
    WriteFile(folder_.File("test.py"), R"(
import host
host.call_command(1050488)
about = host.dialog("About Plumara C4D")
print(about[2003])
about.click("Close")
assert not about.is_open)");
    const std::string command =
        "cd '" + folder_.Path() + "' && TMPDIR=. '" + BuildPath("bin/plumara-host") + "' test.py >out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_THAT(ReadFile(folder_.File("out")), HasSubstr("PLUMARA C4D v1.0.0\n"));
    EXPECT_THAT(ReadFile(log_), StartsWith("\nLog starts on "));
}

TEST_F(StartUp, ScriptsCountTheErrorsAndWarningsOfTheLog) {
    ASSERT_TRUE(StartPlugin());
    ::Quorvel::Plumara::Testing::ProbeContext context;
    ASSERT_TRUE(context.InitFromPythonScript(
        "import quorvel_ruvo as r\nr.ResetLogErrorCount(), r.ResetLogWarningCount()", nullptr));
    QV_LOG_ERROR("one");
    QV_LOG_WARNING("two");
    QV_LOG_WARNING("three");
    ASSERT_TRUE(context.InitFromPythonScript(
        "import quorvel_ruvo as r\ncounts = r.ResetLogErrorCount(), r.ResetLogWarningCount(), r.ResetLogErrorCount()",
        nullptr));
    EXPECT_EQ(context.Global("counts"), "(1, 2, 0)");
}

TEST_F(StartUp, TheHostsRunningInterpreterGetsTheSolverModule) {
    WriteFile(folder_.File("test.py"), R"(
import ctypes, os, sys
plugin = ctypes.PyDLL(sys.argv[1], mode=os.RTLD_NOLOAD | os.RTLD_NOW)
plugin.initquorvel_ruvo()
import quorvel_ruvo
plugin.initquorvel_ruvo()
assert sys.modules["quorvel_ruvo"] is quorvel_ruvo
print(quorvel_ruvo.__doc__, quorvel_ruvo.Vector3(1, 2, 3))
try:
    quorvel_ruvo.Solver()
except RuntimeError as error:
    print(error))");
    const std::string command = "cd '" + folder_.Path() + "' && TMPDIR=. '" + BuildPath("bin/plumara-host") +
                                "' test.py '" + BuildPath("plugins/Plumara/Plumara.so") + "' >out";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder_.File("out"));
    EXPECT_EQ(ReadFile(folder_.File("out")), "Quorvel Ruvo Solver [1, 2, 3]\nLibrary not loaded\n");
}

TEST_F(StartUp, ClassesAreRegisteredInTheOrderOfTheirIdsWithNamesAndIcons) {
    ASSERT_TRUE(StartPlugin());
    const std::string ids = ReadFile(SourcePath("src/Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"));
    std::size_t previous = 0;
    for (const auto& plugin : GetPlugins()) {
        if (plugin->isBuiltIn) continue;
        SCOPED_TRACE(plugin->id);
        previous = ids.find("= " + std::to_string(plugin->id), previous);
        ASSERT_NE(previous, ids.npos);
        EXPECT_NE(plugin->name, "StrNotFound");
        EXPECT_TRUE(!plugin->icon || plugin->icon->GetBw() > 0);
    }
    EXPECT_GT(previous, 0);
}

TEST_F(StartUp, ARefusedRegistrationEndsIt) {
    Host::RefuseRegistration(PluginId::AboutPlumaraCommand);
    EXPECT_FALSE(StartPlugin());
    EXPECT_THAT(Host::TakeConsoleLines(), ElementsAre("RegisterAboutPlumaraCommand() failed!"));
    EXPECT_FALSE(FindPlugin(PluginId::AboutPlumaraDialogCommand));
}

TEST_F(StartUp, ARefusedMessagePluginIsReportedUnderItsShortName) {
    Host::RefuseRegistration(PluginId::CoreMessage);
    EXPECT_FALSE(StartPlugin());
    EXPECT_THAT(Host::TakeConsoleLines(), ElementsAre("RegisterCoreMessage() failed!"));
    EXPECT_TRUE(FindPlugin(PluginId::AboutPlumaraCommand));
}

TEST_F(StartUp, AnswersTheHostsMessages) {
    ASSERT_TRUE(StartPlugin());
    int priority = 0;
    EXPECT_TRUE(PluginMessage(C4DMSG_PRIORITY, &priority));
    EXPECT_EQ(priority, 20001);
    EXPECT_TRUE(PluginMessage(C4DPL_INIT_SYS, nullptr));
    C4DPL_CommandLineArgs noArguments;
    EXPECT_FALSE(PluginMessage(C4DPL_COMMANDLINEARGS, &noArguments));
    EXPECT_FALSE(PluginMessage(C4DPL_BUILDMENU, nullptr));
    EXPECT_FALSE(PluginMessage(77, nullptr));
}

TEST_F(StartUp, ALogBelowTheLimitIsContinued) {
    WriteFile(log_, std::string(999'999, 'x'));
    ASSERT_TRUE(StartPlugin());
    EXPECT_EQ(ReadFile(log_).find("\nLog starts"), 999'999);
}

TEST_F(StartUp, AFullLogIsStartedAfresh) {
    WriteFile(log_, std::string(1'000'000, 'x'));
    ASSERT_TRUE(StartPlugin());
    EXPECT_EQ(ReadFile(log_).find("\nLog starts"), 0);
}

TEST_F(StartUp, ALinkPlantedAsTheLogIsNotFollowed) {
    WriteFile(folder_.File("victim"), "precious");
    std::filesystem::create_symlink(folder_.File("victim"), log_);
    ASSERT_TRUE(StartPlugin());
    QV_LOG_ERROR("entry");
    EXPECT_EQ(ReadFile(folder_.File("victim")), "precious");
}

TEST_F(StartUp, EntriesReachTheConsoleAndTheFile) {
    ASSERT_TRUE(StartPlugin());
    QV_LOG_ERROR("é😀");
    QV_LOG_WARNING("");
    QV_LOG_INFO("abc");
    QV_LOG_VERBOSE("chatter");
    EXPECT_THAT(TakeConsole(), ElementsAre("Plumara Error: é😀", "Plumara Warning: ", "Plumara: abc"));
    EXPECT_THAT(ReadFile(log_), AllOf(HasSubstr("error: é😀"), HasSubstr("abc"), Not(HasSubstr("chatter"))));
}

TEST_F(StartUp, AFailedCheckIsShownOnce) {
    ASSERT_TRUE(StartPlugin());
    for (int i = 0; i < 3; ++i) QV_ASSERT(i < 0);
    const std::vector<Host::Prompt> boxes = Host::TakePrompts();
    ASSERT_THAT(boxes, SizeIs(1));
    EXPECT_THAT(boxes[0].text.Utf8(), MatchesRegex("Plumara Error\n.*StartUpTests.cpp\\([0-9]+\\):\n.*i < 0.*"));
}

using Plugin = PluginTest;

TEST_F(Plugin, ConsoleLinesAreBounded) {
    PlAssert(true, "silent");
    PlAssert(false, "%d", 5);
    PlPrintf(("%s" + std::string(2000, 'y')).c_str(), "x");
    EXPECT_THAT(Host::TakeConsoleLines(),
                ElementsAre("--- Plumara: 5", AllOf(SizeIs(1023), StartsWith("--- Plumara: xyy"))));
}

TEST_F(Plugin, TheAboutDialogOpensOnceAndCloses) {
    ASSERT_TRUE(CallCommand(PluginId::AboutPlumaraDialogCommand));
    ASSERT_TRUE(CallCommand(PluginId::AboutPlumaraDialogCommand));
    ASSERT_THAT(Host::GetOpenDialogs(), SizeIs(1));
    GeDialog* dialog = Host::FindDialog("About Plumara C4D");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->FindGadget(AboutPlumaraDialog::VersionText)->text, "PLUMARA C4D v1.0.0");
    const auto& logo = dynamic_cast<BitmapButtonCustomGui&>(*dialog->FindGadget(AboutPlumaraDialog::Logo)->customGui);
    EXPECT_EQ(logo.GetImage().GetBw(), 256);
    EXPECT_TRUE(Host::Click(*dialog, Host::FindButton(*dialog, "Close")));
    EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(Plugin, IconsComeFromTheResources) {
    EXPECT_THAT(AutoIcon::MakePath("Curl", true).Utf8(), EndsWith("/Plumara/res/icons/CurlSelected.png"));
    const AutoIcon icon("CurlSine");
    EXPECT_TRUE(icon.GetBitmap()->HasAlpha());
    EXPECT_EQ(icon.GetBitmap()->GetData(BASEBITMAP_DATA_GUIPIXELRATIO).GetFloat(), 2);
    EXPECT_EQ(AutoIcon("Missing").GetBitmap()->GetBw(), 0);
}

TEST_F(Plugin, OnlyModifiersCountAsOperators) {
    EXPECT_THAT(GetOperatorTypeIdMap(),
                AllOf(SizeIs(40), IsSupersetOf({Pair(0, 1050520), Pair(5, 0), Pair(24, 1051378)})));
    EXPECT_TRUE(IsPlumara(PluginId::BakedHairModifier));
    EXPECT_FALSE(IsPlumara(PluginId::HairObject));
    EXPECT_FALSE(IsPlumara(AddObject(Onull)));
    EXPECT_FALSE(IsPlumara(nullptr));
    EXPECT_FALSE(IsPlumara(0));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
