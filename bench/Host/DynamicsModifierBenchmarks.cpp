// What the dynamics modifier adds to its script: a frame of the default script on hair beside a collision ball, once
// played by the document, and once with the script called directly on the same hair and meshes.

#include "Host/HostGroom.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::AnimatedPolygonMesh;
using Quorvel::Plumara::RuvoPythonContext;

/// A groom whose dynamics modifier has a ball of about 20,000 triangles among its collision objects, and has played
/// the first frame.
struct DynamicsGroom : HostGroom {
    explicit DynamicsGroom(const benchmark::State& state) : HostGroom(state, PluginId::RuvoPhysicsModifier) {
        BaseObject* ball = GetActiveDocument()->InsertObject(BaseObject::Alloc(Osphere));
        ball->SetParameter(PRIM_SPHERE_RAD, 30.0);
        ball->SetParameter(PRIM_SPHERE_SUB, 100);
        ball->SetMg(MatrixMove(Vector(0, 70, 0)));
        InExcludeData colliders;
        colliders.InsertObject(ball);
        Change(shaping, RuvoPhysicsModifier::CollisionObjects, GeData(InExcludeData::TypeId, colliders));
    }

    RuvoPhysicsModifier& Modifier() const {
        return *static_cast<RuvoPhysicsModifier*>(PlModifier::FromObject(shaping));
    }

    void PlayFrame(int frame) const {
        BaseDocument& doc = *GetActiveDocument();
        doc.SetTime(BaseTime(frame, doc.GetFps()));
        EventAdd();
        Host::PumpEvents();
    }
};

void DynamicsModifierFrame(benchmark::State& state) {
    const DynamicsGroom groom(state);
    int frame = 0;
    for (auto _ : state) groom.PlayFrame(++frame);
    groom.Report(state);
}

void DynamicsScriptFrame(benchmark::State& state) {
    const DynamicsGroom groom(state);
    GeData holder;
    const Hair* input = GetNodeHair(groom.shaping, ToParameterId(PlugId::InputStrands), holder);
    if (!input || !groom.Modifier().GetContext()) return state.SkipWithError("The modifier has no script or input");
    const Quorvel::Plumara::RuvoHairSimulator& played = *groom.Modifier().GetSimulator();

    // The benchmark's own binding of the library, beside the plug-in's.
    Testing::LoadSolverLibrary();
    RuvoPythonContext context;
    // The very script that the modifier runs.
    const std::string script = groom.shaping->GetDataInstance()->GetString(RuvoPhysicsModifier::ScriptText).Utf8();
    const Testing::LogCapture log;
    if (!context.InitFromPythonScript(script.c_str(), "HairSimulator.py")) {
        const std::vector<std::string> errors = log.Errors();
        return state.SkipWithError(
            ("The script fails: " + (errors.empty() ? script.substr(0, 40) : errors[0])).c_str());
    }
    context.CreateParametersFromPythonTuple();
    Quorvel::Plumara::RuvoHairSimulator& simulator = context.GetSimulator();
    simulator.distributionMesh = std::make_shared<AnimatedPolygonMesh>(*played.distributionMesh);
    for (const auto& mesh : played.collisionMeshes)
        simulator.collisionMeshes.push_back(std::make_shared<AnimatedPolygonMesh>(*mesh));

    Hair working;
    const double fps = GetActiveDocument()->GetFps();
    // The copy of the input is the modifier's, not the script's.
    const auto playFrame = [&](int frame) {
        if (frame > 0) state.PauseTiming();
        working.CopyFrom__deprecated(*input);
        if (frame > 0) state.ResumeTiming();
        simulator.SetHair(&working);
        simulator.SetTransform(played.GetObjectToWorldTransform(), frame == 0);
        if (frame == 0 || !simulator.UpdateMeshes()) simulator.ResetMeshes();
        context.Evaluate(frame / fps, frame == 0, frame == 0);
    };
    playFrame(0);
    int frame = 0;
    for (auto _ : state) playFrame(++frame);
    state.counters["strands"] = input->GetStrandCount();
}

}  // namespace

BENCHMARK(DynamicsModifierFrame)->Name("Host/DynamicsModifierFrame")->Apply(Testing::UseSizes<1000, 4000>);
BENCHMARK(DynamicsScriptFrame)->Name("Host/DynamicsScriptFrame")->Apply(Testing::UseSizes<1000, 4000>);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
