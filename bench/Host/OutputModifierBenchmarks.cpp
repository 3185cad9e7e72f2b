// The benchmark groom turned into host geometry at the end of its stack, through the built modules.

#include "Host/HostGroom.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// A new seed rebuilds the ribbons, and nothing before them.
void RibbonMesh(benchmark::State& state) {
    const HostGroom groom(state, PluginId::MeshFromStrandsModifier);
    int seed = 1;
    for (auto _ : state) groom.Change(groom.shaping, MeshFromStrandsModifier::Seed, ++seed);
    groom.Report(state);
    const auto* mesh = static_cast<const PolygonObject*>(groom.object->GetCache()->GetDeformCache());
    state.counters["polygons"] = mesh->GetPolygonCount();
}

/// The recompute button rebuilds the hidden linear spline of the host's hair renderer.
void HairSpline(benchmark::State& state) {
    const HostGroom groom(state, PluginId::CurvesFromStrandsModifier);
    for (auto _ : state) {
        DescriptionCommand command{DescID(CurvesFromStrandsModifier::Recompute)};
        groom.shaping->Message(MSG_DESCRIPTION_COMMAND, &command);
        EventAdd();
        Host::PumpEvents();
    }
    groom.Report(state);
    const SplineObject* spline = CurvesFromStrandsModifier::GetInternalSplineObject(groom.shaping, nullptr, false);
    state.counters["points"] = spline ? spline->GetPointCount() : 0;
}

BENCHMARK(RibbonMesh)->Name("Host/RibbonMesh")->Apply(Testing::UseSizes<10'000, 100'000>);
BENCHMARK(HairSpline)->Name("Host/HairSpline")->Apply(Testing::UseSizes<10'000, 100'000>);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
