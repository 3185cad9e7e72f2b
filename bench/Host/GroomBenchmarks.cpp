// The benchmark groom with a curl, through the built modules and without drawing.

#include "Host/HostGroom.h"
#include "Platform/Arnold/Integration/ArnoldTag.h"
#include "Platform/Arnold/Integration/RenderSession.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"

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

/// The whole stack that an artist builds first: hair from the guides, a thousand clumps, a curl and a frizz, on eight
/// threads. Each iteration plants the hair from a new seed, so that every strand has another root, another guide
/// weighting and another clump: nothing that an evaluation keeps from the last one still holds, and every modifier
/// computes from the start.
void FullGroom(benchmark::State& state) {
    const Testing::ThreadLimit limit(8);
    const HostGroom groom(state, PluginId::ClumpModifier);
    groom.shaping->SetParameter(ClumpModifier::RandomClumpCount, 1000);
    DescriptionCommand create{DescID(ClumpModifier::CreateClumpsButton)};
    groom.shaping->Message(MSG_DESCRIPTION_COMMAND, &create);
    groom.Add(PluginId::CurlModifier);
    groom.Add(PluginId::FrizzModifier);
    int seed = 1;
    groom.Change(groom.hair, HairFromGuidesModifier::Seed, ++seed);
    for (auto _ : state) groom.Change(groom.hair, HairFromGuidesModifier::Seed, ++seed);
    groom.Report(state);
    state.counters["clumps"] = static_cast<ClumpModifier*>(PlModifier::FromObject(groom.shaping))->GetClumpCount();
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

/// The same, with ribbons that face along the hair's frames.
void ArnoldExportOriented(benchmark::State& state) {
    const HostGroom groom(state);
    groom.object->MakeTag(ARNOLD_TAG)->SetParameter(C4DAIP_CURVES_MODE, 2);
    for (auto _ : state) Arnold::RenderSession().Update(*GetActiveDocument());
    groom.Report(state);
}

BENCHMARK(GenerateCurl)->Name("Host/GenerateCurl")->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(CurlTweak)->Name("Host/CurlTweak")->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(FullGroom)->Name("Host/FullGroom")->Apply(Testing::UseSizes<10'000, 100'000, 1'000'000>);
BENCHMARK(UnchangedEvaluation)->Name("Host/UnchangedEvaluation")->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(ArnoldExport)->Name("Host/ArnoldExport")->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(ArnoldExportOriented)->Name("Host/ArnoldExportOriented")->Apply(Testing::UseSizes<10'000, 1'000'000>);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
