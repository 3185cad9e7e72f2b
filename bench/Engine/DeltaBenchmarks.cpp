// The argument is the number of guides, of 17 points each. Every one of them is edited.

#include <benchmark/benchmark.h>

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

struct Stroke {
    explicit Stroke(const benchmark::State& state)
        : before(TestHair::OnMesh(mesh, static_cast<int>(state.range(0)), 17)), after(before) {
        for (Vector3f& point : after.WriteVertices()) point.x() += point.z() * point.z();
    }

    GuidesDelta Diff(bool multiResolution) const {
        return {before, after, ChangedHairComponents::All, multiResolution};
    }

    const TestMesh mesh = TestMesh::Sphere(50, 128, 64);
    TestHair before;
    TestHair after;
};

void Diff(benchmark::State& state) {
    const Stroke stroke(state);
    for (auto _ : state) benchmark::DoNotOptimize(stroke.Diff(false));
}

/// The host copies a delta between evaluations, so every run starts with a copy and what that keeps of the caches.
void Apply(benchmark::State& state, bool multiResolution) {
    const Stroke stroke(state);
    const GuidesDelta stored = stroke.Diff(multiResolution);
    if (multiResolution) stored.ValidateGuideShapeChangesMesh(&stroke.mesh);
    for (auto _ : state) {
        TestHair guides = stroke.before;
        GuidesDelta(stored).Apply(guides, &stroke.mesh);
    }
}

void CreateRoots(benchmark::State& state) {
    for (auto _ : state) {
        GuidesDelta delta;
        for (int root = 0; root < state.range(0); ++root) benchmark::DoNotOptimize(delta.CreateRoot(root, {}, 0, 0));
    }
}

BENCHMARK(Diff)->Name("Delta/Diff")->Apply(UseSizes<10'000, 100'000>);
BENCHMARK_CAPTURE(Apply, , false)->Name("Delta/Apply")->Apply(UseSizes<10'000, 100'000>);
BENCHMARK_CAPTURE(Apply, , true)->Name("Delta/ApplyMultiResolution")->Apply(UseSizes<10'000, 100'000>);
BENCHMARK(CreateRoots)->Name("Delta/CreateRoots")->Apply(UseSizes<10'000, 100'000>);

}  // namespace
}  // namespace Quorvel::Plumara
