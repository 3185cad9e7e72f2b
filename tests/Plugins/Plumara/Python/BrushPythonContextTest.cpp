/*
 * Loads Python brush scripts, both from the resources and written inline, into a
 * `BrushPythonContext` and checks the points they move, the answers they give and the lines they
 * log. The fixture owns the guides editor, the brush parameters and the context, so a test loads a
 * script and then strokes with `Apply`; a later load in the same test replaces the script before
 * it. Vertex weights have to be prepared before they are set. A `LogCapture` is made just ahead of
 * the calls whose messages count.
 */
#include <gmock/gmock.h>

#include <thread>

#include "NativeTools/StringTools.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Editing/Scripts/BrushManager.h"
#include "Plumara/Python/BrushPythonContext.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Plumara {
namespace {

using namespace testing;
using Geometry::Vector3f;
using Quorvel::Testing::LogCapture;
using Quorvel::Testing::SourcePath;
using Quorvel::Testing::TestGuidesEditor;
using Quorvel::Testing::TestHair;

/// Keeps what each call was given in the global `calls`.
constexpr char RecordingBrush[] = R"(
calls = []
answer = True
def Evaluate(*arguments):
    calls.append(arguments)
    if isinstance(answer, Exception):
        raise answer
    return answer
)";

class BrushScript : public Test {
protected:
    // Strand 0 has three points and strand 1 has two, so a script can tell from the point count
    // which one it was given.
    BrushScript() : editor(TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {{1, 0, 0}, {1, 0, 1}}})) {}

    // Strokes with the fixture's own editor and parameters; the result is what the context makes
    // of the script's answer, and false when the script raises.
    bool Apply(Span<const int> strands, const Vector3f& direction = {0, 1, 0}, float strength = 0.5f) {
        return context.ApplyToStrandList(editor, parameters, direction, strength, strands);
    }

    TestGuidesEditor editor;
    Brushes::Parameters parameters;
    BrushPythonContext context;
};

TEST_F(BrushScript, PushesTheGuidesByTheirWeights) {
    const std::string path = SourcePath("res/scripts/UserBrushes/Push.py");
    ASSERT_TRUE(context.LoadScript(Quorvel::Testing::ReadFile(path)));
    EXPECT_EQ(context.BrushName(), "Push");
    const float weights[] = {1, 0.5f, 1};
    ASSERT_TRUE(editor.PrepareVertexWeights());
    editor.SetVertexWeights(0, 0, 3, weights);
    const int strands[] = {0};
    // Written by the stroke's thread and read after `join`, so the two never touch it at once.
    bool answer = false;
    // The brush's own strength scales the stroke's.
    parameters.SetStrength(0.5f);
    // From a thread of its own, as the host's tools run.
    std::thread([&] { answer = Apply(strands, {0, 4, 0}, 0.5f); }).join();
    EXPECT_TRUE(answer);
    // The tip moves 4 * 0.5 * 0.5 = 1 along Y at weight 1, and the middle point half of that at
    // weight 0.5. The root stays where it is in spite of its weight of 1.
    EXPECT_THAT(editor.GetEditableGuides().GetStrandPoints(0, IHair::Object),
                ElementsAre(Vector3f(0, 0, 0), Vector3f(0, 0.5f, 1), Vector3f(0, 1, 2)));
    // Strand 1 is not in the list handed over, so it keeps its points.
    EXPECT_THAT(editor.GetEditableGuides().GetStrandPoints(1, IHair::Object),
                ElementsAre(Vector3f(1, 0, 0), Vector3f(1, 0, 1)));
}

TEST_F(BrushScript, StraightensTheGuidesAlongTheirFirstSegment) {
    ASSERT_TRUE(context.LoadScript(Quorvel::Testing::ReadFile(SourcePath("res/scripts/UserBrushes/Straighten.py"))));
    // The script sets no `BrushName`; the load succeeds all the same and the name is empty.
    EXPECT_EQ(context.BrushName(), "");
    TestGuidesEditor bent(TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}}));
    ASSERT_TRUE(bent.PrepareVertexWeights());
    const float weights[] = {1, 1, 0.5f};
    bent.SetVertexWeights(0, 0, 3, weights);
    parameters.SetStrength(1);
    const int strands[] = {0};
    EXPECT_TRUE(context.ApplyToStrandList(bent, parameters, {0, 1, 0}, 1, strands));
    // The first segment runs along +Z, so the last point would lie at (0, 0, 2) when fully
    // straightened. Its weight of 0.5 takes it halfway there from (1, 0, 1), to (0.5, 0, 1.5).
    EXPECT_THAT(bent.GetEditableGuides().GetStrandPoints(0, IHair::Object),
                ElementsAre(Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0.5f, 0, 1.5f)));
}

TEST_F(BrushScript, TheManagerListsItUnderItsName) {
    BrushManager manager([] { return std::make_shared<BrushPythonContext>(); });
    const Quorvel::Testing::TemporaryFolder folder;
    const std::string unnamed = folder.Path() + "/Unnamed.py";
    // Without a `BrushName` the manager falls back to the file's name without its extension.
    Quorvel::Testing::WriteFile(unnamed, "def Evaluate(*arguments):\n    return True\n");
    const std::string broken = folder.Path() + "/Broken.py";
    // The reverse case: a name but nothing to call, which keeps the file off the list.
    Quorvel::Testing::WriteFile(broken, "BrushName = 'Broken'\n");
    // A dynamics script has an `Evaluate` too, but not one that a brush can call.
    const std::string simulator = SourcePath("res/scripts/Ruvo/HairSimulator.py");
    const LogCapture log;
    manager.Initialize(std::vector<std::wstring>{FromUtf8(SourcePath("res/scripts/UserBrushes/Push.py")),
                                                 FromUtf8(unnamed), FromUtf8(broken), FromUtf8(simulator)});
    // Two of the four files remain, in the order in which they were passed.
    ASSERT_EQ(manager.GetBrushes().size(), 2u);
    EXPECT_EQ(manager.GetBrushes()[0].name, L"Push");
    EXPECT_EQ(manager.GetBrushes()[1].name, L"Unnamed");
    EXPECT_EQ(manager.SetCurrentBrushIndex(1), 1);
    EXPECT_TRUE(manager.GetCurrentContext()->IsValid());
    // A brush without a name is no fault to report.
    EXPECT_FALSE(log.Contains("BrushName"));
    EXPECT_TRUE(log.Contains("HairSimulator.py is not a valid user-defined brush"));
    // Each file left out is said once, with why, and none as an error.
    EXPECT_THAT(log.Messages(Log::Level::Info),
                Contains(EndsWith("Broken.py is not a valid user-defined brush: it has no 'Evaluate'")).Times(1));
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(BrushScript, AnswersWhatTheScriptAnswers) {
    ASSERT_TRUE(context.LoadScript(RecordingBrush));
    const int strands[] = {1, 0};
    EXPECT_TRUE(Apply(strands));
    EXPECT_TRUE(Apply({}));
    const LogCapture log;
    // The appended line runs after the script's own `answer = True` and so overrides it. None
    // counts as a plain no and 1 as a yes, neither with an error.
    ASSERT_TRUE(context.LoadScript(std::string(RecordingBrush) + "answer = None\n"));
    EXPECT_FALSE(Apply(strands));
    ASSERT_TRUE(context.LoadScript(std::string(RecordingBrush) + "answer = 1\n"));
    EXPECT_TRUE(Apply(strands));
    EXPECT_THAT(log.Errors(), IsEmpty());
    // A list cannot be converted to a bool, so it is an error and not a yes, though Python takes
    // it as true.
    ASSERT_TRUE(context.LoadScript(std::string(RecordingBrush) + "answer = [1]\n"));
    EXPECT_FALSE(Apply(strands));
    ASSERT_TRUE(context.LoadScript(std::string(RecordingBrush) + "answer = KeyError('lost')\n"));
    EXPECT_FALSE(Apply(strands));
    EXPECT_FALSE(Apply(strands));
    // One error for the list and one for each of the two strokes that raised: a failing stroke
    // leaves the script loaded, and the next one calls it again.
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("bool"), HasSubstr("KeyError: 'lost'"), HasSubstr("KeyError")));
}

TEST_F(BrushScript, HandsTheScriptTheCallersObjects) {
    ASSERT_TRUE(context.LoadScript(R"(
def Evaluate(editor, parameters, direction, strength, strands):
    guides = editor.GetEditableGuides()
    guides.SetStrandPoints(1, [(5, 5, 5)], 1)
    return (guides.GetStrandPointCount(0) == 3 and parameters.GetStrength() == parameters.GetStrength(True)
            and list(direction) == [1, 2, 3] and strength == 0.25 and strands == [1])
)"));
    const int strands[] = {1};
    const LogCapture log;
    // 0.25 and the whole numbers are exact in binary, so the script may compare them with ==. A
    // wrong argument shows up as a mere false, hence the logged errors in the message.
    ASSERT_TRUE(Apply(strands, {1, 2, 3}, 0.25f)) << PrintToString(log.Errors());
    // The script wrote into the editor's own guides.
    EXPECT_EQ(editor.GetEditableGuides().GetStrandPoints(1, IHair::Object)[0], Vector3f(5, 5, 5));

    ASSERT_TRUE(context.LoadScript(R"(
def Evaluate(hair, strand, direction, strength, weights):
    return hair.GetStrandPointCount(strand) == 3 and list(direction) == [0, 1, 0] and weights == [0.5, 1.0]
)"));
    const float weights[] = {0.5f, 1};
    // Called for a single strand, `Evaluate` still takes five arguments, but they are the hair,
    // the strand's index, the direction, the strength and the weights. The brush parameters are
    // not among them.
    EXPECT_TRUE(context.ApplyToStrand(editor.GetEditableGuides(), 0, parameters, {0, 1, 0}, 1, weights));
}

TEST_F(BrushScript, WithoutEvaluateItIsNoBrush) {
    const LogCapture log;
    // No error is logged: one logged while a modifier computes fails the modifier, for a file only left out.
    EXPECT_FALSE(context.LoadScript("BrushName = 'Idle'\n"));
    EXPECT_FALSE(context.IsValid());
    EXPECT_EQ(context.WhyNoBrush(), "it has no 'Evaluate'");
    // The parenthesis left open makes the script fail before it runs, while the next one compiles
    // and fails as it runs. Both end up in `WhyNoBrush`.
    EXPECT_FALSE(context.LoadScript("def Evaluate(a, b, c, d, e:\n"));
    EXPECT_THAT(context.WhyNoBrush(), HasSubstr("SyntaxError"));
    EXPECT_FALSE(context.LoadScript("raise ValueError('not today')\n"));
    EXPECT_THAT(context.WhyNoBrush(), HasSubstr("not today"));
    EXPECT_THAT(log.Errors(), IsEmpty());
    ASSERT_TRUE(context.LoadScript("def Evaluate(*arguments):\n    return True\n"));
    EXPECT_TRUE(context.IsValid());
    EXPECT_EQ(context.BrushName(), "");
    // A successful load clears the reason left by the failed one before it.
    EXPECT_EQ(context.WhyNoBrush(), "");
    // Neither a script without `Evaluate` nor a brush without a name has more to say.
    EXPECT_THAT(log.Messages(Log::Level::Info), IsEmpty());
    context.Invalidate();
    EXPECT_FALSE(context.IsValid());
    const int strands[] = {0};
    // After `Invalidate` a stroke answers false; it does not fall back to the script loaded
    // before.
    EXPECT_FALSE(Apply(strands));
}

}  // namespace
}  // namespace Quorvel::Plumara
