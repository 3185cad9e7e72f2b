// The argument is the number of roots asked for. Each time includes the copy that an operator's first write makes.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"
#include "Support/Foundation/ThreadLimit.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// Four sinks of each kind around the sphere, with chaos. The field is built on the first evaluation, as when a
/// slider other than the sinks' is dragged.
void TimeSurfaceComb(benchmark::State& state) {
    BenchmarkGroom groom(state);
    groom.Generate();
    SurfaceComber comber;
    comber.SetMeshAccesshandle(&groom.mesh);
    const struct {
        Vector3f point;
        SinkType type;
    } sinks[] = {{{50, 0, 0}, SinkType::Outward},
                 {{-50, 0, 0}, SinkType::Inward},
                 {{0, 50, 0}, SinkType::Directional},
                 {{0, 0, 50}, SinkType::Outward}};
    for (const auto& [point, type] : sinks) {
        std::vector<MeshSurfacePosition> places;
        groom.mesh.GetSurfaceDependenciesFromPositions({point}, places, nullptr);
        const int sink = comber.AddSink();
        comber.SetSinkCoordinate(sink, places[0].faceIndex, places[0].barycentricCoordinate);
        comber.SetSinkType(sink, type);
        comber.SetSinkDirection(sink, {1, 0, 0});
    }
    TestHair hair;
    hair.CopyFrom(groom.hair);
    comber.SetHair(&hair);
    bool changed = false;
    comber.Apply(changed);
    for (auto _ : state) {
        state.PauseTiming();
        hair.CopyFrom(groom.hair);
        state.ResumeTiming();
        comber.Apply(changed);
    }
    if (changed) state.SkipWithError("The field was built again");
    state.counters["strands"] = groom.hair.GetStrandCount();
}

/// An angle and chaos, stored per strand.
void TimeRotate(benchmark::State& state) {
    StrandRotator rotator;
    rotator.SetParameterValue(StrandRotator::GlobalAngle, 0.5f);
    rotator.SetParameterValue(StrandRotator::GlobalChaos, 0.2f);
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) { rotator.Apply(hair, &mesh); });
}

/// Oriented by the strands' shapes and twisted, stored per vertex.
void TimeRotateTwisted(benchmark::State& state) {
    StrandRotator rotator;
    rotator.SetParameterValue(StrandRotator::OrientBasedOnStrandShape, true);
    rotator.SetParameterValue(StrandRotator::Twist, 1.0f);
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) { rotator.Apply(hair, &mesh); });
}

/// Every strand gets an image across the plane through the sphere's middle.
void TimeSymmetry(benchmark::State& state) {
    const Symmetry symmetry;
    TestHair output;
    TimeOperator(state, [&](const IHair& hair, const TestMesh& mesh) { symmetry.Apply(hair, output, &mesh); });
    state.counters["made"] = output.GetStrandCount();
}

template <void (*Time)(benchmark::State&)>
void OnOneThread(benchmark::State& state) {
    const ThreadLimit limit(1);
    Time(state);
}

void UseSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(TimeSurfaceComb)->Name("Engine/SurfaceComb")->Apply(UseSizes);
BENCHMARK(OnOneThread<TimeSurfaceComb>)->Name("Engine/SurfaceCombOnOneThread")->Apply(UseSizes);
BENCHMARK(TimeRotate)->Name("Engine/Rotate")->Apply(UseSizes);
BENCHMARK(TimeRotateTwisted)->Name("Engine/RotateTwisted")->Apply(UseSizes);
BENCHMARK(TimeSymmetry)->Name("Engine/Symmetry")->Apply(UseSizes);
BENCHMARK(OnOneThread<TimeSymmetry>)->Name("Engine/SymmetryOnOneThread")->Apply(UseSizes);

}  // namespace
}  // namespace Quorvel::Plumara
