#pragma once

// A groom on a sphere, made in the host through the built modules, with one shaping modifier at the end of its stack.

#include <benchmark/benchmark.h>

#include "Engine/BenchmarkGroom.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

struct HostGroom {
    using RootGenerator = Quorvel::Plumara::RootGenerator;

    /// As many hair strands as the benchmark's argument, with 17 points each.
    explicit HostGroom(const benchmark::State& state, int shapingType = PluginId::CurlModifier) {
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
        shaping = Add(shapingType);
        Change(hair, HairFromGuidesModifier::RenderCount, Testing::GetRootCount(state));
    }

    BaseObject* Add(int type) const { return object->InsertChild(BaseObject::Alloc(type), object->GetDownLast()); }

    static void Change(BaseObject* modifier, int parameter, const GeData& value) {
        modifier->SetParameter(parameter, value);
        EventAdd();
        Host::PumpEvents();
    }

    /// The hair object's output, in its space.
    Testing::StrandPoints GetStrands() const {
        return Testing::GetAllStrands(*Plugins::Plumara::GetHairInterface(object).value);
    }

    /// The strands, and the most memory that the process has held since the groom was made.
    void Report(benchmark::State& state) const {
        state.counters["strands"] = Plugins::Plumara::GetHairInterface(object).value->GetStrandCount();
        state.counters["peakMiB"] = Testing::PeakMemory::GetMiB();
    }

    const Testing::PeakMemory peak;
    Host::Application application;
    BaseObject *object, *hair, *shaping;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
