// The argument is the number of roots asked for on the groom; each base strand grows ten side strands, so that a run
// on 100,000 strands makes a million.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

constexpr int SideStrandsPerStrand = 10;

Propagator MakePropagator() {
    Propagator propagator;
    propagator.SetParameterValue(Propagator::RootCount, SideStrandsPerStrand);
    propagator.SetParameterValue(Propagator::SideCount, 3);
    propagator.SetParameterValue(Propagator::TwistValue, 0.5f);
    propagator.SetParameterValue(Propagator::Fanning, 0.2f);
    propagator.SetParameterValue(Propagator::FanningRandomness, 0.1f);
    propagator.SetParameterValue(Propagator::Length, 0.5f);
    return propagator;
}

/// A new modifier, or a changed input: the roots are found, then the side strands grown.
void Propagate(benchmark::State& state) {
    TimeOperator(state, [](IHair& hair, const TestMesh& mesh) { MakePropagator().Apply(&hair, &mesh); });
    state.counters["made"] = static_cast<double>(state.counters["strands"]) * SideStrandsPerStrand;
}

/// A shape slider dragged: the roots are kept from the evaluation before.
void Reshape(benchmark::State& state) {
    Propagator propagator = MakePropagator();
    float twist = 0.5f;
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) {
        propagator.SetParameterValue(Propagator::TwistValue, twist += 0.01f);
        propagator.Apply(&hair, &mesh);
    });
    state.counters["made"] = static_cast<double>(state.counters["strands"]) * SideStrandsPerStrand;
}

BENCHMARK(Propagate)->Name("Engine/Propagate")->Apply(UseSizes<10'000, 100'000>);
BENCHMARK(Reshape)->Name("Engine/PropagateReshape")->Apply(UseSizes<10'000, 100'000>);

}  // namespace
}  // namespace Quorvel::Plumara
