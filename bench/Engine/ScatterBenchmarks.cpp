// The argument is the number of roots asked for on the groom. Every strand is replaced by a tuft of ten strands, so
// that a run on 100,000 strands makes a million.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Scatter/Scatter.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

constexpr int TuftStrandCount = 10;
constexpr int TuftPointCount = 17;

/// A root strand of 17 points with nine strands of 17 points propagated from it, spread along it.
TestHair MakeTuft() {
    StrandPoints strands(TuftStrandCount, std::vector<Vector3f>(TuftPointCount));
    for (int strand = 0; strand < TuftStrandCount; ++strand)
        for (int point = 0; point < TuftPointCount; ++point)
            strands[strand][point] = Vector3f(0.01f * static_cast<float>(strand), 0, 0.05f * static_cast<float>(point));
    TestHair tuft = TestHair::FromStrands(strands);
    std::vector<MeshSurfacePosition> roots{{0, {1, 0, 0}}};
    for (int strand = 1; strand < TuftStrandCount; ++strand)
        roots.push_back(MakeRootOnStrand(0, static_cast<float>(strand) / TuftStrandCount));
    tuft.SetUseSurfaceDependency(true);
    tuft.SetStrandCount(TuftStrandCount);
    tuft.SetSurfaceDependencies(0, TuftStrandCount, roots.data());
    return tuft;
}

void TimeScatter(benchmark::State& state, Scatter::OutputShape shape) {
    const TestHair tuft = MakeTuft();
    Scatter scatter;
    scatter.SetParameterValue(Scatter::OutputShapeMethod, static_cast<int>(shape));
    TestHair output;
    TimeOperator(state, [&](const IHair& hair, const TestMesh& mesh) {
        if (!scatter.Apply(hair, {&tuft}, output, &mesh)) state.SkipWithError("Nothing scattered");
    });
    state.counters["made"] = output.GetStrandCount();
}

BENCHMARK_CAPTURE(TimeScatter, , Scatter::OutputShape::Input)
    ->Name("Engine/ScatterInput")
    ->Apply(UseSizes<10'000, 100'000>);
BENCHMARK_CAPTURE(TimeScatter, , Scatter::OutputShape::Reference)
    ->Name("Engine/ScatterReference")
    ->Apply(UseSizes<10'000, 100'000>);
BENCHMARK_CAPTURE(TimeScatter, , Scatter::OutputShape::AdoptInputShape)
    ->Name("Engine/ScatterAdoptInputShape")
    ->Apply(UseSizes<10'000, 100'000>);

}  // namespace
}  // namespace Quorvel::Plumara
