#pragma once

#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

#include <benchmark/benchmark.h>

namespace Quorvel::Testing {

/// The roots to plant for about as many strands as a benchmark's argument says: on this groom, a quarter of the roots
/// stand in no guide's circle and are dropped.
inline int GetRootCount(const benchmark::State& state) {
    return static_cast<int>(state.range(0) * 135 / 100);
}

/// The groom that speed is measured on: 1,000 guides of 17 points on a sphere, and hair with `RandomArea` roots.
struct BenchmarkGroom {
    explicit BenchmarkGroom(const benchmark::State& state) : rootCount(GetRootCount(state)) {
        Plumara::GuidesFromMeshGenerator guideGenerator(&guides);
        guideGenerator.rootGenerationMethod_ = Plumara::RootGenerator::RandomArea;
        guideGenerator.rootCount_ = 1000;
        guideGenerator.pointCount_ = 17;
        guideGenerator.SetDistributionMesh(&mesh);
        guideGenerator.GenRoots();
        guideGenerator.UpdateState();
        hair.SetUsesGuideDependency(true);
    }

    /// Plants the roots, binds them to guides and grows the strands.
    void Generate(int seed = 1,
                  Plumara::RootGenerator::RootGenerationMethod method = Plumara::RootGenerator::RandomArea) {
        generator.rootGenerationMethod_ = method;
        generator.rootCount_ = rootCount;
        generator.SetRandomSeed(seed);
        generator.SetTarget(guides, hair, roots);
        generator.SetDistributionMesh(&mesh);
        generator.GenRoots(false);
        generator.UpdateState();
    }

    const int rootCount;
    const TestMesh mesh = TestMesh::Sphere(50, 128, 64);
    TestHair guides = TestHair::Guides();
    TestHair hair = TestHair::Guides();
    TestHair roots;
    Plumara::HairFromGuidesGenerator generator;
};

/// Times `apply(hair, mesh)` on a fresh copy of the groom's hair, which shares its arrays as an operator's input does.
template <class Apply>
void TimeOperator(benchmark::State& state, Apply apply) {
    BenchmarkGroom groom(state);
    groom.Generate();
    TestHair hair;
    for (auto _ : state) {
        state.PauseTiming();
        hair.CopyFrom(groom.hair);
        state.ResumeTiming();
        apply(hair, groom.mesh);
    }
    state.counters["strands"] = groom.hair.GetStrandCount();
}

}  // namespace Quorvel::Testing
