#pragma once

#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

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

/// Runs a benchmark with its parallel loops on one thread, to compare with the same benchmark on all of them.
template <void (*Time)(benchmark::State&)>
void OnOneThread(benchmark::State& state) {
    const ThreadLimit limit(1);
    Time(state);
}

/// Runs a benchmark at these sizes, timed by the wall clock in milliseconds.
template <int... Sizes>
void UseSizes(benchmark::internal::Benchmark* benchmark) {
    (benchmark->Arg(Sizes), ...);
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

/// The most memory that the process holds from its construction on, as the kernel counts resident pages: the counter
/// of process-wide peaks would otherwise keep the peak of an earlier and larger benchmark of the same run. What the
/// allocator kept of earlier benchmarks is given back first, so that it does not count either.
class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
    }

    /// In MiB, or 0 where the kernel does not say.
    static double GetMiB() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmHWM:")) return static_cast<double>(std::stol(line.substr(6))) / 1024;
        return 0;
    }
};

}  // namespace Quorvel::Testing
