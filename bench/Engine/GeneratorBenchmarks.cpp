// The argument is the number of strands.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

void TimeGeneration(benchmark::State& state, RootGenerator::RootGenerationMethod method) {
    BenchmarkGroom groom(state);
    int seed = 0;
    for (auto _ : state) groom.Generate(++seed, method);
    state.counters["strands"] = groom.hair.GetStrandCount();
}

void Generate(benchmark::State& state) {
    TimeGeneration(state, RootGenerator::RandomArea);
}

void GenerateOnOneThread(benchmark::State& state) {
    const ThreadLimit limit(1);
    Generate(state);
}

void GenerateEven(benchmark::State& state) {
    TimeGeneration(state, RootGenerator::Even);
}

/// Flat ribbons with one mapping channel, into a new mesh each time.
void RibbonMesh(benchmark::State& state) {
    BenchmarkGroom groom(state);
    groom.Generate();
    const FunctionRamp flat(0.5f);
    TestMesh ribbons;
    for (auto _ : state) {
        state.PauseTiming();
        ribbons = TestMesh();
        state.ResumeTiming();

        MeshFromHairGenerator generator;
        generator.ribbonProfileCurve_ = &flat;
        generator.Set(groom.hair);
        generator.Initialize();
        generator.GenerateMesh(ribbons, &groom.mesh);
    }
    state.counters["faces"] = ribbons.GetPolygonCount();
}

void UseSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Generate)->Name("Engine/Generate")->Apply(UseSizes);
BENCHMARK(GenerateOnOneThread)->Name("Engine/GenerateOnOneThread")->Apply(UseSizes);
BENCHMARK(GenerateEven)->Name("Engine/GenerateEven")->Apply(UseSizes);
BENCHMARK(RibbonMesh)->Name("Engine/RibbonMesh")->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Plumara
