// The hair container on strands of 17 points; the argument is the strand count.

#include <benchmark/benchmark.h>

#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

// Built on the first call and shared by all benchmarks here. `MakeHair` makes that call before any
// timed loop, so building the sphere is never measured.
const TestMesh& GetMesh() {
    static const TestMesh mesh = TestMesh::Sphere(50, 128, 64);
    return mesh;
}

/// Hair as a generator leaves it: with roots, transforms, ids, texture coordinates, widths and three guides a strand.
TestHair MakeHair(const benchmark::State& state) {
    const int strandCount = static_cast<int>(state.range(0));
    TestHair hair = TestHair::OnMesh(GetMesh(), strandCount, 17, 10);
    hair.SetUseWidths(true);
    hair.SetUsesGuideDependency(true);
    hair.SetStrandCount(strandCount);
    // Every strand has the same three guides, with weights that add up to 1.
    const std::vector<GuideDependency> guides(strandCount, {{0, 1, 2}, {0.5f, 0.25f, 0.25f}});
    hair.SetGuideDependencies(0, strandCount, guides.data());
    return hair;
}

/// Times `change` on a fresh copy of the hair, which shares its arrays as an operator's input does.
template <class Change>
void TimeOnCopy(benchmark::State& state, Change change) {
    const TestHair source = MakeHair(state);
    TestHair hair;
    for (auto _ : state) {
        // Copying is left out of the time. It is repeated for each iteration so that `change`
        // never meets hair that it has already changed.
        state.PauseTiming();
        hair.CopyFrom(source);
        state.ResumeTiming();
        change(hair);
    }
}

// Each iteration times two copies: the second, from empty hair, drops what the first one took, so
// the next iteration again copies into empty hair.
void HairCopyFrom(benchmark::State& state) {
    const TestHair source = MakeHair(state);
    const TestHair empty;
    TestHair hair;
    for (auto _ : state) {
        hair.CopyFrom(source);
        hair.CopyFrom(empty);
    }
}

void HairChangeCoordinateSpace(benchmark::State& state) {
    const TestHair hair = MakeHair(state);
    for (auto _ : state) {
        // Switching to the other space each time means that no iteration asks for the space
        // already set. The result is the mean over both directions.
        hair.SetCoordinateSpace(hair.GetCoordinateSpace() == IHair::Strand ? IHair::Object : IHair::Strand);
    }
}

void HairChangeCoordinateSpaceOfCopy(benchmark::State& state) {
    TimeOnCopy(state, [](TestHair& hair) { hair.SetCoordinateSpace(IHair::Object); });
}

void HairDeleteEverySecondStrand(benchmark::State& state) {
    std::vector<StrandId> ids;
    // For 1,000 strands these are the 500 ids 0, 2, 4 and so on up to 998.
    for (StrandId id = 0; id < state.range(0); id += 2) ids.push_back(id);
    TimeOnCopy(state, [&](TestHair& hair) { hair.DeleteStrands(ids.data(), static_cast<int>(ids.size())); });
}

void HairSetEqualIds(benchmark::State& state) {
    // All strands get the id 7, so the container is given nothing but duplicates.
    const std::vector<StrandId> ids(state.range(0), 7);
    TimeOnCopy(state, [&](TestHair& hair) { hair.SetStrandIds(0, hair.GetStrandCount(), ids.data()); });
}

void HairValidateTransforms(benchmark::State& state) {
    TimeOnCopy(state, [](TestHair& hair) {
        // Without this, validation could find the transforms still valid and have nothing to do.
        // Both calls are timed.
        hair.InvalidateSurfaceTransforms();
        hair.ValidateStrandToObjectTransforms(&GetMesh());
    });
}

// With 17 points a strand, the sizes are 17,000 and 17,000,000 points.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The unit set here comes after `Sizes` and replaces its milliseconds.
BENCHMARK(HairCopyFrom)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(HairChangeCoordinateSpace)->Apply(Sizes);
BENCHMARK(HairChangeCoordinateSpaceOfCopy)->Apply(Sizes);
BENCHMARK(HairDeleteEverySecondStrand)->Apply(Sizes);
BENCHMARK(HairSetEqualIds)->Apply(Sizes);
BENCHMARK(HairValidateTransforms)->Apply(Sizes);

}  // namespace
}  // namespace Quorvel::Plumara
