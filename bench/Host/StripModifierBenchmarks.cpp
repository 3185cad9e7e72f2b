// Hair from mesh strips through the built modules: as many hair cards as the argument, each its own polygon object of
// 2 x 8 quads, with 100 strands of 17 points on each.

#include <benchmark/benchmark.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using M = HairFromMeshStripsModifier;

/// A card of `columns` x `rows` unit quads in the XY plane, standing at x.
std::unique_ptr<PolygonObject> MakeCard(int columns, int rows, double x) {
    const int width = columns + 1;
    auto card = PolygonObject::Alloc(width * (rows + 1), columns * rows);
    for (int i = 0; i < card->GetPointCount(); ++i) card->GetPointW()[i] = Vector(i % width, i / width, 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int corner = row * width + column;
            card->GetPolygonW()[row * columns + column] = {corner, corner + 1, corner + width + 1, corner + width};
        }
    card->SetMg(MatrixMove(Vector(x, 0, 0)));
    return card;
}

struct StripGroom {
    explicit StripGroom(const benchmark::State& state) {
        Host::LoadModules(Testing::BuildPath("plugins"));
        Host::StartModules();
        BaseDocument& doc = *GetActiveDocument();
        object = doc.InsertObject(BaseObject::Alloc(PluginId::HairObject));
        modifier = object->InsertChild(BaseObject::Alloc(PluginId::HairFromMeshStripsModifier), nullptr);
        InExcludeData list;
        for (int strip = 0; strip < state.range(0); ++strip) {
            cards.push_back(doc.InsertObject(MakeCard(2, 8, 3.0 * strip)));
            list.InsertObject(cards.back());
        }
        modifier->SetParameter(M::ViewportFraction, 1.0);
        modifier->SetParameter(M::HairsPerStrip, 100);
        modifier->SetParameter(M::PointsPerStrand, 17);
        Change(M::Strips, GeData(InExcludeData::TypeId, list));
    }

    void Change(int parameter, const GeData& value) const {
        modifier->SetParameter(parameter, value);
        Evaluate();
    }

    static void Evaluate() {
        EventAdd();
        Host::PumpEvents();
    }

    void Report(benchmark::State& state) const {
        state.counters["strands"] = Plugins::Plumara::GetHairInterface(object).value->GetStrandCount();
        state.counters["conversions"] = dynamic_cast<const M*>(PlModifier::FromObject(modifier))->GetConversionCount();
    }

    Host::Application application;
    BaseObject *object, *modifier;
    std::vector<PolygonObject*> cards;
};

/// Regrowing the strands over the strips that were found: a change of the volume.
void StripVolumeTweak(benchmark::State& state) {
    const StripGroom groom(state);
    double volume = 0;
    for (auto _ : state) groom.Change(M::Volume, volume += 0.001);
    groom.Report(state);
}

/// Placing new roots: a change of the seed.
void StripSeedTweak(benchmark::State& state) {
    const StripGroom groom(state);
    int seed = 1;
    for (auto _ : state) groom.Change(M::Seed, ++seed);
    groom.Report(state);
}

/// Reshaping one card: only it is converted again, and the strips are found again.
void StripCardEdit(benchmark::State& state) {
    const StripGroom groom(state);
    PolygonObject* card = groom.cards.front();
    double bend = 0;
    for (auto _ : state) {
        card->GetPointW()[card->GetPointCount() - 1].z = bend += 0.001;
        card->Message(MSG_UPDATE);
        groom.Evaluate();
    }
    groom.Report(state);
}

void UseCardCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100)->Arg(1'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(StripVolumeTweak)->Name("Host/StripVolumeTweak")->Apply(UseCardCounts);
BENCHMARK(StripSeedTweak)->Name("Host/StripSeedTweak")->Apply(UseCardCounts);
BENCHMARK(StripCardEdit)->Name("Host/StripCardEdit")->Apply(UseCardCounts);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
