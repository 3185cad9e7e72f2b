/*
 * Sends argument lists to the plugin and checks which switches it takes out, what lands in the
 * shared strings plumaraTestScript and plumaraTestOutput, what is printed and which exit code
 * results.
 */
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/CommandLine.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::ElementsAre;

class CommandLineTest : public Testing::PluginTest {
protected:
    // Both strings outlive a test, so they are emptied here to keep values from reaching the next
    // one.
    ~CommandLineTest() override { plumaraTestScript = plumaraTestOutput = ""; }
};

TEST_F(CommandLineTest, TakesItsSwitchesAndLeavesTheRest) {
    EXPECT_THAT(
        Host::SendCommandLine({"-plumara", "-plumaraTestScript", "a.py", "scene.c4d", "-Plumara", "-plumaraTestScript",
                               "-forcefail", "-plumaraTestOutput", "out.txt", "-plumaraTestOutput"}),
        ElementsAre("scene.c4d", "-Plumara"));
    // The argument after a switch is its value even with a leading dash, and the later value
    // replaces "a.py".
    EXPECT_EQ(plumaraTestScript, "-forcefail");
    EXPECT_EQ(plumaraTestOutput, "out.txt");
    EXPECT_THAT(TakeConsole(), ElementsAre("-plumaraTestOutput: missing file path"));
    EXPECT_EQ(Host::GetExitCode(), 0);

    Host::SendCommandLine({"-forcefail"});
    EXPECT_EQ(Host::GetExitCode(), 6);
}

TEST_F(CommandLineTest, AValueThatAnotherPluginTookIsMissing) {
    std::string scriptSwitch = "-plumaraTestScript";
    char* arguments[] = {scriptSwitch.data(), nullptr};
    // A count of 2 with a null second entry stands for a slot already emptied.
    C4DPL_CommandLineArgs commandLine{2, arguments};
    CommandLineRendering(&commandLine);
    EXPECT_EQ(arguments[0], nullptr);
    EXPECT_THAT(TakeConsole(), ElementsAre("-plumaraTestScript: missing script name"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
