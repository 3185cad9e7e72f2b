/*
 * Times Alembic export and import of hair, and the recording, saving, loading and playing of an
 * animation cache. The argument is the strand count of the hair, which comes from `MakeHair`, or
 * from `MakeGroomedHair` where texture coordinates and groups are to be stored. Files go to a
 * temporary folder that lasts for the benchmark function. Where an iteration writes a file, it is
 * removed with the timer paused, so that the next one starts without it.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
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
    // The frame times count up from 0: five frames are at 0, 1, 2, 3 and 4.
    std::vector<double> times(frameCount);
    std::iota(times.begin(), times.end(), 0);
    AlembicExporter exporter;
    exporter.filePath = path;
    // The evaluator changes the caller's hair in place and hands out its address, so no frame
    // needs a copy, and the hair must live until the export ends. The time written as the first
    // point's y makes the positions differ between frames.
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
    // On Linux `ru_maxrss` is in KiB, hence the division. It is a high-water mark of the whole
    // process and never falls: when all run in the order registered, the five-frame export of
    // 10,000 strands shows at least the peak of the one-frame export of 1,000,000. To compare
    // peaks, run each benchmark in its own process.
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// The file of one frame is written once before the loop, and each iteration reads it into new
// hair.
void AlembicImport(benchmark::State& state) {
    const Testing::TemporaryFolder folder;
    TestHair hair = MakeHair(state);
    Export(hair, folder.WideFile("hair.abc"), 1);
    for (auto _ : state) benchmark::DoNotOptimize(TestHair().LoadFromFile(folder.WideFile("hair.abc").c_str(), {}));
}

// The time 0.5 lies between the two samples, so neither matches it exactly. The context is kept
// over the iterations, and the result goes into the hair that was recorded.
void AnimationCachePlayback(benchmark::State& state) {
    TestHair hair = MakeHair(state);
    HairAnimationCache cache;
    cache.RecordSample(0, hair);
    cache.RecordSample(1, hair);
    HairAnimationCache::HairEvaluationContext context;
    for (auto _ : state) cache.Evaluate(0.5f, hair, context, nullptr, 1);
}

/// Hair of `MakeHair` with a texture coordinate and a group for each strand, as grown hair has them.
TestHair MakeGroomedHair(const benchmark::State& state) {
    TestHair hair = MakeHair(state);
    std::vector<Vector3f> coordinates(hair.GetStrandCount());
    std::vector<int> groups(hair.GetStrandCount());
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        // Strand 1234 gets (0.234, 0.001) and group 2. The pairs repeat only after 1,000,000
        // strands, the largest count used here, so no two strands share a coordinate.
        coordinates[strand] = {float(strand % 1000) / 1000, float(strand / 1000 % 1000) / 1000, 0};
        groups[strand] = strand % 4;
    }
    hair.WithGroups(groups).AddTextureChannel(IHair::PerStrand, coordinates);
    return hair;
}

/// A cache that keeps texture coordinates and groups when `Keeps`, as the host's now does, or not, as it did.
template <bool Keeps>
HairAnimationCache MakeCache(const std::wstring& path) {
    HairAnimationCache cache;
    cache.SetParameterValue(HairAnimationCache::FilePath, path.c_str());
    cache.SetParameterValue(HairAnimationCache::UseTextureCoordinates, Keeps);
    cache.SetParameterValue(HairAnimationCache::UseStrandGroups, Keeps);
    return cache;
}

/// Records five frames and saves them; the counter is the file's size in bytes.
template <bool Keeps>
void AnimationCacheRecordAndSave(benchmark::State& state) {
    const Testing::TemporaryFolder folder;
    TestHair hair = MakeGroomedHair(state);
    std::uintmax_t size = 0;
    for (auto _ : state) {
        // Making the cache and destroying it are timed along with recording and saving, as it
        // lives for one iteration.
        HairAnimationCache cache = MakeCache<Keeps>(folder.WideFile("cache.abc"));
        for (int frame = 0; frame < 5; ++frame) {
            // Moving a point makes each frame differ from the one before.
            hair.WriteVertices().front().y() = static_cast<float>(frame);
            cache.RecordSample(static_cast<float>(frame), hair);
        }
        TestHair scratch;
        cache.Save(scratch);
        state.PauseTiming();
        // The size has to be read before the file is removed.
        size = std::filesystem::file_size(folder.File("cache.abc"));
        std::remove(folder.File("cache.abc").c_str());
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

/// Loads a file of five frames and plays it in place of other hair.
template <bool Keeps>
void AnimationCacheLoadAndOverwrite(benchmark::State& state) {
    const Testing::TemporaryFolder folder;
    {
        TestHair hair = MakeGroomedHair(state);
        // The recorder keeps both channels whatever `Keeps` is, so the two variants load files of
        // the same content and differ only in what the loading cache is set to use. Its scope ends
        // before the loop, which frees the recorder and its hair.
        HairAnimationCache recorder = MakeCache<true>(folder.WideFile("cache.abc"));
        for (int frame = 0; frame < 5; ++frame) recorder.RecordSample(static_cast<float>(frame), hair);
        TestHair scratch;
        recorder.Save(scratch);
    }
    // Only the first iteration meets this hair as made; later ones overwrite what the previous one
    // played.
    TestHair played = MakeGroomedHair(state);
    for (auto _ : state) {
        HairAnimationCache cache = MakeCache<Keeps>(folder.WideFile("cache.abc"));
        cache.SetParameterValue(HairAnimationCache::OverwriteInput, true);
        HairAnimationCache::HairEvaluationContext context;
        cache.Load(0);
        // 2.5 falls between the recorded frames 2 and 3.
        cache.Evaluate(2.5f, played, context, nullptr, 1);
    }
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(AlembicExport<1>)->Name("AlembicExport")->Apply(Configure);
BENCHMARK(AlembicExport<5>)->Name("AlembicExportFiveFrames")->Apply(Configure);
BENCHMARK(AlembicImport)->Apply(Configure);
BENCHMARK(AnimationCachePlayback)->Apply(Configure);
BENCHMARK(AnimationCacheRecordAndSave<false>)->Name("AnimationCacheRecordAndSave")->Apply(Configure);
BENCHMARK(AnimationCacheRecordAndSave<true>)->Name("AnimationCacheRecordAndSaveWithUVsAndGroups")->Apply(Configure);
BENCHMARK(AnimationCacheLoadAndOverwrite<false>)->Name("AnimationCacheLoadAndOverwrite")->Apply(Configure);
BENCHMARK(AnimationCacheLoadAndOverwrite<true>)
    ->Name("AnimationCacheLoadAndOverwriteWithUVsAndGroups")
    ->Apply(Configure);

}  // namespace
}  // namespace Quorvel::Plumara
