// The benchmark groom turned into host geometry at the end of its stack, through the built modules.

#include "Host/HostGroom.h"
#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/OtherRenderers.h"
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

/// Under a renderer that takes the hair object's own curves, the hidden spline made earlier under the host's renderer
/// is kept for what lists it, and the recompute button fills both.
void HairSplineKeptChild(benchmark::State& state) {
    Host::InstallRedshift();
    const HostGroom groom(state, PluginId::CurvesFromStrandsModifier);
    GetActiveDocument()->GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, Host::RedshiftRendererId);
    EventAdd();
    Host::PumpEvents();
    // The peak is that of the recomputes, not of the making of the groom and the switch.
    const Testing::PeakMemory recomputePeak;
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
BENCHMARK(HairSplineKeptChild)->Name("Host/HairSplineKeptChild")->Apply(Testing::UseSizes<10'000, 100'000>);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
