// The argument is the number of strands.

#include "Engine/BenchmarkGroom.h"
#include "Support/Foundation/ThreadLimit.h"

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

void UseSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Generate)->Name("Engine/Generate")->Apply(UseSizes);
BENCHMARK(GenerateOnOneThread)->Name("Engine/GenerateOnOneThread")->Apply(UseSizes);
BENCHMARK(GenerateEven)->Name("Engine/GenerateEven")->Apply(UseSizes);

}  // namespace
}  // namespace Quorvel::Plumara
