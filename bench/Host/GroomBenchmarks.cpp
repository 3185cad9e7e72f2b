// The benchmark groom with a curl, through the built modules and without drawing.

#include "Engine/BenchmarkGroom.h"
#include "Platform/Arnold/Integration/RenderSession.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::RootGenerator;

struct HostGroom {
    explicit HostGroom(const benchmark::State& state) {
        Host::LoadModules(Testing::BuildPath("plugins"));
        Host::StartModules();
        BaseDocument& doc = *GetActiveDocument();
        BaseObject* sphere = doc.InsertObject(BaseObject::Alloc(Osphere));
        sphere->SetParameter(PRIM_SPHERE_RAD, 50.0);
        sphere->SetParameter(PRIM_SPHERE_SUB, 128);

        object = doc.InsertObject(BaseObject::Alloc(PluginId::HairObject));
        BaseObject* guides = Add(PluginId::GuidesFromMeshModifier);
        guides->SetParameter(GuidesFromMeshModifier::DistributionMesh, BaseLink(sphere));
        guides->SetParameter(GuidesFromMeshModifier::Distribution, int(RootGenerator::RandomArea));
        guides->SetParameter(GuidesFromMeshModifier::Count, 1000);
        guides->SetParameter(GuidesFromMeshModifier::PointCount, 17);
        hair = Add(PluginId::HairFromGuidesModifier);
        hair->SetParameter(HairFromGuidesModifier::Distribution, int(RootGenerator::RandomArea));
        hair->SetParameter(HairFromGuidesModifier::UseRenderCount, true);
        curl = Add(PluginId::CurlModifier);
        Change(hair, HairFromGuidesModifier::RenderCount, Testing::GetRootCount(state));
    }

    BaseObject* Add(int type) const { return object->InsertChild(BaseObject::Alloc(type), object->GetDownLast()); }

    static void Change(BaseObject* modifier, int parameter, const GeData& value) {
        modifier->SetParameter(parameter, value);
        EventAdd();
        Host::PumpEvents();
    }

    void Report(benchmark::State& state) const {
        state.counters["strands"] = Plugins::Plumara::GetHairInterface(object).value->GetStrandCount();
    }

    Host::Application application;
    BaseObject *object, *hair, *curl;
};

void GenerateCurl(benchmark::State& state) {
    const HostGroom groom(state);
    int seed = 1;
    for (auto _ : state) groom.Change(groom.hair, HairFromGuidesModifier::Seed, ++seed);
    groom.Report(state);
}

void CurlTweak(benchmark::State& state) {
    const HostGroom groom(state);
    double magnitude = 1;
    for (auto _ : state) groom.Change(groom.curl, CurlModifier::Magnitude, magnitude += 0.01);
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
