// The clusterers of the host-generic layer on the benchmark groom. The argument is the number of roots asked for; each
// time includes the copy that the operator's first write makes.

#include "Engine/BenchmarkGroom.h"
#include "Plugins/Plumara/Private/GuideClusterer.h"
#include "Plugins/Plumara/Private/HairClusterer.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using Testing::TestHair;
using Testing::TestMesh;

template <bool Twist, bool Wisps>
void TimeGuideCluster(benchmark::State& state) {
    Testing::BenchmarkGroom groom(state);
    groom.Generate();
    GuideClusterer clusterer;
    clusterer.guideHair_ = &groom.guides;
    clusterer.clusterAmount_ = 0.6f;
    clusterer.twistAmount_ = Twist ? 2.0f : 0.0f;
    clusterer.isUsingWisps_ = Wisps;
    TestHair hair;
    for (auto _ : state) {
        state.PauseTiming();
        hair.CopyFrom(groom.hair);
        clusterer.hair_ = &hair;
        state.ResumeTiming();
        clusterer.Apply(&groom.mesh);
    }
    state.counters["strands"] = groom.hair.GetStrandCount();
}

/// The first evaluation draws the centres and matches every strand to them; later ones only pull the strands.
template <bool Cached>
void TimeHairCluster(benchmark::State& state) {
    HairCluster profile;
    for (const float position : {0.0f, 0.5f, 1.0f}) profile.SetCurKnot(position, 0.3f, true);
    HairClusterer clusterer;
    Testing::TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) {
        if (!Cached) clusterer.ClearClusters();
        clusterer.Apply(hair, profile, &mesh);
    });
}

BENCHMARK(TimeGuideCluster<false, false>)->Name("Plugins/GuideCluster")->Apply(Testing::UseSizes<100'000>);
BENCHMARK(TimeGuideCluster<true, false>)->Name("Plugins/GuideCluster/Twist")->Apply(Testing::UseSizes<100'000>);
BENCHMARK(TimeGuideCluster<true, true>)->Name("Plugins/GuideCluster/TwistWisps")->Apply(Testing::UseSizes<100'000>);
BENCHMARK(TimeHairCluster<false>)->Name("Plugins/HairCluster/First")->Apply(Testing::UseSizes<100'000>);
BENCHMARK(TimeHairCluster<true>)->Name("Plugins/HairCluster")->Apply(Testing::UseSizes<100'000>);

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
