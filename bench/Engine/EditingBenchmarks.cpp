// Picks and selections of guides, as a brush stroke runs them once a drag step. The argument is the number of guides,
// of 17 points each, on a sphere that fills the view.

#include <benchmark/benchmark.h>

#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Support/Editing/TestView3d.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

// Guides on a sphere and the camera that looks at them. `mesh` has to be declared before `guides`,
// which are planted on it in the constructor.
struct GuidesInView {
    explicit GuidesInView(const benchmark::State& state)
        : guides(TestHair::OnMesh(mesh, static_cast<int>(state.range(0)), 17, 10)) {
        guides.SetCoordinateSpace(IHair::Object);
    }

    // Tests a region around the middle of the view. The width and height passed here must match
    // those that `view` is built with, or the region would not lie where the camera shows the
    // middle.
    void Pick(std::vector<int>& hits, IView3d::HitTestRegion region, bool facingOnly) const {
        IView3d::HitTest(guides, {640, 360}, 1280, 720, view.GetProjectionMatrix(), view.GetViewToWorldTransform(),
                         Xform3f::Identity(), region, 100, 100, true, true, facingOnly, false, hits);
    }

    const TestMesh mesh = TestMesh::Sphere(50, 128, 64);
    const TestView3d view = TestView3d::Perspective(1280, 720, TestView3d::LookAt({0, 0, -200}, {0, 0, 0}), 0.8f);
    TestHair guides;
};

void CirclePick(benchmark::State& state) {
    const GuidesInView scene(state);
    std::vector<int> hits;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later picks need not pay for growing it again.
        hits.clear();
        // The second argument is the `facingOnly` switch: 0 turns it off, 1 on.
        scene.Pick(hits, IView3d::CircleRegion, state.range(1) != 0);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

void StrokePick(benchmark::State& state) {
    const GuidesInView scene(state);
    std::vector<int> hits;
    for (auto _ : state) {
        hits.clear();
        // A slightly slanted line across the middle, 680 pixels wide and 40 high.
        IView3d::IntersectionTest(scene.guides, {300, 360}, {980, 400}, 1280, 720, scene.view.GetProjectionMatrix(),
                                  scene.view.GetViewToWorldTransform(), Xform3f::Identity(), true, false, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

/// Grows a soft selection of a few rings from the guides that a brush picked.
void SoftSelection(benchmark::State& state) {
    GuidesInView scene(state);
    scene.guides.AddChannel(IHair::PerStrand, L"soft", std::vector<float>(scene.guides.GetStrandCount()));
    std::vector<int> hits;
    // Picked once, before the loop: the pick only supplies the seeds and is not part of the time.
    scene.Pick(hits, IView3d::CircleRegion, true);
    std::vector<StrandId> seeds;
    // A pick yields strand indices, whereas the selection is set by strand ids, so each hit is
    // translated.
    for (const int strand : hits) seeds.push_back(scene.guides.GetStrandIds()[strand]);
    TestHair hair;
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration starts from the unchanged guides with only the seeds selected.
        // Otherwise, a run would begin with the selection that the one before had grown. The copy
        // and the seeding are kept off the clock.
        hair = scene.guides;
        hair.SetSelectedStrandIds(seeds.data(), static_cast<int>(seeds.size()));
        state.ResumeTiming();
        GuidesEditor::UpdateSoftSelection(hair, static_cast<int>(state.range(1)), 100, nullptr);
    }
    state.counters["seeds"] = static_cast<double>(seeds.size());
    // `hair` outlives the loop, so this counts the selection that the last iteration left.
    state.counters["selected"] = hair.GetSelectedStrandCount();
}

// The product gives two runs, 10,000 guides with 0 and with 1 as the second argument.
BENCHMARK(CirclePick)->ArgsProduct({{10'000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(StrokePick)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SoftSelection)->ArgsProduct({{10'000}, {3, 10}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Plumara
