// The self-test object, which runs a script of the host's list for an automated run and reports its result.

#include <filesystem>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Scripts/ScriptList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/CommandLine.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/TestObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::ReadFile;
using Testing::WriteFile;

// Runs the test object against three empty script files in a temporary folder. The runner set here
// stands in for real script execution: it writes the script's name and an exit code into object_,
// and the tests read these back as the program's exit code and output file.
class TestObjectTest : public Testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // B.py at the top shares its name with the folder A/B, so a lookup that confuses folders
        // with scripts, or drops the path, shows up.
        for (const char* script : {"A/B/C.py", "B.py", "A/D.py"}) {
            std::filesystem::create_directories(
                std::filesystem::path(folder_.File("scripts/" + std::string(script))).parent_path());
            WriteFile(folder_.File("scripts/" + std::string(script)), "");
        }
        Host::AddScriptFolder(folder_.File("scripts").c_str());
        // The script that runs reports its own name, so that a test sees which one it was.
        Host::SetScriptRunner([this](const Filename& file) {
            object_->SetParameter(DescID(TestObject::ResultText), GeData(file.GetFileString()));
            // Two different codes, 0 for C.py and 5 for the others, tell which script ran and that
            // a code other than zero gets through.
            object_->SetParameter(DescID(TestObject::ExitCode), GeData(file.GetFileString() == "C.py" ? 0 : 5));
            return true;
        });
    }

    /// A scene's test object as the host opens it, with the command line's script and output.
    void Import(const std::string& script, const std::string& output) {
        plumaraTestScript = script;
        plumaraTestOutput = output;
        object_ = AddObject(PluginId::TestObject);
        // None of the scripts reports -1, so a test that still reads it knows that no exit code
        // was set.
        SetExitCode(-1);
        // This message starts the run. object_ has to be assigned by now, because the runner
        // writes its results through it.
        object_->Message(MSG_MULTI_DOCUMENTIMPORTED);
    }

    // A failed lookup gives "none" instead of a null dereference, so the test fails with a
    // readable name.
    static String GetName(const GeListNode* node) { return node ? node->GetName() : String("none"); }

    BaseObject* object_ = nullptr;
};

TEST_F(TestObjectTest, FindsAScriptByItsFolderPathAndNeverAFolder) {
    GeListNode* first = GetScriptHead()->GetDown();
    const GeListNode* found = TestObject::FindScript("A/B/C", first, "");
    EXPECT_EQ(GetName(found), "C");
    // The parent's name proves that the path was matched folder by folder, not just by its last
    // part.
    EXPECT_EQ(GetName(found ? found->GetUp() : nullptr), "B");
    EXPECT_EQ(TestObject::FindScript("A/B", first, ""), nullptr) << "Neither folder B nor the top-level script B";
    EXPECT_EQ(GetName(TestObject::FindScript("B", first, "")), "B");
    // C lies two folders down, and a bare name is matched only among the nodes that the search
    // starts from.
    EXPECT_EQ(TestObject::FindScript("C", first, ""), nullptr);
    // The search starts inside the first folder with an empty prefix, so D is found without "A/"
    // in front.
    EXPECT_EQ(GetName(TestObject::FindScript("D", first->GetDown(), "")), "D") << "Under a prefix of its own";
}

TEST_F(TestObjectTest, RunsTheScriptOnImportAndEndsWithItsExitCodeAndResultFile) {
    const std::string output = folder_.File("result.txt");
    Import("A/B/C", output);
    EXPECT_EQ(Host::GetExitCode(), 0);
    EXPECT_EQ(ReadFile(output), "C.py") << "Exactly the result text";

    // The file of the first run has to go, or the checks below that no file exists would fail on
    // it.
    std::filesystem::remove(output);
    Import("A/D", "");
    EXPECT_EQ(Host::GetExitCode(), 5);
    EXPECT_FALSE(std::filesystem::exists(output)) << "Without an output path no file is written";

    Import("A/X", output);
    EXPECT_EQ(Host::GetExitCode(), TestObject::ScriptNotFoundCode);
    EXPECT_FALSE(std::filesystem::exists(output)) << "Nor without a result";
    const auto lines = TakeConsole();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TestObject: Script not found [A/X]"), lines.end());

    // The folder "missing" is never created, so the file cannot be opened, yet the script's own
    // code 0 is kept.
    Import("A/B/C", folder_.File("missing/result.txt"));
    EXPECT_EQ(Host::GetExitCode(), 0) << "A file that cannot be written only prints its line";
    const auto failed = TakeConsole();
    EXPECT_NE(std::find(failed.begin(), failed.end(), "TestObject::Exit() Failed to allocate output file"),
              failed.end());

    // The button runs the script again, and reports nothing.
    object_->SetParameter(DescID(TestObject::ResultText), GeData(String()));
    // With the text cleared and the code at -1, a new text proves that the script ran, and an
    // unchanged code that pressing the button does not end the program.
    SetExitCode(-1);
    Testing::Press(object_, DescID(TestObject::RunButton));
    EXPECT_EQ(object_->GetDataInstance()->GetString(TestObject::ResultText), "C.py");
    EXPECT_EQ(Host::GetExitCode(), -1);
}

TEST_F(TestObjectTest, AnEmptyScriptListFindsNoScript) {
    Host::ResetScripts();
    Import("A/B/C", folder_.File("result.txt"));
    EXPECT_EQ(Host::GetExitCode(), TestObject::ScriptNotFoundCode);
}

// Runs the built host as a process of its own, on a saved scene and a real Python script, so
// neither the runner nor the globals of the fixture take part.
TEST_F(TestObjectTest, TheProgramRunsTheScenesTestObjectAndEndsWithTheScriptsExitCode) {
    AddObject(PluginId::TestObject);
    ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("test.c4d")));
    std::filesystem::create_directories(folder_.File("scripts/Checks"));
    // The script stores a text under 1003 and a number under 1004. They come back below as the
    // content of out.txt and as the exit status 3.
    WriteFile(folder_.File("scripts/Checks/Pass.py"), R"(
import host
test = host.find("Plumara Test")
test[1003] = "all well"
test[1004] = 3
)");
    const auto run = [&](const std::string& script) {
        // The process starts in the temporary folder, so the relative names test.c4d, out.txt and
        // log all resolve there. The script's path is not quoted and must hold no spaces.
        const std::string command = "cd '" + folder_.Path() + "' && TMPDIR=. '" +
                                    Testing::BuildPath("bin/plumara-host") + "' -plumaraTestScript " + script +
                                    " -plumaraTestOutput out.txt test.c4d >log";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A process ended by a signal gives
        // -1, which no exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("Checks/Pass"), 3) << ReadFile(folder_.File("log"));
    EXPECT_EQ(ReadFile(folder_.File("out.txt")), "all well");
    EXPECT_EQ(run("Checks/Missing"), 2) << ReadFile(folder_.File("log"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
