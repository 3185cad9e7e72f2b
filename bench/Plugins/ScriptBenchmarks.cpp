#include <benchmark/benchmark.h>

#include "Ruvo/RuvoWrapper.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Python/ProbeContext.h"

namespace Quorvel::Plumara {
namespace {

/// Ten thousand particles, as many as a thousand guides of ten points, and the updates that a script runs on them.
constexpr const char* Script = R"(
from quorvel_ruvo import ParticleDescription, ParticleInformation, Solver
solver = Solver()
particles = solver.CreateParticles([ParticleDescription(x=[i % 100, i // 100, 0]) for i in range(10000)],
                                   ParticleInformation.All)
forces = {p.id: [0, -1, 0] for p in solver.GetParticleInformation(particles, ParticleInformation.Id)}

def native():
    solver.UpdateParticles_Force(particles, [0, -9.8, 0], 0.01)

def field():
    solver.UpdateParticles_ForceField(particles, forces, 0.01)

def callable():
    def damp(p):
        p.v[1] *= 0.99
    solver.UpdateParticles(particles, damp, ParticleInformation.Velocity)

def read():
    solver.GetParticleInformation(particles, ParticleInformation.Position)
)";

void RunScriptFunction(benchmark::State& state, const char* name) {
    if (!Ruvo::RuvoLibrary.IsLoaded()) {
        Ruvo::RuvoLibrary =
            Ruvo::Library::CreateExplicit((Quorvel::Testing::BuildPath("plugins/Plumara/res/libs/linux") + "/").c_str())
                .first;
    }
    Testing::ProbeContext context;
    if (!context.InitFromPythonScript(Script, nullptr)) {
        state.SkipWithError("The script does not run");
        return;
    }
    for (auto _ : state) {
        const std::string error = context.Call(name);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// Per-particle updates of ten thousand particles from a script: natively, through a dictionary and through a callable.
BENCHMARK_CAPTURE(RunScriptFunction, NativeUpdate, "native")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunScriptFunction, ForceField, "field")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunScriptFunction, CallableUpdate, "callable")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunScriptFunction, ReadPositions, "read")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Plumara
