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

void UseSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void UseMeshSize(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Generate)->Name("Engine/Generate")->Apply(UseSizes);
BENCHMARK(GenerateOnOneThread)->Name("Engine/GenerateOnOneThread")->Apply(UseSizes);
BENCHMARK(GenerateEven)->Name("Engine/GenerateEven")->Apply(UseSizes);
BENCHMARK_CAPTURE(RibbonMesh, , true)->Name("Engine/RibbonMesh")->Apply(UseMeshSize);
BENCHMARK_CAPTURE(RibbonMesh, , false)->Name("Engine/RibbonMeshInPlace")->Apply(UseMeshSize);

}  // namespace
}  // namespace Quorvel::Plumara
