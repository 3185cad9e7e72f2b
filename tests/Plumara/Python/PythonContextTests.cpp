#include <gmock/gmock.h>

#include <pybind11/stl.h>

#include <stdexcept>
#include <thread>

#include "NativeTools/StringTools.h"
#include "Plumara/Python/PythonLock.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/MemoryHoard.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Python/ProbeContext.h"

namespace Quorvel::Plumara {
namespace {

namespace py = pybind11;
using namespace Quorvel::Testing;
using namespace testing;
using Testing::ProbeContext;

/// `sys.path` as it is, which a test may change.
std::vector<std::string> GetPythonPath() {
    const PythonLock lock;
    return py::module_::import("sys").attr("path").cast<std::vector<std::string>>();
}

class PythonContextTest : public Test {
protected:
    ~PythonContextTest() override { PythonContext::ResetPythonPath(path_); }

    ProbeContext context_;
    const std::vector<std::string> path_ = GetPythonPath();
};

TEST_F(PythonContextTest, GivesEachScriptGlobalsOfItsOwn) {
    ASSERT_TRUE(context_.InitFromPythonScript("first = 1\nimport os", nullptr));
    ASSERT_TRUE(context_.InitFromPythonScript("second = len([1, 2])", nullptr));
    EXPECT_EQ(context_.Global("first"), "<none>");
    EXPECT_EQ(context_.Global("os"), "<none>");
    EXPECT_EQ(context_.Global("second"), "2");
    EXPECT_EQ(context_.Global("__file__"), "<none>");

    ProbeContext other;
    ASSERT_TRUE(other.InitFromPythonScript("second = 3", nullptr));
    EXPECT_EQ(context_.Global("second"), "2");

    context_.Invalidate();
    EXPECT_TRUE(context_.IsValid());
    EXPECT_EQ(context_.Global("second"), "<none>");
}

TEST_F(PythonContextTest, AddsFoldersToThePathAsTheyAre) {
    // Folders whose names would break out of a string literal.
    const std::string scriptFolder = "/tmp/it's \"odd\" \\ folder";
    const std::string extra = "x');import os;os._exit(3);('";
    const std::string file = scriptFolder + "/Script.py";
    ASSERT_TRUE(context_.InitFromPythonScript("name = __file__", file.c_str(), {extra, "/tmp/second"}));
    EXPECT_EQ(context_.Global("name"), file);
    const std::vector<std::string> path = GetPythonPath();
    EXPECT_THAT(std::vector(path.end() - 3, path.end()), ElementsAre(scriptFolder, extra, "/tmp/second"));

    // A folder that is there already is not added again.
    ASSERT_TRUE(context_.InitFromPythonScript("pass", file.c_str()));
    EXPECT_EQ(GetPythonPath(), path);

    ASSERT_TRUE(context_.InitFromPythonScript("pass", nullptr));
    EXPECT_EQ(GetPythonPath(), path);
}

TEST_F(PythonContextTest, LogsWhyAScriptFails) {
    struct Case {
        const char* script;
        const char* logged;  // Empty when nothing is.
    };
    const Case cases[] = {
        {"", ""},
        {nullptr, ""},
        {"raise ValueError('boom')",
         "Python script evaluation failed: /tmp/Failing.py, line 1, in <module>: ValueError: boom"},
        {"def f(:\n", "Python script evaluation failed: /tmp/Failing.py, line 1: SyntaxError: invalid syntax"},
        {"refuse = True", ""},
        {"throw = True", "Python script evaluation failed: /tmp/Failing.py: no such thing"},
    };
    context_.accept = [](py::dict& globals) {
        if (globals.contains("throw")) throw std::runtime_error("no such thing");
        return !globals.contains("refuse");
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script ? test.script : "null");
        const LogCapture log;
        EXPECT_FALSE(context_.InitFromPythonScript(test.script, "/tmp/Failing.py"));
        if (*test.logged) {
            EXPECT_THAT(log.Errors(), ElementsAre(StartsWith(test.logged)));
        } else {
            EXPECT_THAT(log.Messages(), IsEmpty());
        }
    }
}

TEST_F(PythonContextTest, AnErrorIsOneLineAtTheInnermostFrameOfTheWritersFiles) {
    const TemporaryFolder folder;
    WriteFile(folder.File("failing_helper.py"), "import json\n\ndef read(text):\n    return json.loads(text)\n");
    const std::string script = folder.File("Failing.py");
    const std::pair<const char*, std::string> cases[] = {
        {"a = 1\nb = c\n", script + ", line 2, in <module>: NameError: name 'c' is not defined"},
        // Python's own modules are passed over for the writer's frame that called them.
        {"import json\njson.loads('{')\n", script + ", line 2, in <module>: JSONDecodeError: Expecting"},
        {"import failing_helper\nfailing_helper.read('{')\n",
         folder.File("failing_helper.py") + ", line 4, in read: JSONDecodeError: Expecting"},
        {"x = 1\ndef f(:\n", script + ", line 2: SyntaxError: invalid syntax"},
    };
    for (const auto& [text, logged] : cases) {
        SCOPED_TRACE(text);
        const LogCapture log;
        std::string failure;
        EXPECT_FALSE(context_.InitFromPythonScript(text, script.c_str(), {}, &failure));
        // A caller that asks why is told, and says it once itself.
        EXPECT_THAT(log.Messages(), IsEmpty());
        EXPECT_THAT(failure, StartsWith(logged));
        EXPECT_THAT(failure, Not(AnyOf(HasSubstr("\n"), HasSubstr("At:"))));
    }
}

std::string printed;

TEST_F(PythonContextTest, SendsWhatTheScriptPrintsToTheRedirectors) {
    const char* script =
        "import sys\ndef speak():\n    print('out', 1)\n    sys.stderr.write('err')\n"
        "    assert not sys.stdout.isatty() and sys.stdout.encoding == 'utf-8'\n    sys.stdout.flush()\nspeak()\n";
    const auto output = [](const std::string& text) { printed += "[" + text + "]"; };
    const auto error = [](const std::string& text) { printed += "<" + text + ">"; };
    context_.SetPythonOutputRedirectors(output, error);
    printed.clear();
    ASSERT_TRUE(context_.InitFromPythonScript(script, nullptr));
    // A line goes whole, and what is left without an end goes when the call returns.
    EXPECT_EQ(printed, "[out 1\n]<err>");
    EXPECT_EQ(context_.Call("speak"), "");
    EXPECT_EQ(printed, "[out 1\n]<err>[out 1\n]<err>");

    // Outside an entry the streams are those of before, and a null redirector leaves its stream alone.
    const PythonLock lock;
    const py::object before = py::module_::import("sys").attr("stdout");
    context_.SetPythonOutputRedirectors(nullptr, error);
    printed.clear();
    EXPECT_EQ(context_.Call("speak"), "");
    EXPECT_EQ(printed, "<err>");
    EXPECT_TRUE(py::object(py::module_::import("sys").attr("stdout")).is(before));
}

// The address sanitizer ends the program where an allocation fails, so this runs in the release build alone.
#if !defined(PLUMARA_ADDRESS_SANITIZER)
MemoryHoard* hoardOfWrites = nullptr;

// Memory that runs out while a call sends what its script left without a line end, at the end of the call, loses
// that text and nothing else: the call ends as the script did, and the streams are those of before. Memory runs out in
// a process of its own.
TEST_F(PythonContextTest, AnOutOfMemoryErrorAsACallEndsLosesOnlyTheTextLeftToSend) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [&] {
        ASSERT_TRUE(context_.InitFromPythonScript(
            "import sys\nbefore = sys.stdout\ndef speak():\n    sys.stdout.write('left without an end')\n"
            "def check():\n    assert sys.stdout is before\n",
            nullptr));
        MemoryHoard hoard;
        hoardOfWrites = &hoard;
        context_.SetPythonOutputRedirectors([](const std::string&) { hoardOfWrites->Fill(); }, nullptr);
        ASSERT_TRUE(LeaveLittleMemory());
        const std::string raised = context_.Call("speak");
        hoard.Free();
        EXPECT_EQ(raised, "");
        context_.SetPythonOutputRedirectors(nullptr, nullptr);
        EXPECT_EQ(context_.Call("check"), "");
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

MemoryHoard* hoardOfEntries = nullptr;

// Memory that ran out while an entry put its streams in place, after it had put the first, left that one in `sys`:
// the call failed, and what the interpreter printed from then on went to the entry that had ended. The entry puts back
// what it has swapped, and the call fails with the out-of-memory error. Memory runs out in a process of its own, just
// after the entry has swapped `sys.stdout`, and is there again for it to put it back.
TEST_F(PythonContextTest, AnOutOfMemoryErrorAsACallBeginsLeavesTheStreamsOfBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [&] {
        ASSERT_TRUE(context_.InitFromPythonScript(
            "import sys, types\n"
            "before = sys.stdout, sys.stderr\n"
            "def speak():\n    print('spoken')\n"
            "def check():\n    assert (sys.stdout, sys.stderr) == before, (sys.stdout, sys.stderr)\n",
            nullptr));
        MemoryHoard hoard;
        hoardOfEntries = &hoard;
        {
            // `sys` tells the hoard when a stream is set: the first takes what is left, the next gives it back.
            const PythonLock lock;
            py::module_::import("builtins").attr("starve") =
                py::cpp_function([](bool isTaking) { isTaking ? hoardOfEntries->Take() : hoardOfEntries->Free(); });
        }
        ASSERT_EQ(context_.Execute("class Starving(types.ModuleType):\n"
                                   "    def __setattr__(self, name, value):\n"
                                   "        types.ModuleType.__setattr__(self, name, value)\n"
                                   "        if name == 'stdout':\n"
                                   "            starve(value is not before[0])\n"
                                   "sys.__class__ = Starving\n"),
                  "");
        context_.SetPythonOutputRedirectors([](const std::string&) {}, [](const std::string&) {});
        ASSERT_TRUE(LeaveLittleMemory());
        EXPECT_THROW(context_.Call("speak"), std::bad_alloc);
        hoard.Free();
        context_.SetPythonOutputRedirectors(nullptr, nullptr);
        EXPECT_EQ(context_.Call("check"), "");
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}
#endif

TEST_F(PythonContextTest, RunsOnAnyThread) {
    ASSERT_TRUE(
        context_.InitFromPythonScript("import threading\ncalls = set()\n"
                                      "def record():\n    calls.add(threading.get_ident())\n"
                                      "def check():\n    assert len(calls) == 4, calls\n",
                                      nullptr));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { EXPECT_EQ(context_.Call("record"), ""); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(context_.Call("check"), "");
    std::thread([&] { EXPECT_TRUE(context_.InitFromPythonScript("n = 4", nullptr)); }).join();
    EXPECT_EQ(context_.Global("n"), "4");
}

TEST_F(PythonContextTest, PassesExceptionsOfCallsWithTheirType) {
    ASSERT_TRUE(context_.InitFromPythonScript("def fail():\n    raise KeyError(7)\n", nullptr));
    EXPECT_THAT(context_.Call("fail"), StartsWith("KeyError: 7"));
}

TEST(PythonScriptFolder, IsTheVariableOrAFolderOfTheCommonData) {
    {
        const ScopedVariable folder("PLUMARA_TEST_SCRIPTS", "/srv/scripts/é");
        EXPECT_EQ(PythonContext::GetDefaultScriptPath(L"PlumaraC4D", L"Ruvo", "PLUMARA_TEST_SCRIPTS"),
                  L"/srv/scripts/é");
        EXPECT_EQ(PythonContext::GetDefaultScriptPath(L"PlumaraC4D", L"UserBrushes", "PLUMARA_TEST_SCRIPTS"),
                  L"/srv/scripts/é");
    }
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        const ScopedVariable folder("PLUMARA_TEST_SCRIPTS", value);
        EXPECT_EQ(PythonContext::GetDefaultScriptPath(L"PlumaraC4D", L"Ruvo", "PLUMARA_TEST_SCRIPTS"),
                  L"/usr/local/share/Quorvel/PlumaraC4D/scripts/Ruvo");
    }
}

TEST_F(PythonContextTest, ReplacesThePath) {
    PythonContext::ResetPythonPath({});
    EXPECT_THAT(GetPythonPath(), IsEmpty());
    const std::vector<std::string> folders = {"/a:b", "/c"};
    PythonContext::ResetPythonPath(folders);
    EXPECT_EQ(GetPythonPath(), folders);
    PythonContext::ResetPythonPathForBundledPython();
    EXPECT_THAT(GetPythonPath(),
                ElementsAre(EndsWith("/python311.zip"), EndsWith("/python/lib/python3.11"), EndsWith("/lib-dynload"), _,
                            EndsWith("/python"), EndsWith("/python/lib/python3.11/site-packages")));
}

}  // namespace
}  // namespace Quorvel::Plumara
