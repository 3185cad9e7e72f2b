/*
 * Takes a `RuvoPythonContext` through its whole course: a script is run, its declared tuple is
 * turned into typed parameters, and `Evaluate` is called with the simulator, the frame and those
 * parameters. `Load` does the first two steps, in that order, and most later checks build on it.
 * The second fixture starts from a loaded script and passes the parameters through a file, which
 * updates parameters already declared and does not run as a script. Expected failures are checked
 * by their exact log lines, so it matters where a `LogCapture` begins.
 */
#include <gmock/gmock.h>

#include <thread>

#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Solver.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Hair/TestHair.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Plumara {
namespace {

using namespace testing;
using Quorvel::Testing::LogCapture;
using Quorvel::Testing::ReadFile;
using Quorvel::Testing::TemporaryFolder;
using Quorvel::Testing::TestHair;
using Quorvel::Testing::WriteFile;
using Type = PythonParamType;

/// Records what `Evaluate` receives in the global `seen`, and answers the global `answer`.
constexpr char Recorder[] = R"(
answer = True
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    global seen
    seen = (simulator.GetStrandCount(), time, restart, reset, dict(parameters), initialState.IsEmpty())
    if isinstance(answer, Exception):
        raise answer
    return answer
)";

// The first twelve entries are accepted and the last five refused: a name already used, an enum
// without names, a float for an int, a type that does not exist, and None. The order matters,
// since the tests also reach parameters by position and compare the saved text as a whole.
constexpr char Declarations[] = R"(
RuvoDefaultParameters = (
    ("count", "int", 3, 0, 10),
    ("scale", "float", 0.1234567),
    ("on", "bool", True),
    ("label", "string", "it's a \\ \"line\"\nand more"),
    ("blank", "string"),
    ("meshes", "DataGenerator", None),
    ("mode", "enum", 1, "soft", "hard"),
    ("channel", "ChannelSelector", 7),
    ("ramp", "RampCurve", 0.0, 1.0, 1, 1.0, 0.5, 3, 9),
    ("start", "time", 2.5),
    ("group", "Group", 1),
    ("", "Separator"),
    ("count", "float", 1.0),
    ("bad", "enum", 0),
    ("worse", "int", 1.5),
    ("unknown", "vector", 1),
    None,
)
)";

class DynamicsContext : public Test {
protected:
    // Runs once before the first test of the suite, and so before any fixture builds its context.
    static void SetUpTestSuite() { Quorvel::Testing::LoadSolverLibrary(); }

    // The simulator is given the hair's address. `hair` is declared before `context`, so it is
    // built first and destroyed last, and the pointer holds for the context's whole life.
    DynamicsContext() { context.GetSimulator().SetHair(&hair); }

    // False means that the script itself failed. Entries that are refused, or a list that is None,
    // still give true and show in the log alone.
    bool Load(const std::string& script) {
        if (!context.InitFromPythonScript(script.c_str(), nullptr)) return false;
        context.CreateParametersFromPythonTuple();
        return true;
    }

    // An unknown name has the index -1, which `at` turns into an exception, so a misspelt name
    // fails the test instead of reading outside the list.
    const PythonParam& Param(std::string_view name) {
        return context.GetParameters().at(context.FindParameterIndex(name));
    }

    TestHair hair = TestHair::Uniform(2, 3);
    RuvoPythonContext context;
};

TEST_F(DynamicsContext, ParsesTheDeclaredParameters) {
    const LogCapture log;
    ASSERT_TRUE(Load(std::string(Recorder) + Declarations));
    std::vector<std::string> names;
    for (const PythonParam& param : context.GetParameters()) names.push_back(param.name);
    EXPECT_THAT(names, ElementsAre("count", "scale", "on", "label", "blank", "meshes", "mode", "channel", "ramp",
                                   "start", "group", ""));
    EXPECT_EQ(Param("count").i, 3);
    EXPECT_EQ(Param("count").limitCount, 2);
    EXPECT_EQ(Param("count").maximum, 10);
    EXPECT_EQ(Param("scale").f, 0.1234567f);
    EXPECT_EQ(Param("label").s, "it's a \\ \"line\"\nand more");
    EXPECT_EQ(Param("blank").s, "");
    EXPECT_NE(Param("meshes").dataGenerator, nullptr);
    EXPECT_EQ(Param("mode").i, 1);
    EXPECT_THAT(Param("mode").enumNames, ElementsAre("soft", "hard"));
    // The declared 7 is not taken over: a channel selector starts at 0.
    EXPECT_EQ(Param("channel").i, 0);
    // Points are read in threes of position, value and interpolation. The seven numbers give (0,
    // 1, 1) and (1, 0.5, 3), and the 9 left over is dropped.
    ASSERT_EQ(Param("ramp").rampPoints.size(), 2u);
    EXPECT_EQ(Param("ramp").rampPoints[1].value, 0.5f);
    EXPECT_EQ(Param("ramp").rampPoints[1].interpolation, Geometry::Interpolation::Cubic);
    EXPECT_TRUE(Param("group").b);
    EXPECT_EQ(Param("").type, Type::Separator);
    // One warning for the second `count`, then one for each of the four other bad entries. The
    // float given for an int is in both lists, here as an invalid entry and below as an error.
    EXPECT_THAT(
        log.Warnings(),
        ElementsAre("Duplicated parameter found in Python script: 'count'",
                    "Invalid parameter list entry in Python script", "Invalid parameter list entry in Python script",
                    "Invalid parameter list entry in Python script", "Invalid parameter list entry in Python script"));
    // The float of an int fails its conversion.
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("int")));
}

TEST_F(DynamicsContext, ParametersOfEnumsAndRamps) {
    ASSERT_TRUE(Load(std::string(Recorder) + R"(
inputParams = (("ignored", "int", 1),)
RuvoDefaultParameters = [("high", "enum", 5, "a", "b"), ["low", "enum", -1, "a", "b"], ("short", "RampCurve", 0.0, 1.0)]
)"));
    // Two names allow the indices 0 and 1, so both 5 and -1 fall back to 0.
    EXPECT_EQ(Param("high").i, 0);
    EXPECT_EQ(Param("low").i, 0);
    // Two numbers do not make up a point, which leaves the ramp empty, yet the parameter itself is
    // kept.
    EXPECT_THAT(Param("short").rampPoints, IsEmpty());
    // `inputParams` is looked at when `RuvoDefaultParameters` is absent; with both there, it is
    // passed over.
    EXPECT_EQ(context.FindParameterIndex("ignored"), -1);

    const LogCapture log;
    ASSERT_TRUE(Load(std::string(Recorder) + "inputParams = ((\"old\", \"int\", 1),)\n"));
    EXPECT_EQ(Param("old").i, 1);
    EXPECT_THAT(log.Messages(Log::Level::Info), Contains(HasSubstr("falling back to old parameters list name")));
    // The recorder alone declares neither list, and that fails the load. A list that is there but
    // None, as below, loads with an error and leaves no parameters.
    EXPECT_FALSE(Load(Recorder));
    EXPECT_THAT(log.Errors(), Contains(HasSubstr("Python script evaluation failed: <script>: KeyError")));
    ASSERT_TRUE(Load(std::string(Recorder) + "RuvoDefaultParameters = None\n"));
    EXPECT_THAT(context.GetParameters(), IsEmpty());
    EXPECT_THAT(log.Errors(), Contains("Python script default parameter list is not set"));
}

TEST_F(DynamicsContext, EvaluateHandsTheScriptTheFrame) {
    ASSERT_TRUE(Load(std::string(Recorder) + Declarations));
    // Set on the other thread and read once `join` has returned.
    bool answer = false;
    // From a thread of its own, as the host evaluates scenes.
    std::thread([&] { answer = context.Evaluate(1.5, true, false); }).join();
    ASSERT_TRUE(answer);
    const LogCapture log;
    // What the script received, read back through a second evaluation that asks for it.
    ASSERT_TRUE(context.InitFromPythonScript((std::string(Recorder) + Declarations + R"(
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    p = parameters
    assert (simulator.GetStrandCount(), time, restart, reset, initialState.IsEmpty()) == (2, 1.5, True, False, True)
    assert p["count"] == 3 and abs(p["scale"] - 0.1234567) < 1e-7 and p["on"] is True and p["mode"] == "hard"
    assert p["channel"] == 0 and p["ramp"] is None and p["start"] == 2.5 and p["group"] is True and "" not in p
    assert p["meshes"].GetObjectCount() == 0 and inputParamsDict is p
    return True
)")
                                                 .c_str(),
                                             nullptr));
    context.CreateParametersFromPythonTuple();
    EXPECT_TRUE(context.Evaluate(1.5, true, false)) << PrintToString(log.Errors());
}

// Both redirectors append here, the one for errors with a "!" in front of each piece of text it
// gets.
std::string printed;

TEST_F(DynamicsContext, WhatTheScriptPrintsGoesToTheRedirectors) {
    context.SetPythonOutputRedirectors([](const std::string& text) { printed += text; },
                                       [](const std::string& text) { printed += "!" + text; });
    ASSERT_TRUE(
        Load("import sys\nRuvoDefaultParameters = ()\ndef Evaluate(*arguments):\n"
             "    print('frame', arguments[1])\n    print('late', file=sys.stderr)\n    return True\n"));
    printed.clear();
    ASSERT_TRUE(context.Evaluate(2, false, false));
    // The single "!" shows that the error line came in one call: split into text and line break it
    // would read "!late!\n". The time passed as 2 arrives as a float and prints as 2.0.
    EXPECT_EQ(printed, "frame 2.0\n!late\n");
}

TEST_F(DynamicsContext, AnswersTheTruthOfTheResult) {
    // Only True: 1 or a list that Python takes as true may well be a mistake.
    const std::pair<const char*, bool> cases[] = {{"True", true},  {"1", false},   {"0", false},
                                                  {"None", false}, {"[1]", false}, {"KeyError('lost')", false}};
    for (const auto& [answer, expected] : cases) {
        ASSERT_TRUE(Load(std::string(Recorder) + "RuvoDefaultParameters = ()\nanswer = " + answer + "\n"));
        EXPECT_EQ(context.Evaluate(0, false, false), expected) << answer;
    }
    // Made after the loop, so it holds the error of this one evaluation. The script of the last
    // case, which raises, is still loaded.
    const LogCapture log;
    EXPECT_FALSE(context.Evaluate(0, false, false));
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("KeyError: 'lost'")));
}

TEST_F(DynamicsContext, KeepsTheScriptsSolverOrMakesOne) {
    // A solver that the script stores in `_solver` becomes the context's own.
    ASSERT_TRUE(
        Load(std::string(Recorder) +
             "RuvoDefaultParameters = ()\nimport quorvel_ruvo\n_solver = quorvel_ruvo.Solver()\nmine = _solver\n"));
    ASSERT_TRUE(context.HasSolver());
    // Holding on to the first solver keeps its memory in use, so the next one cannot get the same
    // address and the comparison below is sound.
    const std::shared_ptr<Ruvo::Solver> own = context.GetSolver();
    ASSERT_TRUE(Load(std::string(Recorder) + "RuvoDefaultParameters = ()\n_solver = None\n"));
    EXPECT_TRUE(context.HasSolver());
    EXPECT_NE(context.GetSolver(), own);
    const LogCapture log;
    // None asks for a new solver, but a value of another type fails the load.
    EXPECT_FALSE(Load(std::string(Recorder) + "RuvoDefaultParameters = ()\n_solver = 5\n"));
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("Python script evaluation failed")));

    ASSERT_TRUE(Load(std::string(Recorder) + "RuvoDefaultParameters = ()\n"));
    // With nothing captured there is nothing to restore, and that counts as success.
    EXPECT_TRUE(context.RestoreInitialState());
    context.CaptureInitialState();
    EXPECT_FALSE(context.HasInitialState());  // An empty solver captures nothing.
    // Drops the solver along with the script, after which an evaluation answers false.
    context.Invalidate();
    EXPECT_FALSE(context.IsValid());
    EXPECT_FALSE(context.HasSolver());
    EXPECT_FALSE(context.Evaluate(0, false, false));
}

TEST_F(DynamicsContext, AScriptWithoutEvaluateIsNotValid) {
    const LogCapture log;
    // The script runs and its parameters are read, so `Load` succeeds; it is `IsValid` that tells
    // whether there is an `Evaluate` to call. Unlike for a brush, the lack of one is logged as an
    // error.
    ASSERT_TRUE(Load("RuvoDefaultParameters = ()\n"));
    EXPECT_FALSE(context.IsValid());
    EXPECT_THAT(log.Errors(), ElementsAre("Python script has no method 'Evaluate'"));
}

class ParameterFiles : public DynamicsContext {
protected:
    // A fatal failure in here makes the test framework skip the test's body, so no test runs on
    // parameters that were not loaded.
    void SetUp() override { ASSERT_TRUE(Load(std::string(Recorder) + Declarations)); }

    TemporaryFolder folder;
    // Built from `folder`, which has to be declared before it.
    std::string path = folder.Path() + "/saved.py";
};

TEST_F(ParameterFiles, SaveAndLoadEveryType) {
    ASSERT_TRUE(context.SaveParameterValues(path.c_str()));
    // Floats are written with six significant digits, so 0.1234567 becomes 0.123457, and that is
    // the value which loads again. The data generator and the channel selector are written without
    // a value, and the ramp without the number left over in its declaration.
    EXPECT_EQ(ReadFile(path),
              "RuvoSavedParameters = (\n"
              "('count', 'int', 3, 0, 10),\n"
              "('scale', 'float', 0.123457),\n"
              "('on', 'bool', True),\n"
              "('label', 'string', 'it\\'s a \\\\ \"line\"\\nand more'),\n"
              "('blank', 'string', ''),\n"
              "('meshes', 'DataGenerator'),\n"
              "('mode', 'enum', 1, 'soft', 'hard'),\n"
              "('channel', 'ChannelSelector'),\n"
              "('ramp', 'RampCurve', 0, 1, 1, 1, 0.5, 3),\n"
              "('start', 'time', 2.5),\n"
              "('group', 'Group', 1),\n"
              "('', 'Separator'),\n"
              "\n"
              ")\n");
    // A copy, since the parameter's own string is overwritten below.
    const std::string label = Param("label").s;
    context.GetParameters()[0].i = 9;
    context.GetParameters()[2].b = false;
    context.GetParameters()[3].s = "changed";
    // Index 4 lies outside the enum's two names; the load has to cope with a parameter in that
    // state.
    context.GetParameters()[6].i = 4;
    ASSERT_TRUE(context.LoadParameterValues(path.c_str()));
    EXPECT_EQ(Param("count").i, 3);
    EXPECT_EQ(Param("scale").f, 0.123457f);
    EXPECT_TRUE(Param("on").b);
    EXPECT_EQ(Param("label").s, label);
    EXPECT_EQ(Param("channel").i, 0);
    // The file has no value for the generator, and loading leaves one in place.
    EXPECT_NE(Param("meshes").dataGenerator, nullptr);
}

TEST_F(ParameterFiles, TakesOnlyMatchingParametersAndInfinities) {
    // `count` comes with another type and `nobody` is not declared, so both are skipped without
    // failing the load. The bare words inf and nan are no Python literals, yet the reader takes
    // them.
    WriteFile(path,
              "RuvoSavedParameters = (\n"
              "('count', 'float', 2.0),\n"
              "('scale', 'float', -inf),\n"
              "('start', 'time', nan),\n"
              "('mode', 'enum', 0, 'one'),\n"
              "('nobody', 'int', 1),\n"
              ")\n");
    ASSERT_TRUE(context.LoadParameterValues(path.c_str()));
    EXPECT_EQ(Param("count").type, Type::Int);
    EXPECT_EQ(Param("count").i, 3);
    EXPECT_EQ(Param("scale").f, -std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so `EXPECT_EQ` could not check it.
    EXPECT_TRUE(std::isnan(Param("start").f));
    // An enum takes over the names in the file, not just the index.
    EXPECT_THAT(Param("mode").enumNames, ElementsAre("one"));
    // And they are written so that they load again.
    ASSERT_TRUE(context.SaveParameterValues(path.c_str()));
    ASSERT_TRUE(context.LoadParameterValues(path.c_str()));
    EXPECT_TRUE(std::isnan(Param("start").f));
}

TEST_F(ParameterFiles, AFileIsReadNeverRun) {
    const LogCapture log;
    // The first file assigns a plain tuple among other statements. The second needs a call to get
    // its value, the third never closes its tuple, and the fourth assigns to another name.
    const char* const files[] = {
        "import os\nEvaluate = None\nRuvoSavedParameters = (('count', 'int', 4),)\n",
        "RuvoSavedParameters = (('count', 'int', __import__('os').getpid()),)\n",
        "RuvoSavedParameters = (('count', 'int', 5)\n",
        "inputParams = ()\n",
    };
    // All four go through the same path, and the results are not checked here: `count` goes from 3
    // to 4 with the first file and must still be 4 after the three that fail.
    for (const char* text : files) {
        WriteFile(path, text);
        context.LoadParameterValues(path.c_str());
    }
    // The first is read for its tuple alone; the script keeps its `Evaluate`.
    EXPECT_EQ(Param("count").i, 4);
    // Had the first file been run in the script's globals, its `Evaluate = None` would have left
    // the context invalid.
    EXPECT_TRUE(context.IsValid());
    // One line each, with the line of the file and the cause, and nothing of the reader's own frames.
    EXPECT_THAT(log.Errors(),
                ElementsAre(EndsWith("script evaluation failed: line 1: ValueError: __import__('os').getpid() is not a "
                                     "literal value"),
                            EndsWith("script evaluation failed: line 1: SyntaxError: '(' was never closed"),
                            EndsWith("script evaluation failed: KeyError: the file has no assignment to "
                                     "RuvoSavedParameters")));
    for (const std::string& error : log.Errors()) {
        EXPECT_THAT(error, StartsWith("Python parameters file " + path));
        EXPECT_THAT(error, Not(AnyOf(HasSubstr("\n"), HasSubstr("At:"), HasSubstr("read_assignment"))));
    }
}

TEST_F(ParameterFiles, FailuresToReadOrWriteAreReported) {
    const LogCapture log;
    EXPECT_FALSE(context.LoadParameterValues((folder.Path() + "/none.py").c_str()));
    EXPECT_FALSE(context.SaveParameterValues((folder.Path() + "/none/saved.py").c_str()));
    // A device that exists and can be opened is still refused, because saving replaces the file
    // and that takes a regular one.
    EXPECT_FALSE(context.SaveParameterValues("/dev/full"));
    EXPECT_FALSE(context.SaveParameterValues(""));
    // Four calls fail but three errors are logged: the empty path answers false without a message.
    EXPECT_THAT(log.Errors(),
                ElementsAre(EndsWith("read error: could not open file"), EndsWith(": no such folder"),
                            "Python parameters file /dev/full write error: The file cannot be replaced: it is not a "
                            "regular file but a device or pipe"));

    // A context that never loaded a script has no parameters. It saves an empty tuple, which is
    // valid Python and loads again without a failure.
    RuvoPythonContext empty;
    ASSERT_TRUE(empty.SaveParameterValues(path.c_str()));
    EXPECT_EQ(ReadFile(path), "RuvoSavedParameters = (\n\n)\n");
    EXPECT_TRUE(empty.LoadParameterValues(path.c_str()));
}

}  // namespace
}  // namespace Quorvel::Plumara
