/*
 * Checks how the interpreter is started or joined, how the script modules are made, and what is
 * logged when either fails. An interpreter and its modules last as long as the process, so the
 * tests that need a fresh or broken start run their body in a child process. There `run` collects
 * ordinary expectations, and HasFailure turns them into the exit code that the parent compares
 * with 0.
 */
#include <gmock/gmock.h>
#include <pybind11/pybind11.h>

#include <thread>

#include "Plumara/Python/PythonLock.h"
#include "Plumara/Python/PythonRuntime.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Python/ProbeContext.h"

namespace Quorvel::Plumara {
namespace {

using namespace Quorvel::Testing;
using namespace testing;
using Testing::ProbeContext;

constexpr const char* ProbeScript = "import script_probe, _ctypes\nanswer = script_probe.answer()\n";

/// Whether a new context runs a script that imports the probe module and an extension module of the library.
bool RunsProbeScript() {
    ProbeContext context;
    return context.InitFromPythonScript(ProbeScript, nullptr) && context.Global("answer") == "42";
}

/// Starts the interpreter as a host does, keeping its lock on this thread.
void StartAsHost() {
    // Py_InitializeFromConfig leaves the calling thread holding the interpreter lock, and nothing
    // here gives it up.
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    PyConfig_SetBytesString(&config, &config.program_name, "/usr/bin/python3");
    ASSERT_FALSE(PyStatus_Exception(Py_InitializeFromConfig(&config)));
    PyConfig_Clear(&config);
}

TEST(PythonRuntime, StartsTheInterpreterAndMakesTheModules) {
    EXPECT_TRUE(InitializePython());
    // A second call finds the work done and reports success again.
    EXPECT_TRUE(InitializePython());
    EXPECT_TRUE(RunsProbeScript());
    // The lock is free between calls, for the host's other threads.
    EXPECT_FALSE(PyGILState_Check());
}

TEST(PythonRuntime, JoinsAnInterpreterThatTheHostStarted) {
    // In this style the child starts the test program anew instead of forking, so it inherits no
    // interpreter that an earlier test started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        StartAsHost();
        // One thread makes the modules while the host's thread, which holds the lock, asks for them too.
        bool otherRan = false;
        std::thread other([&] { otherRan = RunsProbeScript(); });
        EXPECT_TRUE(InitializePython());
        EXPECT_TRUE(PyGILState_Check());
        {
            // The other thread needs the interpreter lock to finish its script. Joining it while
            // this thread holds the lock would wait forever.
            const PythonUnlock unlock;
            other.join();
        }
        EXPECT_TRUE(otherRan);
        EXPECT_TRUE(RunsProbeScript());
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

TEST(PythonRuntime, LogsAModuleThatFailsAndRunsScriptsWithoutIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        const ScopedVariable refuse("PLUMARA_PROBE_REFUSES", "1");
        const LogCapture log;
        EXPECT_FALSE(InitializePython());
        EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("ImportError: probe refused")));
        ProbeContext context;
        EXPECT_TRUE(context.InitFromPythonScript("answer = 6 * 7", nullptr));
        EXPECT_EQ(context.Global("answer"), "42");
        // This import fails too, but the log was compared before it, so its error does not count
        // there.
        EXPECT_FALSE(context.InitFromPythonScript("import script_probe", nullptr));
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

TEST(PythonRuntime, SaysSoWhenPythonCannotStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        const ScopedVariable home("PYTHONHOME", "/no/such/python");
        const LogCapture log;
        EXPECT_FALSE(InitializePython());
        ProbeContext context;
        EXPECT_FALSE(context.InitFromPythonScript("pass", nullptr));
        context.Invalidate();
        // Three calls leave two errors: one for the failed start, one for the script, and none for
        // Invalidate.
        EXPECT_THAT(log.Errors(), ElementsAre(StartsWith("Python cannot start: "),
                                              "Python script evaluation failed: Python is not running"));
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

TEST(PythonRuntime, LogsAndClearsAPendingError) {
    InitializePython();
    const LogCapture log;
    const PythonLock lock;
    // With no error pending the function returns false and logs nothing, so the single entry
    // expected below comes from the KeyError.
    EXPECT_FALSE(LogPythonError());
    PyErr_SetString(PyExc_KeyError, "missing");
    EXPECT_TRUE(LogPythonError());
    EXPECT_FALSE(PyErr_Occurred());
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("KeyError: 'missing'")));
}

}  // namespace
}  // namespace Quorvel::Plumara
