// The argument is the number of strands.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// The peak counts the groom's guides and mesh too.
void TimeGeneration(benchmark::State& state, RootGenerator::RootGenerationMethod method) {
    const PeakMemory peak;
    BenchmarkGroom groom(state);
    int seed = 0;
    for (auto _ : state) groom.Generate(++seed, method);
    state.counters["strands"] = groom.hair.GetStrandCount();
    state.counters["peakMiB"] = PeakMemory::GetMiB();
}

void Generate(benchmark::State& state) {
    TimeGeneration(state, RootGenerator::RandomArea);
}

void GenerateEven(benchmark::State& state) {
    TimeGeneration(state, RootGenerator::Even);
}

/// Flat ribbons with one mapping channel. A new mesh adds the time that `TestMesh` takes to allocate its arrays.
void RibbonMesh(benchmark::State& state, bool intoNewMesh) {
    BenchmarkGroom groom(state);
    groom.Generate();
    const FunctionRamp flat(0.5f);
    TestMesh ribbons;
    const auto generate = [&] {
        MeshFromHairGenerator generator;
        generator.ribbonProfileCurve_ = &flat;
        generator.Set(groom.hair);
        generator.Initialize();
        generator.GenerateMesh(ribbons, &groom.mesh);
    };
    generate();
    for (auto _ : state) {
        state.PauseTiming();
        if (intoNewMesh) ribbons = TestMesh();
        state.ResumeTiming();
        generate();
    }
    state.counters["faces"] = ribbons.GetPolygonCount();
}

BENCHMARK(Generate)->Name("Engine/Generate")->Apply(UseSizes<10'000, 100'000, 1'000'000>);
BENCHMARK(OnOneThread<Generate>)->Name("Engine/GenerateOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(GenerateEven)->Name("Engine/GenerateEven")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK_CAPTURE(RibbonMesh, , true)->Name("Engine/RibbonMesh")->Apply(UseSizes<100'000>);
BENCHMARK_CAPTURE(RibbonMesh, , false)->Name("Engine/RibbonMeshInPlace")->Apply(UseSizes<100'000>);

}  // namespace
}  // namespace Quorvel::Plumara
