// One drag step of each brush over 10,000 guides of 17 points on a sphere that fills the view, with a brush of 100
// pixels in the middle of it. Elastic brushes deform every guide.

#include <benchmark/benchmark.h>

#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Editing/TestView3d.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using namespace Testing;

// A view, a mesh, guides on it and the brush parameters that tie them together. The parameters
// keep pointers to the other members, so a scene has to stay where it was built: a copy's
// parameters would still point into the original.
struct BrushScene {
    BrushScene(const benchmark::State& state, Parameters::PlumaraEditGuidesBrushType type, bool elastic)
        : editor(TestHair::OnMesh(mesh, static_cast<int>(state.range(0)), 17, 10)) {
        parameters.GuidesEditor = &editor;
        parameters.Set3dView(&view);
        parameters.SurfaceMesh = &mesh;
        parameters.AbsoluteBrushPlaneOffset = true;
        parameters.SetUseElasticBrush(elastic);
        parameters.SetSize(100, 100);
        parameters.SetType(type);
        editor.SetChannelSettings(false, 0, false);
    }

    Base& Brush() { return *parameters.GetBrush(); }

    /// Presses in the middle, then drags a few pixels to the side and back.
    template <class State>
    void Drag(State& state) {
        // The middle of the 1280 by 720 view, and a point five pixels away from it on both axes.
        const Vector2f center(640, 360), side(645, 355);
        parameters.CursorPosition = center;
        Brush().CursorMoved(center, center, NoButtons);
        // The stroke is begun before the loop, where the clock is not yet running, so only the
        // drag steps are timed.
        Brush().PreCompute(center);
        bool out = true;
        for ([[maybe_unused]] auto _ : state) {
            // Each step starts where the last one ended: center to side, then side to center.
            // However many iterations the library chooses, the cursor stays within five pixels of
            // the middle, and the brush does not wander off the guides.
            const Vector2f from = out ? center : side, to = out ? side : center;
            parameters.CursorPosition = to;
            Brush().BrushMoved(from, to, NoButtons);
            out = !out;
        }
        // Reported beside the time, since a step's cost means little without knowing how many
        // guides it touched.
        state.counters["picked"] = Brush().GetNumAffected();
        Brush().PostCompute();
    }

    // Declared before `editor`, because the constructor plants the editor's guides on this mesh.
    const TestMesh mesh = TestMesh::Sphere(50, 128, 64);
    const TestView3d view = TestView3d::Perspective(1280, 720, TestView3d::LookAt({0, 0, -200}, {0, 0, 0}), 0.8f);
    TestGuidesEditor editor;
    Parameters parameters;
};

// The brush type and the elastic switch are template arguments, so each combination is a function
// of its own that can be registered by itself.
template <Parameters::PlumaraEditGuidesBrushType Type, bool Elastic = false>
void DragStep(benchmark::State& state) {
    BrushScene scene(state, Type, Elastic);
    scene.Drag(state);
}

/// The most work that an elastic step can take: a mirrored load on three scales, followed by Runge-Kutta steps.
template <Parameters::PlumaraEditGuidesBrushType Type>
void HeaviestElasticStep(benchmark::State& state) {
    // The constructor has already chosen the elastic brush. The settings below are added before
    // `Drag` begins the stroke, so they hold for every timed step.
    BrushScene scene(state, Type, true);
    scene.parameters.SetUseRK4Integration(true);
    scene.parameters.SetUseMultiscale(true);
    scene.parameters.SetMirroringBrushChanges(true);
    scene.parameters.SetBrushMirrorAxis(Parameters::X);
    scene.Drag(state);
}

// The argument reaches `BrushScene` as the number of guides. Without `UseRealTime`, the library
// chooses the number of iterations by CPU time, not by the wall clock.
void UseGuides(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Unit(benchmark::kMillisecond);
}

// The shared prefix lets a benchmark filter of "Brush/" run the whole group.
BENCHMARK(DragStep<Parameters::Select>)->Name("Brush/Select")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Move>)->Name("Brush/Move")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Rotate>)->Name("Brush/Rotate")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Scale>)->Name("Brush/Scale")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Cut>)->Name("Brush/Cut")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::GrowShrink>)->Name("Brush/GrowShrink")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Paint>)->Name("Brush/Paint")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Grab>)->Name("Brush/Grab")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Smooth>)->Name("Brush/Smooth")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Revert>)->Name("Brush/Revert")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Pull>)->Name("Brush/Pull")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Grab, true>)->Name("Brush/ElasticGrab")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Rotate, true>)->Name("Brush/ElasticRotate")->Apply(UseGuides);
BENCHMARK(DragStep<Parameters::Scale, true>)->Name("Brush/ElasticScale")->Apply(UseGuides);
BENCHMARK(HeaviestElasticStep<Parameters::Grab>)->Name("Brush/ElasticGrabMirroredMultiscale")->Apply(UseGuides);
BENCHMARK(HeaviestElasticStep<Parameters::Rotate>)->Name("Brush/ElasticRotateMirroredMultiscaleRK4")->Apply(UseGuides);

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
