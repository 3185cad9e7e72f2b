// A comb stroke over guides on a sphere, played to the guide brush tool as a hand would, through the built modules.

#include <chrono>

#include "Host/HostGroom.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// One movement of the brush during a stroke: the brush's step, the working copy shown as cached guides, and the
/// evaluation and drawing that follow. The press and the release, which begin and commit the edit, are left out.
void CombMove(benchmark::State& state) {
    Host::Application application;
    Host::LoadModules(Testing::BuildPath("plugins"));
    Host::StartModules();
    BaseDocument& doc = *GetActiveDocument();
    BaseObject* sphere = doc.InsertObject(BaseObject::Alloc(Osphere));
    sphere->SetParameter(PRIM_SPHERE_RAD, 50.0);
    sphere->SetParameter(PRIM_SPHERE_SUB, 128);
    BaseObject* hair = doc.InsertObject(BaseObject::Alloc(PluginId::HairObject));
    BaseObject* guides = hair->InsertChild(BaseObject::Alloc(PluginId::GuidesFromMeshModifier), nullptr);
    guides->SetParameter(GuidesFromMeshModifier::DistributionMesh, BaseLink(sphere));
    guides->SetParameter(GuidesFromMeshModifier::Distribution, int(Quorvel::Plumara::RootGenerator::RandomArea));
    guides->SetParameter(GuidesFromMeshModifier::Count, static_cast<int>(state.range(0)));
    guides->SetParameter(GuidesFromMeshModifier::PointCount, 17);
    BaseObject* edit = hair->InsertChild(BaseObject::Alloc(PluginId::EditGuidesModifier), guides);
    edit->SetParameter(EditGuidesModifier::EditingMode, 3);
    EventAdd();
    Host::PumpEvents();
    doc.SetActiveObject(edit);
    doc.SetAction(PluginId::EditGuidesBrushTool);

    BaseDraw& view = Host::GetViewport();
    view.SetSize(800, 600);
    view.LookAt(Vector(0, 0, -250), Vector(0, 0, 0));

    constexpr int Moves = 20;
    Host::MouseGesture gesture;
    for (int i = 0; i <= Moves; ++i) gesture.path.push_back({300.0 + 10 * i, 300});
    using Clock = std::chrono::steady_clock;
    Clock::time_point first, last;
    gesture.afterMove = [&](int point) {
        if (point == 1) first = Clock::now();
        if (point == Moves) last = Clock::now();
    };
    for (auto _ : state) {
        if (!Host::DragMouse(gesture)) {
            state.SkipWithError("The tool did not take the stroke");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(last - first).count() / (Moves - 1));
        EventAdd();
        Host::PumpEvents();
        GeData stored;
        const auto* delta = edit->GetParameter(DescID(EditGuidesModifier::OutputDelta), stored)
                                ? stored.GetCustom<GuidesDeltaData>()
                                : nullptr;
        if (!delta || delta->GetDelta().GetGuideShapeChanges().empty()) {
            state.SkipWithError("The stroke combed no guide");
            break;
        }
        state.counters["combed"] = static_cast<double>(delta->GetDelta().GetGuideShapeChanges().size());
        doc.DoUndo();
        EventAdd();
        Host::PumpEvents();
    }
    state.counters["guides"] = static_cast<double>(state.range(0));
}

BENCHMARK(CombMove)->Name("Host/CombMove")->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
