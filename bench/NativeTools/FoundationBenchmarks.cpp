/*
 * Times two low-level primitives, drawing random floats and reading through a bounds-checked span,
 * with the argument setting how many operations one iteration makes.
 */
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "NativeTools/Random.h"
#include "NativeTools/Span.h"

namespace Quorvel {
namespace {

void RandomFloats(benchmark::State& state) {
    UniformRandomGenerator generator(1);
    for (auto _ : state) {
        for (auto i = state.range(0); i > 0; --i) benchmark::DoNotOptimize(generator.GetNextFloatValue<float>());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(AESRandomGenerator::IsHardwareGenerationSupported() ? "hardware" : "software");
}
BENCHMARK(RandomFloats)->Arg(1'000)->Arg(1'000'000)->UseRealTime();

/// Indexes through a table, so that the compiler cannot prove the checks away.
void CheckedSpanAccess(benchmark::State& state) {
    std::vector<int> storage(state.range(0));
    // Filling from the back gives descending values: with 1,000 elements, storage[0] is 999 and
    // storage[999] is 0. Every value is thus a valid index into the same span, so the checks run
    // but never fail.
    std::iota(storage.rbegin(), storage.rend(), 0);
    const Span<const int> indices = storage;
    for (auto _ : state) {
        for (const int index : indices) benchmark::DoNotOptimize(indices[index]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CheckedSpanAccess)->Arg(1'000)->Arg(1'000'000)->UseRealTime();

}  // namespace
}  // namespace Quorvel
