#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Main.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoScriptAttributes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Solver.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using Quorvel::Plumara::PythonParamType;
using Testing::Edit;
using Testing::StrandPoints;

/// Prints what each evaluation is given, and moves every point but the roots by the "shift" parameter in x.
constexpr char ProbeScript[] = R"(
RuvoDefaultParameters = (
    ("shift", "float", 0.5, 0.0, 10.0),
    ("count", "int", 3, 1, 20),
    ("channel", "ChannelSelector", 1),
    ("settings", "Group", False),
    ("label", "string", "x"),
)

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    print("E %.4f %d %d %d" % (time, restart, reset, len(simulator.GetPolygonMeshes())))
    for strand in range(simulator.GetStrandCount()):
        count = simulator.GetStrandPointCount(strand)
        points = simulator.GetStrandPointsInWorldCoordinates(strand)
        moved = [(p[0] + parameters["shift"], p[1], p[2]) for p in points[1:]]
        simulator.SetStrandPointsInWorldCoordinates(strand, 1, count, moved)
    return True
)";

BaseObject* FindObject(BaseObject* first, int type) {
    for (BaseObject* object = first; object; object = object->GetNext()) {
        if (object->GetType() == type) return object;
        if (BaseObject* found = FindObject(object->GetDown(), type)) return found;
    }
    return nullptr;
}

class DynamicsModifierTest : public Testing::ModifierTest {
protected:
    std::string WriteScript(const std::string& name, const std::string& text) {
        const std::string path = folder_.File(name);
        std::ofstream(path) << text;
        return path;
    }

    /// A groom whose dynamics modifier runs `text` from a file.
    void MakeDynamics(const std::string& text = ProbeScript) {
        MakeGroom(PluginId::RuvoPhysicsModifier);
        Edit(modifier_, RuvoPhysicsModifier::ScriptFile, Filename(WriteScript("probe.py", text)));
        ASSERT_NE(Modifier().GetContext(), nullptr) << PrintToString(TakeConsole());
    }

    RuvoPhysicsModifier& Modifier() const {
        return *static_cast<RuvoPhysicsModifier*>(PlModifier::FromObject(modifier_));
    }

    void PlayFrame(int frame) {
        Doc().SetTime(BaseTime(frame, Doc().GetFps()));
        Testing::Evaluate();
    }

    /// The probe's lines since the last call: time, restart, reset and the number of meshes.
    std::vector<std::string> TakeEvaluations() {
        std::vector<std::string> lines;
        for (const std::string& line : TakeConsole())
            if (line.starts_with("E ")) lines.push_back(line.substr(2));
        return lines;
    }

    /// Writes another scene's file where this modifier's state goes when the scene is saved as `scene`, a path in
    /// the folder.
    void PlaceAnotherScenesStateFile(const std::string& scene) {
        const std::string name = modifier_->GetDataInstance()->GetString(RuvoPhysicsModifier::StateName).Utf8();
        std::filesystem::create_directories(std::filesystem::path(folder_.File(scene)).parent_path());
        std::ofstream(folder_.File(scene + "_" + name + ".h5")) << "another scene's";
    }

    /// The largest distance between a point of the strands that the viewport shows and the same point of a render of
    /// the scene at the document's time; infinite when the render has other strands.
    float MeasureRenderGap() {
        StrandPoints render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* copy = FindObject(clone.GetFirstObject(), PluginId::RuvoPhysicsModifier);
            if (!copy) return false;
            render = Testing::GetAllStrands(*Testing::GetPlugHair(copy, PlugId::OutputStrands));
            return true;
        }));
        const StrandPoints viewport = GetOutputStrands();
        if (render.size() != viewport.size() || viewport.empty()) return INFINITY;
        float largest = 0;
        for (std::size_t strand = 0; strand < viewport.size(); ++strand) {
            if (render[strand].size() != viewport[strand].size()) return INFINITY;
            for (std::size_t point = 0; point < viewport[strand].size(); ++point)
                largest = std::max(largest, Distance(render[strand][point], viewport[strand][point]));
        }
        return largest;
    }

    /// The source of the groom makes its strands in copies too, a render's and a reopened scene's among them.
    void KeepStrandsInCopies(BaseDocument& doc, const Testing::TestHair& strands = MakeStrands()) {
        Testing::TestOperator& source =
            Testing::TestOperator::Of(FindObject(doc.GetFirstObject(), PluginId::GuidesFromMeshModifier));
        source.copiesShape = true;
        source.shape = [strands](Hair& hair) { Testing::Fill(hair, strands); };
    }

    const BaseContainer* FindAttribute(const std::string& name, DescID& id) const {
        for (const auto& [entryId, settings] : *modifier_->GetDynamicDescription()) {
            if (settings.GetString(DESC_SHORT_NAME).Utf8() != name) continue;
            id = entryId;
            return &settings;
        }
        return nullptr;
    }
};

TEST_F(DynamicsModifierTest, TellsTheScriptToRestartOnRewindAndToResetWhenTheSceneChanges) {
    MakeDynamics();
    TakeEvaluations();
    PlayFrame(0);
    // The frame where the simulation starts restarts it at each call: with nothing changed, the script is not called.
    Testing::Evaluate();
    PlayFrame(0);
    Edit(modifier_, RuvoPhysicsModifier::DrawSolver, 1);
    EXPECT_THAT(TakeEvaluations(), IsEmpty());
    PlayFrame(1);
    PlayFrame(2);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0333 0 0 1", "0.0667 0 0 1"))
        << "The file's first evaluation, at frame 0, restarted and reset";

    DescID shift;
    ASSERT_NE(FindAttribute("shift", shift), nullptr);
    Edit(modifier_, shift, 1.0);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0667 0 0 1")) << "The same time again restarts nothing";
    const StrandPoints input = GetAllStrands(MakeStrands());
    const StrandPoints output = GetOutputStrands();
    EXPECT_FLOAT_EQ(output[0][1].x() - input[0][1].x(), 1.0f) << "The attribute's value reaches the script";
    EXPECT_EQ(output[0][0], input[0][0]);

    PlayFrame(1);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0333 1 0 1"));
    // The frame where the simulation started, which it has not stepped from, starts it again.
    Edit(modifier_, shift, 1.5);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0333 1 0 1"));
    PlayFrame(2);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0667 0 0 1"));

    // A collision object changes the list's length; another one in its place does not.
    BaseObject* cube = Testing::AddQuadStrip(2);
    GeData list(InExcludeData::TypeId, InExcludeData());
    list.GetCustom<InExcludeData>()->InsertObject(cube);
    Edit(modifier_, RuvoPhysicsModifier::CollisionObjects, list);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0667 0 1 2"));
    BaseObject* other = Testing::AddQuadStrip(3);
    list.GetCustom<InExcludeData>()->DeleteObject(0);
    list.GetCustom<InExcludeData>()->InsertObject(other);
    Edit(modifier_, RuvoPhysicsModifier::CollisionObjects, list);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0667 1 0 2")) << "The frame of a reset starts again";

    // An object of the list that converts in one frame and not in the next, and back, changes the meshes' number too.
    std::unique_ptr<BaseObject> away = other->Remove();
    PlayFrame(3);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.1000 0 1 1"));
    Doc().InsertObject(std::move(away));
    PlayFrame(4);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.1333 0 1 2"));
    EXPECT_EQ(Modifier().GetSimulator()->collisionMeshes.size(), 1u);
}

TEST_F(DynamicsModifierTest, RunsTheScriptTextOfTheSceneUntilTheFileIsReloaded) {
    MakeDynamics();
    const std::string path = modifier_->GetDataInstance()->GetFilename(RuvoPhysicsModifier::ScriptFile).Utf8();
    EXPECT_EQ(modifier_->GetDataInstance()->GetString(RuvoPhysicsModifier::ScriptText).Utf8(), ProbeScript);

    // A copy has no script of its own yet, and runs the text that it was copied with, not the changed file.
    std::ofstream(path)
        << "RuvoDefaultParameters = ()\ndef Evaluate(*arguments):\n    print('E changed')\n    return True\n";
    BaseObject* copy = Doc().InsertObject(modifier_->GetClone(), nullptr, modifier_);
    const std::unique_ptr<BaseObject> original = modifier_->Remove();
    TakeEvaluations();
    Testing::Evaluate();
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0000 1 1 1"));

    modifier_ = copy;
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    EXPECT_THAT(TakeEvaluations(), ElementsAre("changed"));

    // A file that fails keeps the script that ran before, and says why once, as a warning: the modifier still works.
    std::ofstream(path) << "def Evaluate(:\n";
    TakeConsole();
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    EXPECT_THAT(TakeConsole(), ElementsAre("Plumara Warning: " + path +
                                               ", line 1: SyntaxError: invalid syntax; the script loaded before it "
                                               "runs on",
                                           "E changed"));
}

// Strands that the script did not move are no simulation: the modifier fails, and says where in the script.
TEST_F(DynamicsModifierTest, AScriptThatFailsLeavesTheModifierFailedAndNamesTheFileFunctionAndLine) {
    MakeDynamics();
    // A module that the script imports is the writer's own too: its line is where the fault is.
    WriteScript("dynamics_helper.py", "def step():\n    raise KeyError('no strands')\n");
    struct Case {
        const char* file;
        const char* text;
        const char* place;
    };
    const Case cases[] = {
        {"raises.py", "def Evaluate(*arguments):\n    raise ValueError('broken frame')\n",
         "raises.py, line 3, in Evaluate: ValueError: broken frame"},
        {"answers.py", "def Evaluate(*arguments):\n    return 'yes'\n",
         "answers.py, line 2, in Evaluate: returned a str"},
        {"false.py", "def Evaluate(*arguments):\n    return False\n", "false.py, line 2, in Evaluate: returned False"},
        {"none.py", "def Evaluate(*arguments):\n    pass\n", "none.py, line 2, in Evaluate: returned None"},
        {"imports.py", "import dynamics_helper\ndef Evaluate(*arguments):\n    dynamics_helper.step()\n",
         "dynamics_helper.py, line 2, in step: KeyError: 'no strands'"},
        // A call that fails before the function runs is placed where the function begins.
        {"arity.py", "def Evaluate():\n    return True\n",
         "arity.py, line 2, in Evaluate: TypeError: Evaluate() takes 0 positional arguments"},
    };
    int frame = 3;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.place);
        const std::string text = std::string("RuvoDefaultParameters = ()\n") + test.text;
        TakeConsole();
        Edit(modifier_, RuvoPhysicsModifier::ScriptFile, Filename(WriteScript(test.file, text)));
        EXPECT_THAT(TakeConsole(), ElementsAre(HasSubstr(test.place))) << "A new failure is said once";
        EXPECT_THAT(Modifier().GetComputeFailure(), HasSubstr(test.place));
        EXPECT_THAT(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(), HasSubstr(test.place));
        EXPECT_THAT(Modifier().GetComputeFailure(),
                    Not(AnyOf(HasSubstr("\n"), HasSubstr("<frozen"), HasSubstr("At:"))));
        EXPECT_EQ(Host::TakePrompts().size(), 1u) << "A new failure shows a message box";
        PlayFrame(frame++);
        EXPECT_THAT(Modifier().GetComputeFailure(), HasSubstr(test.place)) << "Every frame fails alike";
        EXPECT_THAT(TakeConsole(), IsEmpty()) << "and is not said again at each frame of playback";
        EXPECT_THAT(Host::TakePrompts(), IsEmpty()) << "in the console or in a message box";
    }
    // A script that works again clears the failure.
    Edit(modifier_, RuvoPhysicsModifier::ScriptFile, Filename(WriteScript("works.py", ProbeScript)));
    EXPECT_EQ(Modifier().GetComputeFailure(), "");
    EXPECT_EQ(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(), "");

    // Undo brings the last failing script back: after the success, its failure is new again, and said.
    const char* last = std::end(cases)[-1].place;
    TakeConsole();
    Host::TakePrompts();
    ASSERT_TRUE(Doc().DoUndo());
    Testing::Evaluate();
    EXPECT_THAT(Modifier().GetComputeFailure(), HasSubstr(last));
    EXPECT_THAT(TakeConsole(), ElementsAre(HasSubstr(last))) << "A failure after a success is said";
    EXPECT_EQ(Host::TakePrompts().size(), 1u) << "and shown";
}

// Without a script that ran before, one that cannot run leaves the strands unsimulated: the modifier fails.
TEST_F(DynamicsModifierTest, AFirstScriptThatCannotRunLeavesTheModifierFailedUntilItRuns) {
    const std::pair<const char*, const char*> cases[] = {
        {"def Evaluate(:\n", "HairSimulator.py, line 1: SyntaxError: invalid syntax"},
        {"import no_such_module\n", "HairSimulator.py, line 1, in <module>: ModuleNotFoundError: "},
        {"RuvoDefaultParameters = ()\n", "HairSimulator.py: the script has no function Evaluate"},
    };
    int index = 0;
    for (const auto& [text, cause] : cases) {
        SCOPED_TRACE(cause);
        const std::string scripts = folder_.File("scripts" + std::to_string(index++));
        std::filesystem::create_directories(scripts);
        std::ofstream(scripts + "/HairSimulator.py") << text;
        const Testing::ScopedVariable variable("PLUMARA_SCRIPTS_DIR", scripts.c_str());
        MakeGroom(PluginId::RuvoPhysicsModifier);
        EXPECT_THAT(Modifier().GetComputeFailure(), HasSubstr(cause));
        EXPECT_THAT(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(), HasSubstr(cause));
        PlayFrame(2);
        EXPECT_THAT(Modifier().GetComputeFailure(), HasSubstr(cause)) << "Every frame fails alike";

        std::ofstream(scripts + "/HairSimulator.py") << ProbeScript;
        Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
        EXPECT_EQ(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(), "");
    }
}

TEST_F(DynamicsModifierTest, TheDefaultScriptIsFoundInTheFolderOfTheVariable) {
    const Testing::ScopedVariable variable("PLUMARA_SCRIPTS_DIR", folder_.Path().c_str());
    MakeGroom(PluginId::RuvoPhysicsModifier);
    EXPECT_EQ(modifier_->GetDataInstance()->GetFilename(RuvoPhysicsModifier::ScriptFile),
              Filename(folder_.Path()) + "HairSimulator.py");
}

TEST_F(DynamicsModifierTest, EachParameterBecomesAnAttributeThatKeepsTheArtistsValueAcrossReloads) {
    MakeDynamics();
    DescID id;
    const BaseContainer* shift = FindAttribute("shift", id);
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(id[1].dtype, DTYPE_REAL);
    EXPECT_DOUBLE_EQ(shift->GetFloat(DESC_MIN), 0);
    EXPECT_DOUBLE_EQ(shift->GetFloat(DESC_MAX), 10);
    EXPECT_DOUBLE_EQ(shift->GetFloat(DESC_STEP), 0.1);
    const BaseContainer* count = FindAttribute("count", id);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInt32(DESC_MIN), 1);
    EXPECT_EQ(count->GetInt32(DESC_MAX), 20);
    DescID group, label;
    ASSERT_NE(FindAttribute("settings", group), nullptr);
    ASSERT_NE(FindAttribute("label", label), nullptr);
    EXPECT_EQ(FindAttribute("label", label)->GetData(DESC_PARENTGROUP).GetCustom<DescID>()[0], group);

    // The strands' first per-strand channel is 2 in the drop-down and 1 for the script.
    DescID channel;
    ASSERT_NE(FindAttribute("channel", channel), nullptr);
    EXPECT_EQ(modifier_->GetParameter(channel).GetInt32(), 0);
    Edit(modifier_, channel, 2);
    ASSERT_NE(FindAttribute("count", id), nullptr);
    Edit(modifier_, id, 7);

    // A new version: "count" is now a float, "shift" is gone, "channel" stays as the artist set it.
    const std::string path = modifier_->GetDataInstance()->GetFilename(RuvoPhysicsModifier::ScriptFile).Utf8();
    std::ofstream(path) << "RuvoDefaultParameters = ((\"count\", \"float\", 2.0, 5.0, 5.0),"
                           " (\"channel\", \"ChannelSelector\", 1))\n"
                           "def Evaluate(simulator, time, restart, reset, parameters, initialState):\n"
                           "    print('E %s %s' % (parameters['channel'], parameters['count']))\n    return True\n";
    TakeEvaluations();
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    EXPECT_EQ(FindAttribute("shift", id), nullptr);
    const BaseContainer* replaced = FindAttribute("count", id);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(id[1].dtype, DTYPE_REAL) << "An attribute of another type is replaced";
    EXPECT_DOUBLE_EQ(replaced->GetFloat(DESC_STEP), 1) << "Equal limits";
    EXPECT_THAT(TakeEvaluations(), ElementsAre("1 2.0"));
    EXPECT_EQ(Modifier().GetDynamicAttributeIds().size(), 2u);
}

// A float attribute's value that is not a number, which its field never takes but a scene file or a program may have
// stored, reaches the script as the attribute's default: a friction of the default script that is not a number would
// stop the solver from making its colliders.
TEST_F(DynamicsModifierTest, AStoredValueThatIsNotANumberReachesTheScriptAsTheDefault) {
    MakeDynamics(R"(
RuvoDefaultParameters = (("shift", "float", 0.5, 0.0, 10.0), ("free", "float", 2.0))

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    print("E %r %r" % (parameters["shift"], parameters["free"]))
    return True
)");
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double shift, free;
        const char* given;
    } cases[] = {{4, -7, "4.0 -7.0"}, {NaN, NaN, "0.5 2.0"}, {25, 1e30, "25.0 1.0000000150474662e+30"}};
    DescID shift, free;
    ASSERT_NE(FindAttribute("shift", shift), nullptr);
    ASSERT_NE(FindAttribute("free", free), nullptr);
    int frame = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.given);
        // As a scene file holds them: set past the attribute manager, which keeps to the limits and refuses NaN.
        ASSERT_TRUE(modifier_->SetParameter(shift, test.shift));
        ASSERT_TRUE(modifier_->SetParameter(free, test.free));
        TakeEvaluations();
        PlayFrame(++frame);
        EXPECT_THAT(TakeEvaluations(), ElementsAre(EndsWith(test.given)));
    }

    // A parameter file may say nan, and likewise gives the default.
    std::ofstream(folder_.File("nan.txt")) << "RuvoSavedParameters = (('shift', 'float', nan, 0, 10),)\n";
    Host::QueueFileChoice(Filename(folder_.File("nan.txt")));
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::LoadParameters));
    TakeEvaluations();
    PlayFrame(++frame);
    EXPECT_THAT(TakeEvaluations(), ElementsAre(StartsWith("0.5 ")));
}

/// Prints, for points in the distribution mesh's space, whether they lie inside the objects of its data generator, how
/// deep and towards where.
constexpr char InsideProbeScript[] = R"(
RuvoDefaultParameters = (("meshes", "DataGenerator", None),)
Points = [(0.5, 0.8, 0.5), (0.3, 1.5, 0.7), (0.9, 1.1, 0.2), (0.5, 1.0, 2.5)]

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    generator = parameters["meshes"]
    if generator is not None and generator.GetObjectCount() > 0:
        print("D " + " ".join("%.9g" % value for value in generator.Evaluate(Points, 1)))
    return True
)";

// A script's data generator finds its objects where they stand from the distribution mesh, wherever and at whatever
// size the two stand together: the distance from the origin that both share is not rounded into the objects' place.
TEST_F(DynamicsModifierTest, DataGeneratorsFindTheirObjectsAlikeWhereverTheHairAndTheObjectsStand) {
    // Guides grown on the mesh, which the dynamics take for their distribution mesh.
    mesh_ = Testing::AddQuadStrip();
    groom_ = Testing::AddGroom(mesh_, {PluginId::GuidesFromMeshModifier, PluginId::RuvoPhysicsModifier});
    modifier_ = groom_[1];
    Testing::Evaluate();
    Edit(modifier_, RuvoPhysicsModifier::ScriptFile, Filename(WriteScript("probe.py", InsideProbeScript)));
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 1.0);
    const Matrix ballPlace = MatrixMove(Vector(0.5, 1, 0.5)) * MatrixRotZ(0.2);
    DescID id;
    ASSERT_NE(FindAttribute("meshes", id), nullptr);
    InExcludeData objects;
    objects.InsertObject(ball);
    Edit(modifier_, id, GeData(InExcludeData::TypeId, objects));

    struct Placement {
        double distance, scale;
    };
    std::vector<float> expected;
    int frame = 0;
    // Far out, and scaled by powers of two and by factors that round otherwise.
    const Placement placements[] = {{0, 1},    {100, 1},  {1e3, 1}, {1e4, 1}, {1e5, 1},    {100, 2},  {1e5, 0.5},
                                    {0, 0.01}, {0, 0.37}, {0, 7.3}, {0, 100}, {100, 0.37}, {1e3, 7.3}};
    for (const Placement placement : placements) {
        SCOPED_TRACE(Message() << placement.distance << " units out, scaled by " << placement.scale);
        const Matrix place = MatrixMove(placement.distance * Vector(1, -0.3719, 0.6133)) * MatrixRotY(0.7) *
                             MatrixScale(Vector(placement.scale));
        mesh_->SetMg(place);
        ball->SetMg(place * ballPlace);
        TakeConsole();
        PlayFrame(++frame);
        std::vector<float> values;
        for (const std::string& line : TakeConsole()) {
            if (!line.starts_with("D ")) continue;
            std::istringstream numbers(line.substr(2));
            numbers.imbue(std::locale::classic());
            values.clear();
            for (float value = 0; numbers >> value;) values.push_back(value);
        }
        ASSERT_EQ(values.size(), 4u * 5u);
        if (expected.empty()) {
            expected = values;
            EXPECT_THAT(std::vector<float>({values[0], values[5], values[10], values[15]}), ElementsAre(1, 1, 1, 0));
        }
        float largest = 0;
        for (std::size_t k = 0; k < values.size(); ++k) largest = std::max(largest, std::abs(values[k] - expected[k]));
        // The ball is 2 across, and the normals are of unit length.
        EXPECT_LE(largest, 2 * 1e-6f);
    }
}

/// Prints whether the evaluation is given a captured state.
constexpr char StateProbeScript[] = R"(
RuvoDefaultParameters = (("meshes", "DataGenerator", None),)

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    print("E %d" % (initialState is not None))
    return True
)";

// A script loaded while an object of its data generator has a point that is not finite fails naming it, and keeps
// the captured state and lays out its attributes: once the point is finite again it runs from that state.
TEST_F(DynamicsModifierTest, AScriptLoadedWhileItsDataGeneratorsObjectIsNotFiniteKeepsTheCapturedState) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    ASSERT_TRUE(Modifier().HasInitialState());
    Edit(modifier_, RuvoPhysicsModifier::ScriptFile, Filename(WriteScript("state.py", StateProbeScript)));
    PolygonObject* other = Testing::AddQuadStrip(2);
    other->SetName("Other");
    DescID id;
    ASSERT_NE(FindAttribute("meshes", id), nullptr);
    InExcludeData objects;
    objects.InsertObject(other);
    Edit(modifier_, id, GeData(InExcludeData::TypeId, objects));
    TakeEvaluations();
    PlayFrame(2);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("1"));

    // The script reloaded has an attribute more.
    other->GetPointW()[3].y = NAN;
    other->Message(MSG_UPDATE);
    std::string text = StateProbeScript;
    text.replace(text.find("None),"), 6, "None), (\"extra\", \"float\", 0.5, 0.0, 1.0),");
    WriteScript("state.py", text);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    PlayFrame(3);
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                HasSubstr("Ruvo Physics failed: A point of the mesh Other is not finite"));
    EXPECT_TRUE(Modifier().HasInitialState());
    Host::TakePrompts();
    TakeConsole();

    other->GetPointW()[3].y = 0;
    other->Message(MSG_UPDATE);
    PlayFrame(4);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_TRUE(Modifier().HasInitialState());
    EXPECT_NE(FindAttribute("meshes", id), nullptr);
    EXPECT_NE(FindAttribute("extra", id), nullptr);
    const std::vector<std::string> console = TakeConsole();
    EXPECT_THAT(console, Contains("E 1"));
    EXPECT_THAT(console, Not(Contains(HasSubstr("Cannot set parameter value"))));
}

TEST_F(DynamicsModifierTest, ParameterFilesKeepTheValuesAndALoadedOneResetsTheSimulation) {
    MakeDynamics();
    DescID shift;
    ASSERT_NE(FindAttribute("shift", shift), nullptr);
    Edit(modifier_, shift, 2.5);
    const std::string file = folder_.File("settings.txt");
    Host::QueueFileChoice(Filename(file));
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::SaveParameters));
    EXPECT_EQ(modifier_->GetDataInstance()->GetFilename(RuvoPhysicsModifier::ParameterFile), Filename(file));

    Edit(modifier_, shift, 4.0);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ResetParameters));
    EXPECT_DOUBLE_EQ(modifier_->GetParameter(shift).GetFloat(), 0.5) << "The script's default";
    TakeEvaluations();
    Host::QueueFileChoice(Filename(file));
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::LoadParameters));
    EXPECT_DOUBLE_EQ(modifier_->GetParameter(shift).GetFloat(), 2.5);
    // At the frame where it started, the simulation starts again too.
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0000 1 1 1"));

    // A file that is no parameter file changes nothing.
    std::ofstream(folder_.File("broken.txt")) << "import os";
    Host::QueueFileChoice(Filename(folder_.File("broken.txt")));
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::LoadParameters));
    EXPECT_DOUBLE_EQ(modifier_->GetParameter(shift).GetFloat(), 2.5);
    EXPECT_EQ(modifier_->GetDataInstance()->GetFilename(RuvoPhysicsModifier::ParameterFile), Filename(file));
    EXPECT_THAT(TakeConsole(), Contains(HasSubstr("Error loading parameters file " + folder_.File("broken.txt"))));
}

TEST(DynamicsAttributes, StepsAndChannelsConvert) {
    EXPECT_EQ(GetAttributeStep(0, 10), 0.1);
    EXPECT_EQ(GetAttributeStep(0, 1000), 1);
    EXPECT_EQ(GetAttributeStep(3, 3), 1);
    EXPECT_EQ(GetAttributeStep(-3.4028235e38, 3.4028235e38), 1);
    for (const auto& [script, host] : {std::pair(0, 0), {1, 2}, {998, 999}, {999, 0}, {1001, 1002}, {1999, 0}, {-4, 0}})
        EXPECT_EQ(ToHostChannel(script), host) << script;
    for (const auto& [host, script] : {std::pair(0, 0), {2, 1}, {1002, 1001}})
        EXPECT_EQ(ToScriptChannel(host), script) << host;
    EXPECT_TRUE(IsSameParameterType(PythonParamType::Float, DTYPE_REAL));
    EXPECT_FALSE(IsSameParameterType(PythonParamType::Int, DTYPE_REAL));
    EXPECT_FALSE(IsSameParameterType(PythonParamType::Invalid, DTYPE_NONE));
}

TEST_F(DynamicsModifierTest, DrawsTheSolverOnlyWhenAskedAndSelectedWithWhatTheSwitchesShow) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    const auto draw = [] {
        BaseDraw& view = Host::GetViewport();
        Host::DrawDocument(view);
        return view.GetDrawCalls().size();
    };
    const std::size_t strands = draw();
    Edit(modifier_, RuvoPhysicsModifier::DrawSolver, 1);
    EXPECT_EQ(draw(), strands) << "Not selected";
    modifier_->SetBit(BIT_ACTIVE);
    EXPECT_GT(draw(), strands);

    Edit(modifier_, RuvoPhysicsModifier::ShowParticles, 0);
    EXPECT_EQ(std::uint32_t(Modifier().GetVisualizerSettings().mode), 0x1FFFFu & ~0x9u);
    Edit(modifier_, RuvoPhysicsModifier::ShowParticles, 1);
    Edit(modifier_, RuvoPhysicsModifier::ShowContacts, 0);
    EXPECT_EQ(std::uint32_t(Modifier().GetVisualizerSettings().mode), 0x1FFFFu & ~0x100u);
}

TEST_F(DynamicsModifierTest, TheDefaultScriptSettlesAndTheRestStateIsCapturedAndSavedBesideTheScene) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    ASSERT_NE(Modifier().GetContext(), nullptr) << PrintToString(TakeConsole());
    ASSERT_TRUE(Modifier().GetContext()->HasSolver());
    // A state name from the scene cannot lead out of the scene's folder.
    Edit(modifier_, RuvoPhysicsModifier::StateName, String("../away"));

    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::SimulateRestState));
    for (int round = 0; Modifier().IsSimulatingRestState() && round < 2000; ++round) Host::PumpEventsOnce();
    EXPECT_FALSE(Modifier().IsSimulatingRestState());
    EXPECT_EQ(AnimationProgressDialogCommand::GetDialogInstance(), nullptr);
    EXPECT_TRUE(Modifier().HasInitialState());
    EXPECT_EQ(Doc().GetTime(), BaseTime()) << "The document's time is left as it was";

    const Filename scene = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    const Filename capture = Modifier().GetCaptureFilePath();
    EXPECT_EQ(capture, Filename(folder_.Path()) + "scene.c4d_.._away.h5");
    EXPECT_TRUE(FileExists(ToWideChar(capture.Utf8())));
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    EXPECT_TRUE(Host::TakePrompts().empty()) << "The file holds this state already";

    const auto loaded = LoadDocument(scene);
    ASSERT_NE(loaded, nullptr);
    BaseObject* reloaded = FindObject(loaded->GetFirstObject(), PluginId::RuvoPhysicsModifier);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(static_cast<RuvoPhysicsModifier*>(PlModifier::FromObject(reloaded))->GetCaptureFilePath(), capture);
}

TEST_F(DynamicsModifierTest, ACancelledRestStateStillCapturesWhereItGot) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    // Pressed without running the main loop, which would run the simulation to its end.
    String error;
    ASSERT_TRUE(Host::PressButton(*modifier_, DescID(RuvoPhysicsModifier::SimulateRestState), &error)) << error;
    ASSERT_TRUE(Modifier().IsSimulatingRestState());
    AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance();
    ASSERT_NE(dialog, nullptr);
    Host::PumpEventsOnce();
    dialog->CancelRecording();
    Testing::Evaluate();
    EXPECT_FALSE(Modifier().IsSimulatingRestState());
    EXPECT_TRUE(Modifier().HasInitialState());
}

TEST_F(DynamicsModifierTest, AStateThatCannotBeWrittenIsReportedAndTheSceneIsSavedWithoutIt) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    ASSERT_TRUE(Modifier().HasInitialState());
    // No folder takes a file of so long a name.
    Edit(modifier_, RuvoPhysicsModifier::StateName, String(std::string(300, 'x')));
    TakeConsole();
    const std::string scene = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    EXPECT_THAT(TakeConsole(), Contains(HasSubstr("Could not save Ruvo state to file: ")));
    EXPECT_TRUE(Modifier().GetCaptureFilePath().IsEmpty());
    EXPECT_TRUE(Modifier().HasInitialState()) << "The state stays in memory";
    EXPECT_NE(LoadDocument(scene), nullptr);
}

/// One way of saving a scene again after its state was saved once; the index of a case.
class DynamicsStateSave : public DynamicsModifierTest, public WithParamInterface<int> {};

// A save that cannot write the state, or is told not to overwrite a file, loses nothing that an earlier save wrote:
// the scene goes on naming the file that still holds the state saved before, and a reopened scene plays from it. A
// state that is on disk already is written again where the scene now lies, and where its file was removed.
TEST_P(DynamicsStateSave, LosesNothingThatAnEarlierSaveWrote) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::function<void()> change;
        bool fails;         ///< The write fails and says so.
        const char* scene;  ///< Saved under this path in the folder, or the first scene's.
        bool keepsEarlier;  ///< The scene names the earlier file, which is left as it was.
    } cases[] = {
        {"a state that blew up, which no solver can hold",
         [this] {
             const auto& solver = Modifier().GetContext()->GetSolver();
             solver->UpdateParticles(
                 solver->GetAllParticles(), [](Ruvo::ParticleDescription& p) { p.v[1] = NAN; },
                 ParticleInformation_Velocity);
             Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
             Host::QueueAnswer(true);
         },
         true, nullptr, true},
        {"a state name whose file is a folder",
         [this] {
             fs::create_directory(folder_.File("first.c4d_taken.h5"));
             Edit(modifier_, RuvoPhysicsModifier::StateName, String("taken"));
             Host::QueueAnswer(true);
         },
         true, nullptr, true},
        {"a state name that no folder takes",
         [this] { Edit(modifier_, RuvoPhysicsModifier::StateName, String(std::string(300, 'x'))); }, true, nullptr,
         true},
        {"a new state that the artist does not let overwrite the file",
         [this] {
             PlayFrame(2);
             Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
             Host::QueueAnswer(false);
         },
         false, nullptr, true},
        {"the scene saved in another folder, where a file of its name lies already",
         [this] {
             PlaceAnotherScenesStateFile("other/second.c4d");
             Host::QueueAnswer(true);
         },
         false, "other/second.c4d", false},
        {"the file removed behind the scene's back", [this] { fs::remove(Modifier().GetCaptureFilePath().Utf8()); },
         false, nullptr, false},
    };
    const auto& test = cases[GetParam()];
    SCOPED_TRACE(test.name);
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    const Filename first = folder_.File("first.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), first));
    const Filename earlier = Modifier().GetCaptureFilePath();
    ASSERT_FALSE(earlier.IsEmpty());
    const std::string saved = Testing::ReadFile(earlier.Utf8());
    // Going back restarts from the state.
    PlayFrame(0);
    const StrandPoints played = GetOutputStrands();
    ASSERT_GT(Distance(played[0].back(), GetAllStrands(MakeStrands())[0].back()), 1e-3f);

    test.change();
    TakeConsole();
    Host::TakePrompts();
    const Filename scene = test.scene ? Filename(folder_.File(test.scene)) : first;
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    const std::vector<std::string> console = TakeConsole();
    EXPECT_EQ(std::ranges::count_if(console,
                                    [](const std::string& line) {
                                        return line.find("Could not save Ruvo state to file: ") != std::string::npos;
                                    }),
              test.fails ? 1 : 0)
        << PrintToString(console);
    const Filename named = Modifier().GetCaptureFilePath();
    if (test.keepsEarlier) {
        EXPECT_EQ(named, earlier);
        EXPECT_TRUE(Testing::ReadFile(earlier.Utf8()) == saved) << "the earlier file changed";
    } else {
        EXPECT_EQ(named, Modifier().GetDefaultCaptureFileName());
    }
    EXPECT_TRUE(Modifier().HasInitialState()) << "The state stays in memory";

    BaseDocument* reopened = Host::OpenDocument(scene);
    ASSERT_NE(reopened, nullptr);
    KeepStrandsInCopies(*reopened);
    modifier_ = FindObject(reopened->GetFirstObject(), PluginId::RuvoPhysicsModifier);
    ASSERT_NE(modifier_, nullptr);
    PlayFrame(0);
    const std::vector<std::string> reopenedConsole = TakeConsole();
    EXPECT_THAT(reopenedConsole, Contains(HasSubstr("Loaded Ruvo state: " + named.Utf8())));
    EXPECT_THAT(reopenedConsole, Not(Contains(HasSubstr("does not fit"))));
    EXPECT_TRUE(Modifier().HasInitialState());
    EXPECT_EQ(Modifier().GetCaptureFilePath(), named);
    EXPECT_EQ(GetOutputStrands(), played) << "The reopened scene plays from the state that the file holds";
}

INSTANTIATE_TEST_SUITE_P(Cases, DynamicsStateSave, Range(0, 6));

// A scene and its state file moved to another folder together find the state there, and saving the scene again does
// not ask to overwrite the file that holds it.
TEST_F(DynamicsModifierTest, ASceneMovedWithItsStateSavesWithoutAsking) {
    namespace fs = std::filesystem;
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("scene.c4d")));
    const Filename earlier = Modifier().GetCaptureFilePath();
    PlayFrame(0);
    const StrandPoints played = GetOutputStrands();
    fs::create_directory(folder_.File("moved"));
    const Filename scene = folder_.File("moved/scene.c4d"),
                   state = folder_.File("moved/" + earlier.GetFileString().Utf8());
    fs::copy_file(folder_.File("scene.c4d"), scene.Utf8());
    fs::copy_file(earlier.Utf8(), state.Utf8());
    const std::string saved = Testing::ReadFile(state.Utf8());

    BaseDocument* moved = Host::OpenDocument(scene);
    ASSERT_NE(moved, nullptr);
    KeepStrandsInCopies(*moved);
    Testing::Evaluate();
    EXPECT_THAT(TakeConsole(), AllOf(Contains(HasSubstr("Loaded Ruvo state: " + state.Utf8())),
                                     Not(Contains(HasSubstr("does not fit")))));
    modifier_ = FindObject(moved->GetFirstObject(), PluginId::RuvoPhysicsModifier);
    EXPECT_EQ(GetOutputStrands(), played) << "The moved scene plays from the state";
    Host::TakePrompts();
    ASSERT_TRUE(SaveDocument(moved, scene));
    EXPECT_THAT(Host::TakePrompts(), IsEmpty()) << "The file holds this state already";
    const auto& modifier = *static_cast<RuvoPhysicsModifier*>(
        PlModifier::FromObject(FindObject(moved->GetFirstObject(), PluginId::RuvoPhysicsModifier)));
    EXPECT_EQ(modifier.GetCaptureFilePath(), state);
    EXPECT_TRUE(Testing::ReadFile(state.Utf8()) == saved) << "the file changed";
}

// An edit that is undone, or a script reloaded, leaves the captured state and the file that holds it to the modifier,
// saved or not yet.
TEST_F(DynamicsModifierTest, AnUndoneEditOrAReloadedScriptKeepsTheStateAndItsFile) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    const auto editAndUndo = [this] {
        Edit(modifier_, RuvoPhysicsModifier::DrawSolver, true);
        ASSERT_TRUE(Doc().DoUndo());
        Testing::Evaluate();
    };
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    EXPECT_TRUE(Modifier().HasInitialState()) << "A state not saved yet, after a reload";
    editAndUndo();
    EXPECT_TRUE(Modifier().HasInitialState()) << "A state not saved yet, after an undo";

    const Filename scene = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    const Filename saved = Modifier().GetCaptureFilePath();
    ASSERT_FALSE(saved.IsEmpty());
    editAndUndo();
    EXPECT_TRUE(Modifier().HasInitialState()) << "A saved state";
    EXPECT_EQ(Modifier().GetCaptureFilePath(), saved);
    Host::TakePrompts();
    TakeConsole();
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    EXPECT_THAT(Host::TakePrompts(), IsEmpty()) << "The file holds this state already";
    EXPECT_EQ(Modifier().GetCaptureFilePath(), saved);

    // A state newer than the file's is not traded for the file's, and is saved over it when the artist lets it.
    PlayFrame(3);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    const Ruvo_StateCapture* newer = Modifier().GetContext()->GetInitialState().Get();
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    EXPECT_EQ(Modifier().GetContext()->GetInitialState().Get(), newer) << "A newer state, after a reload";
    editAndUndo();
    EXPECT_EQ(Modifier().GetContext()->GetInitialState().Get(), newer) << "A newer state, after an undo";
    const std::string older = Testing::ReadFile(saved.Utf8());
    Host::QueueAnswer(true);
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    EXPECT_EQ(Host::TakePrompts().size(), 1u) << "The file holds an older state";
    EXPECT_FALSE(Testing::ReadFile(saved.Utf8()) == older);

    BaseDocument* reopened = Host::OpenDocument(scene);
    ASSERT_NE(reopened, nullptr);
    Testing::Evaluate();
    EXPECT_THAT(TakeConsole(), Contains(HasSubstr("Loaded Ruvo state: " + saved.Utf8())));
}

/// One change to a scene whose state was saved, before Remove; the index of a case.
class DynamicsStateRemoval : public DynamicsModifierTest, public WithParamInterface<int> {};

// Remove offers to delete the file that holds the scene's state, beside it under its own name, and no other: not
// another scene's file that a save was not let overwrite, nor a folder of the name that a new state name gives.
TEST_P(DynamicsStateRemoval, OffersToDeleteOnlyTheFileThatHoldsTheScenesState) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::function<void()> change;
        bool asks;  ///< Whether Remove asks to delete the earlier file, which is answered yes.
    } cases[] = {
        {"the state saved beside the scene", [] {}, true},
        {"the scene saved in another folder, where it did not overwrite another scene's file",
         [this] {
             PlaceAnotherScenesStateFile("other/second.c4d");
             Host::QueueAnswer(false);
             ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("other/second.c4d")));
         },
         false},
        {"a state name whose file is a folder",
         [this] {
             fs::create_directory(folder_.File("first.c4d_taken.h5"));
             Edit(modifier_, RuvoPhysicsModifier::StateName, String("taken"));
             Host::QueueAnswer(true);
             ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("first.c4d")));
         },
         false},
    };
    const auto& test = cases[GetParam()];
    SCOPED_TRACE(test.name);
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("first.c4d")));
    const Filename earlier = Modifier().GetCaptureFilePath();
    test.change();
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.Path()))
        if (entry.is_regular_file()) files[entry.path()] = Testing::ReadFile(entry.path());

    Host::TakePrompts();
    if (test.asks) Host::QueueAnswer(true);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::RemoveState));
    const std::vector<Host::Prompt> prompts = Host::TakePrompts();
    EXPECT_FALSE(Modifier().HasInitialState());
    EXPECT_TRUE(Modifier().GetCaptureFilePath().IsEmpty());
    if (test.asks) {
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text.Utf8(), "Delete captured state file?\n" + earlier.Utf8());
        EXPECT_FALSE(fs::exists(earlier.Utf8()));
        return;
    }
    EXPECT_EQ(prompts.size(), 0u) << (prompts.empty() ? "" : prompts[0].text.Utf8());
    for (const auto& [path, bytes] : files) {
        ASSERT_TRUE(fs::exists(path)) << path << " was deleted";
        EXPECT_TRUE(Testing::ReadFile(path) == bytes) << path << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DynamicsStateRemoval, Range(0, 3));

TEST_F(DynamicsModifierTest, ADamagedStateFileIsReportedAndLeavesTheStateAsItWas) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    PlayFrame(1);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    const std::string scene = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    const Filename capture = Modifier().GetCaptureFilePath();
    const std::filesystem::path path = capture.Utf8();
    ASSERT_TRUE(std::filesystem::exists(path));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);

    // A script loaded again reads the file again: the state that the modifier holds stays.
    TakeConsole();
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::ReloadScript));
    const auto reportsDamage = AllOf(Contains(HasSubstr("Could not read saved Ruvo state: " + capture.Utf8())),
                                     Not(Contains(HasSubstr("Loaded Ruvo state"))));
    EXPECT_THAT(TakeConsole(), reportsDamage);
    EXPECT_TRUE(Modifier().HasInitialState());
    EXPECT_EQ(Modifier().GetCaptureFilePath(), capture);
    // The modifier goes on from the state that it holds: a warning, not a failure of the hair for one compute.
    EXPECT_EQ(Modifier().GetComputeFailure(), "");

    // A reopened scene has no state to keep, and keeps the file's name.
    BaseDocument* loaded = Host::OpenDocument(scene);
    ASSERT_NE(loaded, nullptr);
    BaseObject* reloaded = FindObject(loaded->GetFirstObject(), PluginId::RuvoPhysicsModifier);
    ASSERT_NE(reloaded, nullptr);
    Testing::Evaluate();
    EXPECT_THAT(TakeConsole(), reportsDamage);
    const auto& again = *static_cast<RuvoPhysicsModifier*>(PlModifier::FromObject(reloaded));
    EXPECT_FALSE(again.HasInitialState());
    EXPECT_EQ(again.GetCaptureFilePath(), capture);
    EXPECT_EQ(again.GetComputeFailure(), "");
}

// A render computes a copy of the scene: it starts from the captured state as the viewport does, whether the state is
// saved or not, and in a reopened scene.
TEST_F(DynamicsModifierTest, ARenderStartsFromTheCapturedStateAsTheViewportDoes) {
    // Lying strands, which fall far in a few frames.
    const Testing::TestHair strands = Testing::TestHair::Uniform(12, 9, 10);
    MakeGroom(PluginId::RuvoPhysicsModifier, strands);
    KeepStrandsInCopies(Doc(), strands);
    PlayFrame(0);
    EXPECT_LT(MeasureRenderGap(), 1e-5f) << "Nothing captured";
    for (int frame = 1; frame <= 3; ++frame) PlayFrame(frame);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    const auto expectRenderAtStart = [&](const char* state) {
        SCOPED_TRACE(state);
        PlayFrame(0);
        ASSERT_GT(Distance(GetOutputStrands()[0].back(), GetAllStrands(strands)[0].back()), 1)
            << "The viewport shows the state";
        EXPECT_LT(MeasureRenderGap(), 1e-5f);
        // A render of a frame that the viewport went back to starts there, as the viewport does.
        PlayFrame(5);
        PlayFrame(2);
        EXPECT_LT(MeasureRenderGap(), 1e-5f) << "At a later frame";
    };
    expectRenderAtStart("captured, not saved");

    const Filename scene = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    expectRenderAtStart("saved");

    BaseDocument* reopened = Host::OpenDocument(scene);
    ASSERT_NE(reopened, nullptr);
    KeepStrandsInCopies(*reopened, strands);
    modifier_ = FindObject(reopened->GetFirstObject(), PluginId::RuvoPhysicsModifier);
    Testing::Evaluate();
    ASSERT_TRUE(Modifier().HasInitialState());
    expectRenderAtStart("saved and reopened");

    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::SimulateRestState));
    for (int round = 0; Modifier().IsSimulatingRestState() && round < 2000; ++round) Host::PumpEventsOnce();
    ASSERT_FALSE(Modifier().IsSimulatingRestState());
    expectRenderAtStart("a rest state");
}

// At the frame where the simulation starts, the first or one that the viewport went back to, it holds nothing but the
// strands it started from: an edit above it starts it again from the edited strands, which the viewport shows as a
// render of the frame does. The same strands again start it as they did, to the bit. At a frame it has stepped to, it
// goes on from its state, and shows the edit once it starts again.
TEST_F(DynamicsModifierTest, AnEditAboveAtTheFrameWhereTheSimulationStartsShowsAsInARender) {
    // Lying strands, which fall far in a few frames.
    const Testing::TestHair strands = Testing::TestHair::Uniform(12, 9, 10);
    MakeGroomBetween(PluginId::RuvoPhysicsModifier, strands);
    KeepStrandsInCopies(Doc(), strands);
    BaseObject* above = groom_[1];
    double height = 0;
    const auto lift = [&] { Edit(above, DescID(Testing::TestOperator::Height), height += 0.5); };
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a parameter above", lift},
        {"the operator above switched off",
         [&] {
             above->SetDeformMode(false);
             Testing::Evaluate();
         }},
        {"and on again",
         [&] {
             above->SetDeformMode(true);
             Testing::Evaluate();
         }},
        {"the parameter's edit undone",
         [&] {
             ASSERT_TRUE(Doc().DoUndo());
             height -= 0.5;
             Testing::Evaluate();
         }},
        {"another edit above", lift},
    };
    const auto expectEditsToShow = [&](const char* frame) {
        SCOPED_TRACE(frame);
        for (const auto& test : edits) {
            SCOPED_TRACE(test.name);
            const StrandPoints before = GetOutputStrands();
            test.edit();
            EXPECT_TRUE(GetOutputStrands() != before) << "The edit shows";
            EXPECT_LT(MeasureRenderGap(), 1e-5f);
        }
    };
    PlayFrame(0);
    expectEditsToShow("the first frame");
    for (int frame = 1; frame <= 5; ++frame) PlayFrame(frame);
    PlayFrame(2);
    expectEditsToShow("a frame that the viewport went back to");

    // Played on from there, the strands are those of a simulation that started at that frame with them.
    const auto playTo = [&](int last) {
        for (int frame = 3; frame <= last; ++frame) PlayFrame(frame);
        return GetOutputStrands();
    };
    const StrandPoints played = playTo(5);
    PlayFrame(2);
    lift();
    height -= 1;
    lift();
    ASSERT_TRUE(playTo(5) == played) << "The same strands again, with a restart between";

    // At frame 5 the simulation has stepped: it goes on from its state, which a render of the frame does not hold.
    ASSERT_GT(MeasureRenderGap(), 1);
    lift();
    EXPECT_TRUE(GetOutputStrands() == played) << "The simulation goes on from its state";
    PlayFrame(2);
    EXPECT_LT(MeasureRenderGap(), 1e-5f);
    EXPECT_TRUE(playTo(5) != played) << "Started again, it starts from the edited strands";

    // Strands of another count reset the simulation at a frame it has stepped to, where it starts again from them.
    KeepStrandsInCopies(Doc(), Testing::TestHair::Uniform(6, 9, 10));
    Edit(groom_[0], DescID(Testing::TestOperator::Height), 0.25);
    EXPECT_LT(MeasureRenderGap(), 1e-5f) << "Reset";
    expectEditsToShow("a frame where the simulation was reset");
}

// A captured state that the strands no longer fit, as after the artist changed their count or their points, is set
// aside with one warning: the simulation starts from the strands as they come in, and from the state again once they
// fit it. Applied, it would give strands the points of others, or a part of the state.
TEST_F(DynamicsModifierTest, AStateThatTheStrandsNoLongerFitIsSetAsideWithOneWarning) {
    const Testing::TestHair captured = Testing::TestHair::Uniform(12, 9, 10);
    MakeGroom(PluginId::RuvoPhysicsModifier, captured);
    for (int frame = 0; frame <= 3; ++frame) PlayFrame(frame);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    double height = 0;
    const auto feed = [&](const Testing::TestHair& strands) {
        Testing::TestOperator::Of(groom_[0]).shape = [strands](Hair& hair) { Testing::Fill(hair, strands); };
        groom_[0]->SetParameter(DescID(Testing::TestOperator::Height), height += 0.25);
        PlayFrame(5);
        TakeConsole();
        PlayFrame(0);
    };
    const auto isFlooding = [](const std::string& line) { return line.find("Invalid ") != std::string::npos; };
    const auto isSetAside = [](const std::string& line) {
        return line.find("Warning: The captured state does not fit the guides") != std::string::npos;
    };
    const struct {
        const char* name;
        Testing::TestHair strands;
    } cases[] = {
        {"fewer strands", Testing::TestHair::Uniform(6, 9, 10)},
        {"more strands", Testing::TestHair::Uniform(20, 9, 10)},
        {"fewer points", Testing::TestHair::Uniform(12, 5, 10)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        feed(test.strands);
        const std::vector<std::string> console = TakeConsole();
        EXPECT_EQ(std::ranges::count_if(console, isSetAside), 1) << PrintToString(console);
        EXPECT_EQ(std::ranges::count_if(console, isFlooding), 0) << PrintToString(console);
        EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(test.strands)) << "Nothing of the state is applied";
        EXPECT_TRUE(Modifier().HasInitialState()) << "The state is kept";

        feed(captured);
        EXPECT_THAT(TakeConsole(), AllOf(Not(Contains(Truly(isSetAside))), Not(Contains(Truly(isFlooding)))));
        EXPECT_GT(Distance(GetOutputStrands()[0].back(), Testing::GetAllStrands(captured)[0].back()), 1)
            << "Strands that fit start from the state again";
    }

    // A collision object that the state did not know leaves the strands fitting it.
    InExcludeData objects;
    objects.InsertObject(Testing::AddQuadStrip(2));
    Edit(modifier_, RuvoPhysicsModifier::CollisionObjects, GeData(InExcludeData::TypeId, objects));
    feed(captured);
    EXPECT_THAT(TakeConsole(), AllOf(Not(Contains(Truly(isSetAside))), Not(Contains(Truly(isFlooding)))));
    EXPECT_GT(Distance(GetOutputStrands()[0].back(), Testing::GetAllStrands(captured)[0].back()), 1);
}

// A state set aside is the node's state still: a save writes it, and the reopened scene applies it once the strands
// fit.
TEST_F(DynamicsModifierTest, AStateSetAsideIsSavedAndAppliesInTheReopenedSceneOnceTheStrandsFit) {
    const Testing::TestHair captured = Testing::TestHair::Uniform(12, 9, 10),
                            other = Testing::TestHair::Uniform(6, 9, 10);
    MakeGroom(PluginId::RuvoPhysicsModifier, captured);
    KeepStrandsInCopies(Doc(), captured);
    for (int frame = 0; frame <= 3; ++frame) PlayFrame(frame);
    Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
    PlayFrame(0);
    const StrandPoints played = GetOutputStrands();
    ASSERT_GT(Distance(played[0].back(), Testing::GetAllStrands(captured)[0].back()), 1);
    double height = 0;
    const auto feed = [&](BaseDocument& doc, const Testing::TestHair& strands) {
        KeepStrandsInCopies(doc, strands);
        FindObject(doc.GetFirstObject(), PluginId::GuidesFromMeshModifier)
            ->SetParameter(DescID(Testing::TestOperator::Height), height += 0.25);
        PlayFrame(5);
        TakeConsole();
        PlayFrame(0);
    };
    const auto countSetAside = [](const std::vector<std::string>& console) {
        return std::ranges::count_if(
            console, [](const std::string& line) { return line.find("does not fit") != std::string::npos; });
    };
    feed(Doc(), other);
    EXPECT_EQ(countSetAside(TakeConsole()), 1);
    EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(other));

    const Filename scene = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    const Filename saved = Modifier().GetCaptureFilePath();
    ASSERT_FALSE(saved.IsEmpty()) << "The state set aside is saved";
    ASSERT_TRUE(std::filesystem::exists(saved.Utf8()));

    BaseDocument* reopened = Host::OpenDocument(scene);
    ASSERT_NE(reopened, nullptr);
    KeepStrandsInCopies(*reopened, other);
    modifier_ = FindObject(reopened->GetFirstObject(), PluginId::RuvoPhysicsModifier);
    ASSERT_NE(modifier_, nullptr);
    TakeConsole();
    PlayFrame(0);
    const std::vector<std::string> console = TakeConsole();
    EXPECT_THAT(console, Contains(HasSubstr("Loaded Ruvo state: ")));
    EXPECT_EQ(countSetAside(console), 1) << PrintToString(console);
    EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(other));
    EXPECT_TRUE(Modifier().HasInitialState());

    feed(*reopened, captured);
    EXPECT_EQ(countSetAside(TakeConsole()), 0);
    EXPECT_EQ(GetOutputStrands(), played) << "The strands that fit again start from the saved state";
}

/// The points of each strand of a hair, by the strand's id.
std::map<unsigned, std::vector<Geometry::Vector3f>> GetStrandsById(
    const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
    std::map<unsigned, std::vector<Geometry::Vector3f>> strands;
    if (!hair) return strands;
    const StrandPoints points = Testing::GetAllStrands(*hair);
    const std::vector<Quorvel::Plumara::StrandId> ids = hair->GetStrandIds();
    for (std::size_t strand = 0; strand < points.size(); ++strand) strands[ids[strand]] = points[strand];
    return strands;
}

// Behind a viewport share below 1, guides simulated from a captured state give the render the viewport's strands. Hair
// simulated itself is another set of strands in the render than in the viewport, which a state captured in the viewport
// does not fit: the render says so once and leaves each strand as it comes, never giving one the points of another,
// also with a script that restores a capture without asking whether it fits, as scenes saved with an earlier default
// script hold.
TEST_F(DynamicsModifierTest, BehindAViewportShareARenderStartsFromTheStateThatItsStrandsFit) {
    using FromGuides = HairFromGuidesModifier;
    std::string unchecking;
    for (const auto& [checksFit, onHair] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
        SCOPED_TRACE(onHair ? "the hair simulated" : "the guides simulated");
        SCOPED_TRACE(checksFit ? "the shipped script" : "a script that does not ask whether the state fits");
        const int hair = onHair ? 1 : 2, dynamics = onHair ? 2 : 1;
        std::vector<int> stack = {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier};
        stack.insert(stack.begin() + dynamics, PluginId::RuvoPhysicsModifier);
        mesh_ = Testing::AddQuadStrip(4);
        groom_ = Testing::AddGroom(mesh_, stack);
        modifier_ = groom_[dynamics];
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[hair]->SetParameter(FromGuides::RenderCount, 500);
        groom_[hair]->SetParameter(FromGuides::GuideArea, 0);
        groom_[hair]->SetParameter(FromGuides::ViewportFraction, 0.1);
        // Planted at random, the strands that the viewport shows are not the first that the render grows.
        groom_[hair]->SetParameter(FromGuides::Distribution, int(Quorvel::Plumara::RootGenerator::RandomArea));
        Testing::Evaluate();
        if (!checksFit) {
            if (unchecking.empty()) {
                std::ifstream shipped(
                    modifier_->GetDataInstance()->GetFilename(RuvoPhysicsModifier::ScriptFile).Utf8());
                std::stringstream text;
                text << shipped.rdbuf();
                unchecking = text.str();
                const std::string check = " and self._fits(initialState, len(constraints))";
                ASSERT_NE(unchecking.find(check), std::string::npos);
                unchecking.erase(unchecking.find(check), check.size());
            }
            Edit(modifier_, RuvoPhysicsModifier::ScriptFile, Filename(WriteScript("unchecking.py", unchecking)));
        }
        for (int frame = 0; frame <= 3; ++frame) PlayFrame(frame);
        Testing::Press(modifier_, DescID(RuvoPhysicsModifier::CaptureState));
        PlayFrame(0);
        TakeConsole();
        std::map<unsigned, std::vector<Geometry::Vector3f>> render, grown;
        ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* hairObject = FindObject(clone.GetFirstObject(), PluginId::HairObject);
            render = GetStrandsById(Testing::GetPublishedHair(hairObject));
            grown = GetStrandsById(Testing::GetPlugHair(
                FindObject(clone.GetFirstObject(), PluginId::HairFromGuidesModifier), PlugId::OutputHair));
            return true;
        }));
        const auto viewport = GetStrandsById(Testing::GetPublishedHair(groom_.hair));
        ASSERT_EQ(render.size(), 500u);
        ASSERT_FALSE(viewport.empty());
        ASSERT_LT(viewport.size(), 100u) << "A share of the strands";
        float largest = 0;
        for (const auto& [id, points] : viewport) {
            const std::vector<Geometry::Vector3f>& there = render.at(id);
            ASSERT_EQ(points.size(), there.size());
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], there[point]));
        }
        const std::vector<std::string> console = TakeConsole();
        const auto count = std::ranges::count_if(
            console, [](const std::string& line) { return line.find("does not fit") != std::string::npos; });
        if (!onHair) {
            EXPECT_LT(largest, 1e-5f);
            EXPECT_EQ(count, 0) << PrintToString(console);
        } else {
            EXPECT_GT(largest, 1e-3f) << "The viewport's strands start from the state";
            EXPECT_EQ(count, 1) << PrintToString(console);
            EXPECT_EQ(render, grown) << "The render's strands are as the render grows them";
        }
        // A render computes every groom of the scene: the next case renders its own only.
        std::ignore = groom_.hair->Remove();
        std::ignore = mesh_->Remove();
    }
}

/// Starts the plug-in from a folder that has its resources but no solver library.
class DynamicsWithoutSolver : public DynamicsModifierTest {
protected:
    void SetUp() override {}

    void StartWithoutLibrary() {
        namespace fs = std::filesystem;
        const fs::path from = Testing::BuildPath("plugins/Plumara/res"), to = fs::path(folder_.Path()) / "res";
        fs::create_directories(to);
        for (const char* part : {"description", "icons", "scripts", "strings.txt"})
            fs::copy(from / part, to / part, fs::copy_options::recursive);
        Host::AddModule(Filename(folder_.Path()), PluginStart, PluginMessage);
        ASSERT_TRUE(Host::StartModules());
    }
};

TEST_F(DynamicsWithoutSolver, AMissingLibraryIsReportedOnceAndTheGroomStaysUsable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [this] {
        StartWithoutLibrary();
        MakeGroom(PluginId::RuvoPhysicsModifier);
        PlayFrame(1);
        const std::vector<std::string> console = TakeConsole();
        EXPECT_THAT(console,
                    Contains(HasSubstr("Could not load Ruvo library from " + folder_.Path() + "/res/libs/linux/")));
        EXPECT_THAT(console, Contains(HasSubstr("Ruvo Physics engine not found; python script will not be executed")));
        // Strands that no solver moved are not passed off as simulated.
        EXPECT_THAT(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(),
                    HasSubstr("failed: the dynamics solver library cannot be loaded from " + folder_.Path()));
        // The modifier hands nothing on; the rest of the scene goes on as before.
        EXPECT_NE(Testing::GetPlugHair(modifier_, PlugId::InputStrands), nullptr);
        EXPECT_TRUE(SaveDocument(&Doc(), folder_.File("scene.c4d")));
        PlayFrame(2);
        EXPECT_THAT(TakeConsole(),
                    AllOf(Contains(HasSubstr("engine not found")), Not(Contains(HasSubstr("Could not load")))));
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

TEST_F(DynamicsModifierTest, TwoModifiersNeverShareACaptureFile) {
    MakeGroom(PluginId::RuvoPhysicsModifier);
    const String name = modifier_->GetDataInstance()->GetString(RuvoPhysicsModifier::StateName);
    BaseObject* second = groom_.Add(PluginId::RuvoPhysicsModifier);
    EXPECT_NE(static_cast<RuvoPhysicsModifier*>(PlModifier::FromObject(second))->GetDefaultCaptureFileName(),
              Modifier().GetDefaultCaptureFileName());
    EXPECT_NE(modifier_->GetClone()->GetDataInstance()->GetString(RuvoPhysicsModifier::StateName), name)
        << "A duplicate";
    EXPECT_EQ(
        modifier_->GetClone(COPYFLAGS::PRIVATE_UNDO)->GetDataInstance()->GetString(RuvoPhysicsModifier::StateName),
        name)
        << "A copy for undo";
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
