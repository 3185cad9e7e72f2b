/*
 * Starts the Plumara plugin in several ways and checks what it leaves behind: registered classes,
 * console lines, the log file, descriptions, icons and the Python module. Tests on `StartUp` begin
 * with nothing started, so that they can first plant a log or refuse a registration; they then
 * call `StartPlugin()`, load the built module, or run the host program as a process of its own.
 * The tests on `Plugin` use the base fixture's own set-up. One table of expected classes drives
 * both the registration test and the resource test, which also read ids and icon names out of the
 * source tree.
 */
#include <filesystem>
#include <regex>
#include <sstream>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/DataTypes.h"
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
    // Leaves out the base's set-up on purpose: whatever a test wants to find in place at start-up
    // must be arranged before it calls `StartPlugin()` itself.
    void SetUp() override {}

    // `folder_` comes from the base and is constructed before this member, so its path can be used
    // here.
    const std::string log_ = folder_.File("PlumaraC4D.log");
};

TEST_F(StartUp, TheBuiltModuleLoadsLogsAndRunsItsCommand) {
    String error;
    ASSERT_TRUE(Host::LoadModule(BuildPath("plugins/Plumara/Plumara.so"), &error)) << error;
    ASSERT_TRUE(Host::StartModules(&error)) << error;
    // The pattern must match the whole file, so the log holds an empty line and one start line,
    // nothing more. "Release" is literal: a module built in another configuration fails here.
    EXPECT_THAT(ReadFile(log_),
                MatchesRegex("\nLog starts on [-0-9]{10} [:0-9]{8}, Plumara 1.0.0 Release, built with .+, "
                             "loaded from .*/plugins/Plumara\n"));
    EXPECT_TRUE(CallCommand(PluginId::AboutPlumaraCommand));
    // `ElementsAre` allows this line alone, so loading and starting must not have left lines of
    // their own.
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
    // The `cd` comes first because `TMPDIR=.`, `test.py` and `out` are all relative: the log then
    // lands in the test's folder, where `log_` points. If the `cd` fails, `&&` keeps the host from
    // running and the status is not 0.
    const std::string command =
        "cd '" + folder_.Path() + "' && TMPDIR=. '" + BuildPath("bin/plumara-host") + "' test.py >out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_THAT(ReadFile(folder_.File("out")), HasSubstr("PLUMARA C4D v1.0.0\n"));
    EXPECT_THAT(ReadFile(log_), StartsWith("\nLog starts on "));
}

TEST_F(StartUp, ScriptsCountTheErrorsAndWarningsOfTheLog) {
    ASSERT_TRUE(StartPlugin());
    ::Quorvel::Plumara::Testing::ProbeContext context;
    // Clears both counters first, so that entries logged before this point do not count.
    ASSERT_TRUE(context.InitFromPythonScript(
        "import quorvel_ruvo as r\nr.ResetLogErrorCount(), r.ResetLogWarningCount()", nullptr));
    QV_LOG_ERROR("one");
    QV_LOG_WARNING("two");
    QV_LOG_WARNING("two");  // said once in the file, counted twice
    // Python evaluates the tuple from left to right: 1 error, 2 warnings, then 0 errors, because
    // the first call has already reset that counter.
    ASSERT_TRUE(context.InitFromPythonScript(
        "import quorvel_ruvo as r\ncounts = r.ResetLogErrorCount(), r.ResetLogWarningCount(), r.ResetLogErrorCount()",
        nullptr));
    EXPECT_EQ(context.Global("counts"), "(1, 2, 0)");
}

TEST_F(StartUp, TheLogFileSaysARepeatedLineOnceWithACount) {
    ASSERT_TRUE(StartPlugin());
    // The first of the four is written in full, and the other three become the one line "(said 3
    // more times)".
    for (int i = 0; i < 4; ++i) QV_LOG_WARNING("again");
    // A different entry ends the run of repeats; the count must stand in the file before it.
    QV_LOG_INFO("other");
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(log_));
    // `getline` drops the line ends, so the file's last newline does not add an empty line to the
    // count.
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // The five are the empty line, the start line, the warning, its count and "other". This must
    // be an `ASSERT`, as the lines are indexed below.
    ASSERT_EQ(lines.size(), 5u) << PrintToString(lines);
    EXPECT_THAT(lines[2], StartsWith("[Warning] [t "));
    EXPECT_THAT(lines[2], EndsWith("): warning: again"));
    // The count comes with the time of the last repeat.
    const auto withoutTime = [](const std::string& line) {
        // Cuts the number out of the time stamp, so "[t   12]" and "[t   15]" both become "[t]"
        // and the two lines can be compared as text.
        return std::regex_replace(line, std::regex("\\[t +[0-9]+\\]"), "[t]");
    };
    EXPECT_EQ(withoutTime(lines[3]), withoutTime(lines[2]) + " (said 3 more times)");
    EXPECT_THAT(lines[4], EndsWith("] other"));
}

// `RTLD_NOLOAD` yields a handle only if the process has already loaded the library, so the script
// fails unless the host itself loaded the plugin. The second init call must leave the module in
// `sys.modules` as it was.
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
    // The module's path reaches the script as `sys.argv[1]`; it has to name the same file that the
    // host loads.
    const std::string command = "cd '" + folder_.Path() + "' && TMPDIR=. '" + BuildPath("bin/plumara-host") +
                                "' test.py '" + BuildPath("plugins/Plumara/Plumara.so") + "' >out";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder_.File("out"));
    // The second line is the text of the `RuntimeError` that creating a `Solver` must raise here;
    // without the exception it would be absent.
    EXPECT_EQ(ReadFile(folder_.File("out")), "Quorvel Ruvo Solver [1, 2, 3]\nLibrary not loaded\n");
}

/// What start-up registers under each id, in its order. A class that is only a description has `DescriptionOnly`.
constexpr PLUGINTYPE DescriptionOnly = PLUGINTYPE::ANY;
// The order counts twice: it is compared with the order of registration and with the order of ids
// in PluginIds.h. A new class needs its row at the same place as its id in the header.
constexpr std::pair<int, PLUGINTYPE> ExpectedClasses[] = {
    {PluginId::AboutPlumaraCommand, PLUGINTYPE::COMMAND},
    {PluginId::AboutPlumaraDialogCommand, PLUGINTYPE::COMMAND},
    {PluginId::SelectGroomDialogCommand, PLUGINTYPE::COMMAND},
    {PluginId::SelectGroomCommand, PLUGINTYPE::COMMAND},
    {PluginId::GenerateGroomCommand, PLUGINTYPE::COMMAND},
    {PluginId::SdkExampleCommand, PLUGINTYPE::COMMAND},
    {PluginId::OperatorsMenuCommand, PLUGINTYPE::COMMAND},
    {PluginId::AnimationProgressDialogCommand, PLUGINTYPE::COMMAND},
    {PluginId::ReportComputesCommand, PLUGINTYPE::COMMAND},
    {PluginId::AlembicSaver, PLUGINTYPE::SCENESAVER},
    {PluginId::AlembicLoader, PLUGINTYPE::SCENELOADER},
    {PluginId::CoreMessage, PLUGINTYPE::COREMESSAGE},
    {PluginId::HairObject, PLUGINTYPE::OBJECT},
    {PluginId::TestObject, PLUGINTYPE::OBJECT},
    {PluginId::BooleanArrayDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::IntegerArrayDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::FloatArrayDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::VectorArrayDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::SplineArrayDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::HairDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::GuidesDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::GuidesDeltaDataType, PLUGINTYPE::CUSTOMDATATYPE},
    {PluginId::EditGuidesBrushTool, PLUGINTYPE::TOOL},
    {PluginId::EditGuidesSelectStrandsTool, PLUGINTYPE::TOOL},
    {PluginId::EditGuidesSelectStrandsRectTool, PLUGINTYPE::TOOL},
    {PluginId::EditGuidesPlantGuideTool, PLUGINTYPE::TOOL},
    {PluginId::EditGuidesSceneHook, PLUGINTYPE::SCENEHOOK},
    {PluginId::SurfaceCombSinkTool, PLUGINTYPE::TOOL},
    {PluginId::PartingTool, PLUGINTYPE::TOOL},
    {PluginId::StrandsShaderBase, DescriptionOnly},
    {PluginId::StrandRootShader, PLUGINTYPE::SHADER},
    {PluginId::StrandWidthShader, PLUGINTYPE::SHADER},
    {PluginId::CustomGuiLongList, PLUGINTYPE::CUSTOMGUI},
    {PluginId::CustomGuiSpanButton, PLUGINTYPE::CUSTOMGUI},
    {PluginId::HairCacheTag, PLUGINTYPE::TAG},
    {PluginId::HairFromGuidesModifier, PLUGINTYPE::OBJECT},
    {PluginId::HairFromMeshStripsModifier, PLUGINTYPE::OBJECT},
    {PluginId::GuidesFromMeshModifier, PLUGINTYPE::OBJECT},
    {PluginId::GuidesFromCurvesModifier, PLUGINTYPE::OBJECT},
    {PluginId::EditGuidesModifier, PLUGINTYPE::OBJECT},
    {PluginId::CurvesFromStrandsModifier, PLUGINTYPE::OBJECT},
    {PluginId::MeshFromStrandsModifier, PLUGINTYPE::OBJECT},
    {PluginId::ChangeWidthModifier, PLUGINTYPE::OBJECT},
    {PluginId::CurlModifier, PLUGINTYPE::OBJECT},
    {PluginId::FrizzModifier, PLUGINTYPE::OBJECT},
    {PluginId::LengthModifier, PLUGINTYPE::OBJECT},
    {PluginId::DetailModifier, PLUGINTYPE::OBJECT},
    {PluginId::ClumpModifier, PLUGINTYPE::OBJECT},
    {PluginId::GravityModifier, PLUGINTYPE::OBJECT},
    {PluginId::SymmetryModifier, PLUGINTYPE::OBJECT},
    {PluginId::PropagationModifier, PLUGINTYPE::OBJECT},
    {PluginId::PushAwayFromSurfaceModifier, PLUGINTYPE::OBJECT},
    {PluginId::SurfaceCombModifier, PLUGINTYPE::OBJECT},
    {PluginId::NormalizeModifier, PLUGINTYPE::OBJECT},
    {PluginId::OscillatorModifier, PLUGINTYPE::OBJECT},
    {PluginId::AnimationModifier, PLUGINTYPE::OBJECT},
    {PluginId::MultiplierModifier, PLUGINTYPE::OBJECT},
    {PluginId::GroundStrandsModifier, PLUGINTYPE::OBJECT},
    {PluginId::GroundStrandsBase, DescriptionOnly},
    {PluginId::RotateModifier, PLUGINTYPE::OBJECT},
    {PluginId::BakedGuidesModifier, PLUGINTYPE::OBJECT},
    {PluginId::BakedHairModifier, PLUGINTYPE::OBJECT},
    {PluginId::BakeableInterface, DescriptionOnly},
    {PluginId::RuvoPhysicsModifier, PLUGINTYPE::OBJECT},
    {PluginId::GuidesFromHairModifier, PLUGINTYPE::OBJECT},
    {PluginId::ResolveCollisionsModifier, PLUGINTYPE::OBJECT},
    {PluginId::ScatterModifier, PLUGINTYPE::OBJECT},
    {PluginId::GenerateStrandDataModifier, PLUGINTYPE::OBJECT},
    {PluginId::AdoptExternalGuidesModifier, PLUGINTYPE::OBJECT},
    {PluginId::NoiseModifier, PLUGINTYPE::OBJECT},
};

/// Whether the artist picks the class by its icon.
bool HasIcon(PLUGINTYPE type) {
    // Other kinds, such as commands, may go without an icon, but one that they do name is still
    // checked by the registration test.
    return type == PLUGINTYPE::OBJECT || type == PLUGINTYPE::TAG || type == PLUGINTYPE::TOOL;
}

/// The ids that a header of the source names, as `Name = 1234,`.
std::vector<int> ReadIds(const std::string& header) {
    const std::string text = ReadFile(SourcePath(header));
    // Only an explicit number followed by a comma is found: "A = 12," gives 12, while an entry
    // without a number or without the comma is passed over.
    const std::regex entry("= ([0-9]+),");
    std::vector<int> ids;
    // The iterator refers to `text` and `entry` without copying them, so both must be named
    // variables that outlive the loop.
    for (auto match = std::sregex_iterator(text.begin(), text.end(), entry); match != std::sregex_iterator(); ++match)
        ids.push_back(std::stoi((*match)[1]));
    return ids;
}

TEST_F(StartUp, ClassesAreRegisteredInTheOrderOfTheirIdsAsTheirKinds) {
    ASSERT_TRUE(StartPlugin());
    std::vector<int> registered;
    for (const auto& plugin : GetPlugins())
        if (!plugin->isBuiltIn) registered.push_back(plugin->id);

    std::vector<int> expected;
    for (const auto& [id, type] : ExpectedClasses) {
        SCOPED_TRACE(id);
        // Such an id must have a description but no plugin, and it stays out of `expected`, since
        // nothing is registered under it.
        if (type == DescriptionOnly) {
            EXPECT_FALSE(FindPlugin(id));
            EXPECT_FALSE(Host::GetDescriptionName(id).IsEmpty());
            continue;
        }
        expected.push_back(id);
        const auto plugin = FindPlugin(id, type);
        // Ends the test rather than going on, because `plugin` is dereferenced next.
        ASSERT_TRUE(plugin);
        EXPECT_NE(plugin->name, "StrNotFound");
        // A class that names an icon has its file; those that the artist picks by their icon name one.
        if (HasIcon(type) || plugin->icon) {
            // A missing icon counts as width 0, so an object, tag or tool without one fails as an
            // empty picture does.
            EXPECT_GT(plugin->icon ? plugin->icon->GetBw() : 0, 0);
        }
    }
    // Compares the whole lists, so a class registered in addition fails as well as one missing or
    // out of order.
    EXPECT_EQ(registered, expected);

    std::vector<int> ids = ReadIds("src/Plugins/Maxon/C4D/Plumara/Private/PluginIds.h");
    // Drops the header's ids beyond the table's length, which are therefore not compared. A header
    // with fewer ids is filled up with zeros, which then fail to match.
    ids.resize(std::size(ExpectedClasses));
    EXPECT_THAT(ExpectedClasses,
                Pointwise(Truly([](const auto& pair) { return std::get<0>(pair).first == std::get<1>(pair); }), ids));
}

/// Reads a node's description and asks it for the picture of each icon button in it.
void ExpectDescriptionAndButtonIcons(BaseList2D& node) {
    Description description;
    // An `ASSERT` in a helper leaves only the helper: the failure is recorded and the calling test
    // goes on with the next class.
    ASSERT_TRUE(node.GetDescription(&description));
    for (const DescriptionEntry& entry : description) {
        if (entry.GetType() != CUSTOMDATATYPE_BITMAPBUTTON) continue;
        SCOPED_TRACE(entry.id[0].id);
        // The bitmap starts out null and the node fills it in while handling the message; a button
        // that no one answers for fails below with width 0.
        DescriptionGetBitmap request{entry.id, {}};
        node.Message(MSG_DESCRIPTION_GETBITMAP, &request);
        EXPECT_GT(request.bitmap ? request.bitmap->GetBw() : 0, 0);
    }
}

TEST_F(StartUp, EveryDescriptionStringAndIconThatTheClassesNameExists) {
    ASSERT_TRUE(StartPlugin());
    for (const int id : ReadIds("src/Plugins/Maxon/C4D/Plumara/Private/StringIds.h"))
        EXPECT_NE(GeLoadString(id), "StrNotFound") << id;

    for (const auto& [id, type] : ExpectedClasses) {
        SCOPED_TRACE(id);
        const String name = Host::GetDescriptionName(id);
        String error;
        // Ids without a description name are passed over here; the registration test requires one
        // only of the description-only classes.
        if (!name.IsEmpty()) {
            EXPECT_TRUE(Host::FindDescription(name, error)) << error;
        }
        if (type == PLUGINTYPE::OBJECT) {
            ExpectDescriptionAndButtonIcons(*AddObject(id));
        } else if (type == PLUGINTYPE::TAG || type == PLUGINTYPE::SHADER) {
            // A tag or shader is allocated on its own and freed at the end of the round.
            const std::unique_ptr<BaseList2D> node = BaseList2D::Alloc(id);
            ASSERT_TRUE(node);
            ExpectDescriptionAndButtonIcons(*node);
        }
    }
    // Leaves out the first letter so that both "Description" and "description" are caught.
    EXPECT_THAT(TakeConsole(), Not(Contains(HasSubstr("escription"))));

    // The dialogs and tools load some icons by name.
    const std::regex namedIcon("AutoIcon\\(\"(\\w+)\"");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(SourcePath("src/Plugins/Maxon/C4D/Plumara/Private"))) {
        const std::string text = ReadFile(entry.path().string());
        for (auto match = std::sregex_iterator(text.begin(), text.end(), namedIcon); match != std::sregex_iterator();
             ++match)
            EXPECT_GT(AutoIcon((*match)[1].str()).GetBitmap()->GetBw(), 0) << entry.path() << ": " << (*match)[1];
    }
}

TEST_F(StartUp, ARefusedRegistrationEndsIt) {
    Host::RefuseRegistration(PluginId::AboutPlumaraCommand);
    EXPECT_FALSE(StartPlugin());
    EXPECT_THAT(Host::TakeConsoleLines(), ElementsAre("RegisterAboutPlumaraCommand() failed!"));
    // This is the next row of the table after the refused one, so start-up stopped at the failure.
    EXPECT_FALSE(FindPlugin(PluginId::AboutPlumaraDialogCommand));
}

TEST_F(StartUp, ARefusedMessagePluginIsReportedUnderItsShortName) {
    Host::RefuseRegistration(PluginId::CoreMessage);
    EXPECT_FALSE(StartPlugin());
    EXPECT_THAT(Host::TakeConsoleLines(), ElementsAre("RegisterCoreMessage() failed!"));
    // What was registered before the failure stays registered.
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
    // The new session's header begins right after the 999,999 old bytes, so they were kept. One
    // byte more, as in the next test, and the header stands at offset 0.
    EXPECT_EQ(ReadFile(log_).find("\nLog starts"), 999'999);
}

TEST_F(StartUp, AFullLogIsStartedAfresh) {
    WriteFile(log_, std::string(1'000'000, 'x'));
    ASSERT_TRUE(StartPlugin());
    EXPECT_EQ(ReadFile(log_).find("\nLog starts"), 0);
}

TEST_F(StartUp, ALinkPlantedAsTheLogIsNotFollowed) {
    WriteFile(folder_.File("victim"), "precious");
    // Must come before the start: creating the link throws if a log file already exists.
    std::filesystem::create_symlink(folder_.File("victim"), log_);
    ASSERT_TRUE(StartPlugin());
    // Adds an entry after the start line, so that later writes are covered too. Where the entry
    // goes instead is left open.
    QV_LOG_ERROR("entry");
    EXPECT_EQ(ReadFile(folder_.File("victim")), "precious");
}

TEST_F(StartUp, EntriesReachTheConsoleAndTheFile) {
    ASSERT_TRUE(StartPlugin());
    QV_LOG_ERROR("é😀");
    QV_LOG_WARNING("");
    QV_LOG_INFO("abc");
    QV_LOG_VERBOSE("chatter");
    // An info entry carries no level word, an empty message still gives a line, and the verbose
    // one is missing from the console as from the file.
    EXPECT_THAT(TakeConsole(), ElementsAre("Plumara Error: é😀", "Plumara Warning: ", "Plumara: abc"));
    EXPECT_THAT(ReadFile(log_), AllOf(HasSubstr("error: é😀"), HasSubstr("abc"), Not(HasSubstr("chatter"))));
}

TEST_F(StartUp, AFailedCheckIsShownOnce) {
    ASSERT_TRUE(StartPlugin());
    // The condition is false for 0, 1 and 2: three failures at one place in the code, but a single
    // box.
    for (int i = 0; i < 3; ++i) QV_ASSERT(i < 0);
    const std::vector<Host::Prompt> boxes = Host::TakePrompts();
    ASSERT_THAT(boxes, SizeIs(1));
    EXPECT_THAT(boxes[0].text.Utf8(), MatchesRegex("Plumara Error\n.*StartUpTests.cpp\\([0-9]+\\):\n.*i < 0.*"));
}

using Plugin = PluginTest;

TEST_F(Plugin, ConsoleLinesAreBounded) {
    PlAssert(true, "silent");
    PlAssert(false, "%d", 5);
    // The text would be 2001 characters long. With the prefix of 13 the line stops at 1023, which
    // leaves "x" and 1009 of the 2000 "y".
    PlPrintf(("%s" + std::string(2000, 'y')).c_str(), "x");
    EXPECT_THAT(Host::TakeConsoleLines(),
                ElementsAre("--- Plumara: 5", AllOf(SizeIs(1023), StartsWith("--- Plumara: xyy"))));
}

TEST_F(Plugin, TheAboutDialogOpensOnceAndCloses) {
    ASSERT_TRUE(CallCommand(PluginId::AboutPlumaraDialogCommand));
    // The second call must find the dialog open and not add another.
    ASSERT_TRUE(CallCommand(PluginId::AboutPlumaraDialogCommand));
    ASSERT_THAT(Host::GetOpenDialogs(), SizeIs(1));
    GeDialog* dialog = Host::FindDialog("About Plumara C4D");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->FindGadget(AboutPlumaraDialog::VersionText)->text, "PLUMARA C4D v1.0.0");
    const auto& logo = dynamic_cast<BitmapButtonCustomGui&>(*dialog->FindGadget(AboutPlumaraDialog::Logo)->customGui);
    EXPECT_EQ(logo.GetImage().GetBw(), 256);
    EXPECT_TRUE(Host::Click(*dialog, Host::FindButton(*dialog, "Close")));
    // `dialog` is still read after the click, so closing must not destroy the object.
    EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(Plugin, IconsComeFromTheResources) {
    EXPECT_THAT(AutoIcon::MakePath("Curl", true).Utf8(), EndsWith("/Plumara/res/icons/CurlSelected.png"));
    const AutoIcon icon("CurlSine");
    EXPECT_TRUE(icon.GetBitmap()->HasAlpha());
    EXPECT_EQ(icon.GetBitmap()->GetData(BASEBITMAP_DATA_GUIPIXELRATIO).GetFloat(), 2);
    // An unknown name gives an empty bitmap rather than null, which is why the icon checks above
    // can test the width alone.
    EXPECT_EQ(AutoIcon("Missing").GetBitmap()->GetBw(), 0);
}

TEST_F(Plugin, OnlyModifiersCountAsOperators) {
    EXPECT_THAT(GetOperatorTypeIdMap(),
                AllOf(SizeIs(40), IsSupersetOf({Pair(0, 1050520), Pair(5, 0), Pair(24, 1051378)})));
    EXPECT_TRUE(IsPlumara(PluginId::BakedHairModifier));
    EXPECT_FALSE(IsPlumara(PluginId::HairObject));
    EXPECT_FALSE(IsPlumara(AddObject(Onull)));
    // `nullptr` selects the overload for objects, the plain 0 after it the one for ids.
    EXPECT_FALSE(IsPlumara(nullptr));
    EXPECT_FALSE(IsPlumara(0));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
