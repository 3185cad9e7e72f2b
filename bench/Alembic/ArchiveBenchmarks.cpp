/*
 * Times writing and reading one frame of hair curves through an Ogawa archive in a temporary
 * folder. Both benchmarks build their `Frame` before the timed loop, with as many strands as their
 * argument says. The write benchmark stores it anew in each iteration; the read benchmark stores
 * it once, then opens the file and reads its first sample again and again.
 */
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Alembic/InputArchive.h"
#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/CurvesReader.h"
#include "Alembic/Schemas/CurvesWriter.h"
#include "Core/Array.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Alembic {
namespace {

using Geometry::Vector3f;

/// One frame of strands of 17 points with widths, and a place to write it.
struct Frame {
    static constexpr int PointsPerStrand = 17;

    explicit Frame(size_t strandCount) : counts(strandCount, PointsPerStrand) {
        for (size_t i = 0; i < strandCount * PointsPerStrand; ++i) {
            // The quotient is the strand and the remainder the point on it: i = 20 gives strand 1,
            // point 3, so the position (1, 3, 0) and the width 1/4.
            points.emplace_back(i / PointsPerStrand, i % PointsPerStrand, 0);
            widths.push_back(1.0f / static_cast<float>(1 + i % PointsPerStrand));
        }
    }

    void Write() const {
        OutputArchive archive(path, Backend::Ogawa, {});
        CurvesWriter(archive.GetTop(), "Hair", 0).Write({.positions = points, .pointCounts = counts, .widths = widths});
        archive.Commit();
    }

    std::vector<int> counts;
    std::vector<Vector3f> points;
    std::vector<float> widths;
    Testing::TemporaryFolder folder;
    // Must stay below `folder`, which its initializer uses: members are built in the order of
    // their declaration.
    std::string path = folder.File("frame.abc");
};

void ArchiveWrite(benchmark::State& state) {
    const Frame frame(state.range(0));
    for (auto _ : state) {
        frame.Write();
        state.PauseTiming();
        // Removed off the clock, so that each timed write creates its file instead of replacing
        // one.
        std::remove(frame.path.c_str());
        state.ResumeTiming();
    }
}

template <class T>
Core::Array<T> ReadFirstSample(const InputProperty& property) {
    auto values = Core::Array<T>::Uninitialized(property.GetElementCount(0));
    property.Read(0, std::span(values.data(), values.size()));
    return values;
}

void ArchiveRead(benchmark::State& state) {
    const Frame frame(state.range(0));
    frame.Write();
    for (auto _ : state) {
        // Opened inside the loop, so the time covers opening and finding the curves as well as
        // reading the arrays.
        const InputArchive archive = InputArchive::Open(frame.path);
        const CurvesReader curves = CurvesReader::Open(archive.top.GetChildren().front()).value();
        benchmark::DoNotOptimize(curves.ReadPointCounts(0));
        benchmark::DoNotOptimize(ReadFirstSample<Vector3f>(curves.GetPositions()));
        benchmark::DoNotOptimize(ReadFirstSample<float>(curves.GetWidths()->GetClock()));
    }
}

BENCHMARK(ArchiveWrite)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ArchiveRead)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Quorvel::Alembic
