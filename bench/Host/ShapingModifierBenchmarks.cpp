// What a shaping modifier adds to its engine operator when the artist drags one of its sliders: compare with the
// operator's own benchmark of the same name under Engine/.

#include "Host/HostGroom.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

template <int Type, int Slider>
void TweakModifier(benchmark::State& state) {
    const HostGroom groom(state, Type);
    double value = 1;
    for (auto _ : state) groom.Change(groom.shaping, Slider, value += 0.01);
    groom.Report(state);
}

void UseSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(TweakModifier<PluginId::NoiseModifier, NoiseModifier::Amount>)->Name("Host/Noise")->Apply(UseSizes);
BENCHMARK(TweakModifier<PluginId::ChangeWidthModifier, ChangeWidthModifier::Width>)
    ->Name("Host/ChangeWidth")
    ->Apply(UseSizes);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
