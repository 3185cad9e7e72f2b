/*
 * Runs each solver script as a test case of its own and checks that the Python module raises an
 * error while the solver library is not loaded. The script suite fills the process-wide library
 * object once and leaves it loaded. The check without the library therefore runs in a child
 * process, whose exit code carries the result.
 */
#include <gmock/gmock.h>

#include <thread>

#include "Ruvo/RuvoWrapper.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Python/ProbeContext.h"

namespace Quorvel::Plugins::Ruvo {
namespace {

using namespace testing;
using namespace Quorvel::Testing;
using Plumara::Testing::ProbeContext;
using Quorvel::Ruvo::Library;
using Quorvel::Ruvo::RuvoLibrary;

/// Runs the test functions of one script of the folder "Scripts", which reach the solver through the module.
class RuvoScripts : public TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        // Loaded once: objects that scripts leave to the collector may call the library late.
        if (!RuvoLibrary.IsLoaded()) {
            RuvoLibrary = Library::CreateExplicit((BuildPath("plugins/Plumara/res/libs/linux") + "/").c_str()).first;
        }
    }
};

TEST_P(RuvoScripts, Pass) {
    ASSERT_TRUE(RuvoLibrary.IsLoaded());
    const std::string path = SourcePath("tests/Plugins/Ruvo/Python/Scripts/") + GetParam();
    const std::string script = ReadFile(path);
    // Created before the script is loaded, so that the errors of a failed load can be printed with
    // the assertion.
    const LogCapture log;
    ProbeContext context;
    ASSERT_TRUE(context.InitFromPythonScript(script.c_str(), path.c_str())) << PrintToString(log.Errors());
    // On a thread of its own, as the host evaluates scenes.
    std::string failures, skipped;
    std::thread([&] {
        failures = context.Execute("import scripttest\nskipped = scripttest.run(globals())");
        // Read on the same thread, right after the run that sets it. The joined thread has written
        // both strings before they are compared.
        skipped = context.Global("skipped");
    }).join();
    EXPECT_EQ(failures, "");
    // A skip is reported only when nothing failed, and it names the skipped functions so that they
    // do not pass unnoticed.
    if (failures.empty() && !skipped.empty()) GTEST_SKIP() << "The others passed; skipped:\n" << skipped;
}

INSTANTIATE_TEST_SUITE_P(Module, RuvoScripts,
                         Values("test_values.py", "test_solver.py", "test_kernels_and_captures.py",
                                "test_rods_and_profiler.py"),
                         [](const TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Takes the part between "test_" and the dot: in "test_values.py" the
                             // dot is at 11, so 6 characters from 5 give "values". The dot has to
                             // go, since test names allow only letters, digits and underscores.
                             return name.substr(5, name.find('.') - 5);
                         });

TEST(RuvoModule, NeedsTheLibrary) {
    // In this style the child starts the program again and runs just this test. The script suite's
    // setup does not run there, so the library is still unloaded even if this process has loaded
    // it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        const LogCapture log;
        ProbeContext context;
        ASSERT_TRUE(
            context.InitFromPythonScript("import quorvel_ruvo\n"
                                         "errors = []\n"
                                         "for kind in ('Solver', 'PolygonMesh'):\n"
                                         "    try:\n        getattr(quorvel_ruvo, kind)()\n"
                                         "    except RuntimeError as error:\n        errors.append(str(error))\n",
                                         nullptr))
            << PrintToString(log.Errors());
        EXPECT_EQ(context.Global("errors"), "['Library not loaded', 'Library not loaded']");
    };
    // Failures recorded in the child do not reach the parent, so they are turned into the exit
    // code. A failed ASSERT_TRUE leaves just the lambda, and the exit still follows with code 1.
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Quorvel::Plugins::Ruvo
