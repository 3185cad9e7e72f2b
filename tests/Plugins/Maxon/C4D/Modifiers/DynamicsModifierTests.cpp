#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Main.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoScriptAttributes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/ModifierTest.h"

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

    // A collision object changes the list's length; another one in its place does not.
    BaseObject* cube = Testing::AddQuadStrip(2);
    GeData list(InExcludeData::TypeId, InExcludeData());
    list.GetCustom<InExcludeData>()->InsertObject(cube);
    Edit(modifier_, RuvoPhysicsModifier::CollisionObjects, list);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0333 0 1 2"));
    BaseObject* other = Testing::AddQuadStrip(3);
    list.GetCustom<InExcludeData>()->DeleteObject(0);
    list.GetCustom<InExcludeData>()->InsertObject(other);
    Edit(modifier_, RuvoPhysicsModifier::CollisionObjects, list);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0333 0 0 2"));

    // An object of the list that converts in one frame and not in the next, and back, changes the meshes' number too.
    std::unique_ptr<BaseObject> away = other->Remove();
    PlayFrame(2);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0667 0 1 1"));
    Doc().InsertObject(std::move(away));
    PlayFrame(3);
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.1000 0 1 2"));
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
    for (const Placement placement :
         std::initializer_list<Placement>{{0, 1}, {100, 1}, {1e3, 1}, {1e4, 1}, {1e5, 1}, {100, 2}, {1e5, 0.5}}) {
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
    EXPECT_THAT(TakeEvaluations(), ElementsAre("0.0000 0 1 1"));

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
