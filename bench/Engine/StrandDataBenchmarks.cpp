// The argument is the number of roots asked for, on the groom of 17-point strands.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Plumara/Private/Operators/Data/PlSeExpr.h"
#include "Plumara/Private/Operators/Grounding/HairGrounder.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// The groom's mesh turned and moved a little, as when a character steps.
TestMesh GetMovedMesh(const TestMesh& mesh) {
    TestMesh moved = mesh;
    moved.Transform(
        Xform3f::FromColumns(Vector3f(0.8f, 0.6f, 0), Vector3f(-0.6f, 0.8f, 0), Vector3f(0, 0, 1), Vector3f(3, 1, -2)));
    return moved;
}

/// With `byCloserEnd` the tips are looked up too, far from the mesh, where the search has more triangles to rule out.
template <bool byCloserEnd>
void TimeGrounding(benchmark::State& state) {
    BenchmarkGroom groom(state);
    groom.Generate();
    HairGrounder grounder;
    for (auto _ : state) {
        grounder.GroundHair(groom.hair, Xform3f::Identity(), groom.mesh, Xform3f::Identity(), byCloserEnd);
    }
    state.counters["strands"] = groom.hair.GetStrandCount();
}

/// What a ground-strands modifier does on every evaluation: the record and its grounding hair exist.
void TimeApplyingAGrounding(benchmark::State& state) {
    BenchmarkGroom groom(state);
    groom.Generate();
    HairGrounder grounder;
    grounder.GroundHair(groom.hair, Xform3f::Identity(), groom.mesh, Xform3f::Identity(), false);
    TestHair groundingHair;
    grounder.GenerateSurfaceDependencies(groundingHair);
    const TestMesh moved = GetMovedMesh(groom.mesh);
    TestHair hair;
    for (auto _ : state) {
        state.PauseTiming();
        hair.CopyFrom(groom.hair);
        state.ResumeTiming();
        grounder.Apply(groundingHair, hair, Xform3f::Identity(), moved);
    }
    state.counters["strands"] = groom.hair.GetStrandCount();
}

/// An expression of one value a vertex, bound and evaluated as the data generator does it.
void TimeNoiseExpression(benchmark::State& state) {
    BenchmarkGroom groom(state);
    groom.Generate();
    std::vector<double> values;
    for (auto _ : state) {
        PlSeExpr expression("noise(P)");
        expression.ParseIHair(groom.hair, 1, false, {});
        expression.DoEval(values);
    }
    state.counters["vertices"] = groom.hair.GetVertexCount();
}

/// The whole operator: the same expression into a new per-vertex channel, mapped into the target range.
void TimeNoiseExpressionData(benchmark::State& state) {
    GuideDataGenerator generator;
    generator.SetParameterValue(GuideDataGenerator::GenerationMethodParameter,
                                static_cast<int>(GuideDataGenerator::GenerationMethod::SeExpr));
    generator.SetParameterValue(GuideDataGenerator::SeExprValue, L"noise(P)");
    generator.SetParameterValue(GuideDataGenerator::NewChannelType, 1);
    TimeOperator(state, [&](IHair& hair, const TestMesh&) {
        bool changed = false;
        generator.Evaluate(hair, changed, Xform3f::Identity(), 0);
    });
}

}  // namespace

BENCHMARK(TimeNoiseExpression)->Name("Engine/NoiseExpression")->Apply(UseSizes<100'000>);
BENCHMARK(OnOneThread<TimeNoiseExpression>)->Name("Engine/NoiseExpressionOnOneThread")->Apply(UseSizes<100'000>);
BENCHMARK(TimeNoiseExpressionData)->Name("Engine/GenerateStrandDataByNoiseExpression")->Apply(UseSizes<100'000>);
BENCHMARK(TimeGrounding<false>)->Name("Engine/GroundStrands")->Apply(UseSizes<100'000>);
BENCHMARK(TimeGrounding<true>)->Name("Engine/GroundStrandsByCloserEnd")->Apply(UseSizes<100'000>);
BENCHMARK(TimeApplyingAGrounding)->Name("Engine/ApplyGrounding")->Apply(UseSizes<100'000>);
BENCHMARK(OnOneThread<TimeApplyingAGrounding>)->Name("Engine/ApplyGroundingOnOneThread")->Apply(UseSizes<100'000>);

}  // namespace Quorvel::Plumara
