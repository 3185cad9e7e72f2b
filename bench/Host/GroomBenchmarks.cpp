// The benchmark groom with a curl, through the built modules and without drawing.

#include "Host/HostGroom.h"
#include "Platform/Arnold/Integration/RenderSession.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

void GenerateCurl(benchmark::State& state) {
    const HostGroom groom(state);
    int seed = 1;
    for (auto _ : state) groom.Change(groom.hair, HairFromGuidesModifier::Seed, ++seed);
    groom.Report(state);
}

void CurlTweak(benchmark::State& state) {
    const HostGroom groom(state);
    double magnitude = 1;
    for (auto _ : state) groom.Change(groom.shaping, CurlModifier::Magnitude, magnitude += 0.01);
    groom.Report(state);
}

/// An evaluation in which nothing has changed, as after every click that touches no hair.
void UnchangedEvaluation(benchmark::State& state) {
    const HostGroom groom(state);
    for (auto _ : state) {
        EventAdd();
        Host::PumpEvents();
    }
    groom.Report(state);
}

void ArnoldExport(benchmark::State& state) {
    const HostGroom groom(state);
    for (auto _ : state) Arnold::RenderSession().Update(*GetActiveDocument());
    groom.Report(state);
}

void UseSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(GenerateCurl)->Name("Host/GenerateCurl")->Apply(UseSizes);
BENCHMARK(CurlTweak)->Name("Host/CurlTweak")->Apply(UseSizes);
BENCHMARK(UnchangedEvaluation)->Name("Host/UnchangedEvaluation")->Apply(UseSizes);
BENCHMARK(ArnoldExport)->Name("Host/ArnoldExport")->Apply(UseSizes);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
