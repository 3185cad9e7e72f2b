// The argument is the number of roots asked for. Each time includes the copy that an operator's first write makes.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"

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

BENCHMARK(TimeSurfaceComb)->Name("Engine/SurfaceComb")->Apply(UseSizes<100'000>);
BENCHMARK(OnOneThread<TimeSurfaceComb>)->Name("Engine/SurfaceCombOnOneThread")->Apply(UseSizes<100'000>);
BENCHMARK(TimeRotate)->Name("Engine/Rotate")->Apply(UseSizes<100'000>);
BENCHMARK(TimeRotateTwisted)->Name("Engine/RotateTwisted")->Apply(UseSizes<100'000>);
BENCHMARK(TimeSymmetry)->Name("Engine/Symmetry")->Apply(UseSizes<100'000>);
BENCHMARK(OnOneThread<TimeSymmetry>)->Name("Engine/SymmetryOnOneThread")->Apply(UseSizes<100'000>);

}  // namespace
}  // namespace Quorvel::Plumara
