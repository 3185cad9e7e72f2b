/*
 * Times the default dynamics script with no host application around it. The script is loaded and
 * its parameters created once, then a single context and simulator carry the motion from frame to
 * frame. Frame 0 starts the simulation before the timed loop, so only the frames that follow it
 * are measured.
 */
#include <benchmark/benchmark.h>

#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Plumara {
namespace {

using Quorvel::Testing::TestHair;
using Quorvel::Testing::TestMesh;

/// A frame of the default dynamics script: a thousand guides of ten points grown on a sphere of 5,000 triangles,
/// which is also the mesh they collide with.
void DefaultDynamicsScriptFrame(benchmark::State& state) {
    Quorvel::Testing::LoadSolverLibrary();
    const TestMesh sphere = TestMesh::Sphere(10, 50, 51);
    const TestHair input = TestHair::OnMesh(sphere, 1000, 10, 5);
    auto collider = std::make_shared<AnimatedPolygonMesh>();
    // Assigns just the base-class part, so what AnimatedPolygonMesh adds stays as its constructor
    // left it.
    static_cast<Geometry::PolygonMesh&>(*collider) = sphere.ToPolygonMesh();

    RuvoPythonContext context;
    const std::string path = Quorvel::Testing::SourcePath("res/scripts/Ruvo/HairSimulator.py");
    const std::string script = Quorvel::Testing::ReadFile(path);
    if (!context.InitFromPythonScript(script.c_str(), path.c_str())) {
        state.SkipWithError("The script does not load");
        return;
    }
    context.CreateParametersFromPythonTuple();
    RuvoHairSimulator& simulator = context.GetSimulator();
    simulator.collisionMeshes = {collider};
    TestHair working;
    int frame = 0;
    const auto evaluate = [&] {
        // Each frame starts again from the input strands, not from the last frame's result; this
        // copy is part of the measured time.
        working = input;
        simulator.SetHair(&working);
        simulator.SetTransform(Geometry::Xform3f::Identity(), frame == 0);
        // Frame 0 resets the meshes without trying an update; later frames reset them only when
        // the update returns false.
        if (frame == 0 || !simulator.UpdateMeshes()) simulator.ResetMeshes();
        // Time is in seconds at 24 frames each, so frame 12 is 0.5.
        const bool done = context.Evaluate(frame / 24.0, frame == 0, frame == 0);
        ++frame;
        return done;
    };
    if (!evaluate()) state.SkipWithError("The script fails");
    for (auto _ : state) {
        if (!evaluate()) state.SkipWithError("The script fails");
    }
    state.SetItemsProcessed(state.iterations() * input.GetStrandCount());
}

BENCHMARK(DefaultDynamicsScriptFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Plumara
