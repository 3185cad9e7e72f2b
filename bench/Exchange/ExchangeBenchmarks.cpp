#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <numeric>

#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using Testing::TestHair;

/// Strands of 17 points with widths and ids.
TestHair MakeHair(const benchmark::State& state) {
    TestHair hair = TestHair::Uniform(static_cast<int>(state.range(0)), 17);
    hair.SetUseWidths(true);
    return hair.WithIdsFrom(0);
}

/// Exports a hair of which one point moves from frame to frame.
void Export(TestHair& hair, const std::wstring& path, int frameCount) {
    std::vector<double> times(frameCount);
    std::iota(times.begin(), times.end(), 0);
    AlembicExporter exporter;
    exporter.filePath = path;
    exporter.evaluator = [&](void*, double time, float, bool&) {
        hair.WriteVertices().front().y() = static_cast<float>(time);
        return AlembicExporter::AlembicNodeState{&hair};
    };
    exporter.Export({{nullptr, L"Hair"}}, times);
}

/// The counter is the most memory that the process has held, which should not depend on the number of frames.
template <int FrameCount>
void AlembicExport(benchmark::State& state) {
    const Testing::TemporaryFolder folder;
    TestHair hair = MakeHair(state);
    for (auto _ : state) {
        Export(hair, folder.WideFile("hair.abc"), FrameCount);
        state.PauseTiming();
        std::remove(folder.File("hair.abc").c_str());
        state.ResumeTiming();
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void AlembicImport(benchmark::State& state) {
    const Testing::TemporaryFolder folder;
    TestHair hair = MakeHair(state);
    Export(hair, folder.WideFile("hair.abc"), 1);
    for (auto _ : state) benchmark::DoNotOptimize(TestHair().LoadFromFile(folder.WideFile("hair.abc").c_str(), {}));
}

void AnimationCachePlayback(benchmark::State& state) {
    TestHair hair = MakeHair(state);
    HairAnimationCache cache;
    cache.RecordSample(0, hair);
    cache.RecordSample(1, hair);
    HairAnimationCache::HairEvaluationContext context;
    for (auto _ : state) cache.Evaluate(0.5f, hair, context, nullptr, 1);
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(AlembicExport<1>)->Name("AlembicExport")->Apply(Configure);
BENCHMARK(AlembicExport<5>)->Name("AlembicExportFiveFrames")->Apply(Configure);
BENCHMARK(AlembicImport)->Apply(Configure);
BENCHMARK(AnimationCachePlayback)->Apply(Configure);

}  // namespace
}  // namespace Quorvel::Plumara
