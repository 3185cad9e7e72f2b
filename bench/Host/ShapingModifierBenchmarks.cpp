// What a shaping modifier adds to its engine operator when the artist drags one of its sliders: compare with the
// operator's own benchmark of the same name under Engine/.

#include "Host/HostGroom.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SurfaceCombModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

template <int Type, int Slider>
void TweakModifier(benchmark::State& state) {
    const HostGroom groom(state, Type);
    double value = 1;
    for (auto _ : state) groom.Change(groom.shaping, Slider, value += 0.01);
    groom.Report(state);
}

/// As Engine/Length: the strands shortened to about 0.7 of their length.
void Shorten(benchmark::State& state) {
    const HostGroom groom(state, PluginId::LengthModifier);
    double value = 0.7;
    for (auto _ : state) groom.Change(groom.shaping, LengthModifier::Value, value -= 0.0001);
    groom.Report(state);
}

/// As Engine/ResolveCollisionsStiff: a ball of about 100,000 triangles in the way of the upper half of the strands, and
/// every compute from the input, as the engine's from a new operator.
void ResolveCollisionsStiff(benchmark::State& state) {
    const HostGroom groom(state, PluginId::ResolveCollisionsModifier);
    groom.shaping->SetParameter(ResolveCollisionsModifier::CollideWithDistributionMesh, false);
    groom.Change(groom.shaping, ResolveCollisionsModifier::PreserveRotations, false);
    const Testing::StrandPoints input = groom.GetStrands();

    BaseObject* ball = GetActiveDocument()->InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 45.0);
    ball->SetParameter(PRIM_SPHERE_SUB, 317);
    ball->SetMg(MatrixMove(Vector(0, 70, 0)));
    InExcludeData obstacles;
    obstacles.InsertObject(ball);
    groom.Change(groom.shaping, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
    double rate = 0;
    for (auto _ : state) groom.Change(groom.shaping, ResolveCollisionsModifier::RecoveryRate, rate += 0.001);
    groom.Report(state);

    const Testing::StrandPoints output = groom.GetStrands();
    int movedCount = 0;
    for (std::size_t strand = 0; strand < std::min(input.size(), output.size()); ++strand)
        movedCount += input[strand] != output[strand];
    state.counters["moved"] = movedCount;
}

/// As Engine/PropagateReshape: ten side strands on each strand, with the twist slider dragged.
void PropagateReshape(benchmark::State& state) {
    const HostGroom groom(state, PluginId::PropagationModifier);
    groom.shaping->SetParameter(PropagationModifier::Count, 10);
    groom.shaping->SetParameter(PropagationModifier::SideCount, 3);
    groom.shaping->SetParameter(PropagationModifier::Fanning, 0.2);
    groom.shaping->SetParameter(PropagationModifier::FanningRandomness, 0.1);
    groom.Change(groom.shaping, PropagationModifier::Length, 0.5);
    double twist = 0.5;
    for (auto _ : state) groom.Change(groom.shaping, PropagationModifier::Twist, twist += 0.01);
    groom.Report(state);
}

/// As Engine/GenerateStrandDataByNoiseExpression: an expression into a new per-vertex channel, with the target range's
/// maximum dragged. With `isFrozen` the values are stored first, and every compute replays them.
template <bool isFrozen>
void GenerateStrandDataByNoiseExpression(benchmark::State& state) {
    using G = GenerateStrandDataModifier;
    const HostGroom groom(state, PluginId::GenerateStrandDataModifier);
    groom.shaping->SetParameter(G::Expression, String("noise(P)"));
    groom.shaping->SetParameter(G::NewChannelType, 1);
    groom.Change(groom.shaping, G::Method, int(Quorvel::Plumara::GuideDataGenerator::GenerationMethod::SeExpr));
    if (isFrozen) groom.Change(groom.shaping, G::StoreValues, true);
    double maximum = 1;
    for (auto _ : state) groom.Change(groom.shaping, G::TargetMaximum, maximum += 0.01);
    groom.Report(state);
}

/// As Engine/Clump: a thousand clumps made once by the command, and the amount slider dragged.
void ClumpAmount(benchmark::State& state) {
    const HostGroom groom(state, PluginId::ClumpModifier);
    groom.shaping->SetParameter(ClumpModifier::RandomClumpCount, 1000);
    DescriptionCommand create{DescID(ClumpModifier::CreateClumpsButton)};
    groom.shaping->Message(MSG_DESCRIPTION_COMMAND, &create);
    groom.Change(groom.shaping, ClumpModifier::Amount, 0.9);
    double amount = 0.9;
    for (auto _ : state) groom.Change(groom.shaping, ClumpModifier::Amount, amount -= 0.0001);
    groom.Report(state);
    state.counters["clumps"] = static_cast<ClumpModifier*>(PlModifier::FromObject(groom.shaping))->GetClumpCount();
}

/// Four sinks placed on the sphere as the tool does, and the chaos slider dragged.
void SurfaceCombChaos(benchmark::State& state) {
    const HostGroom groom(state, PluginId::SurfaceCombModifier);
    groom.Change(groom.shaping, SurfaceCombModifier::Chaos, 0.1);
    auto& comb = *static_cast<SurfaceCombModifier*>(PlModifier::FromObject(groom.shaping));
    const Vector roots[] = {{50, 0, 0}, {0, 50, 0}, {0, 0, 50}, {-50, 0, 0}};
    for (const Vector& root : roots) {
        const int sink = comb.SurfaceToolAddComponent(GetActiveDocument(), root, root + Vector(0, 10, 10), 0);
        comb.SurfaceToolUpdateComponent(GetActiveDocument(), sink, root, root + Vector(0, 10, 10), 40);
    }
    groom.Change(groom.shaping, SurfaceCombModifier::Chaos, 0.2);
    double chaos = 0.2;
    for (auto _ : state) groom.Change(groom.shaping, SurfaceCombModifier::Chaos, chaos += 0.0001);
    groom.Report(state);
    state.counters["sinks"] = groom.shaping->GetDataInstance()->GetInt32(SurfaceCombModifier::SinkCount);
}

BENCHMARK(TweakModifier<PluginId::NoiseModifier, NoiseModifier::Amount>)
    ->Name("Host/Noise")
    ->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(TweakModifier<PluginId::ChangeWidthModifier, ChangeWidthModifier::Width>)
    ->Name("Host/ChangeWidth")
    ->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(TweakModifier<PluginId::FrizzModifier, FrizzModifier::Amount>)
    ->Name("Host/Frizz")
    ->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(TweakModifier<PluginId::GravityModifier, GravityModifier::Force>)
    ->Name("Host/Gravity")
    ->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(Shorten)->Name("Host/Length")->Apply(Testing::UseSizes<10'000, 1'000'000>);
BENCHMARK(PropagateReshape)->Name("Host/PropagateReshape")->Apply(Testing::UseSizes<10'000, 100'000>);
BENCHMARK(GenerateStrandDataByNoiseExpression<false>)
    ->Name("Host/GenerateStrandDataByNoiseExpression")
    ->Apply(Testing::UseSizes<100'000>);
BENCHMARK(GenerateStrandDataByNoiseExpression<true>)
    ->Name("Host/GenerateStrandDataFrozen")
    ->Apply(Testing::UseSizes<100'000>);
BENCHMARK(ClumpAmount)->Name("Host/Clump")->Apply(Testing::UseSizes<100'000, 1'000'000>);
BENCHMARK(SurfaceCombChaos)->Name("Host/SurfaceComb")->Apply(Testing::UseSizes<100'000, 1'000'000>);
BENCHMARK(ResolveCollisionsStiff)->Name("Host/ResolveCollisionsStiff")->Apply(Testing::UseSizes<10'000, 1'000'000>);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
