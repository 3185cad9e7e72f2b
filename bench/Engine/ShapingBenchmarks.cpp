// The argument is the number of roots asked for. Each time includes the copy that an operator's first write makes.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

void TimeCurl(benchmark::State& state) {
    TimeOperator(state, [](IHair& hair, const TestMesh&) { Curler().Compute(hair); });
}

/// Without a ramp every root moves and is attached to the mesh again, which takes most of the time.
void TimeFrizzMovingRoots(benchmark::State& state) {
    TimeOperator(state, [](IHair& hair, const TestMesh& mesh) { Frizzer(hair, nullptr).Compute(&mesh); });
}

/// With the rising ramp that a new modifier has, which keeps the roots where they are.
void TimeFrizz(benchmark::State& state) {
    CurveDiagramData rising;
    rising.SetRamp(true);
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) { Frizzer(hair, &rising).Compute(&mesh); });
}

void TimeLength(benchmark::State& state) {
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Value, 0.7f);
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) { lengthener.Apply(hair, &mesh); });
}

/// On curled hair, whose uneven segments are cut along their course and measured.
void TimeLengthCurled(benchmark::State& state) {
    BenchmarkGroom groom(state);
    groom.Generate();
    Curler().Compute(groom.hair);
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Value, 0.7f);
    TestHair hair;
    for (auto _ : state) {
        state.PauseTiming();
        hair.CopyFrom(groom.hair);
        state.ResumeTiming();
        lengthener.Apply(hair, &groom.mesh);
    }
    state.counters["strands"] = groom.hair.GetStrandCount();
}

void TimeGravity(benchmark::State& state) {
    TimeOperator(state, [](IHair& hair, const TestMesh& mesh) { Gravity(hair, nullptr).Compute(&mesh); });
}

void TimeNoise(benchmark::State& state) {
    TimeOperator(state, [](IHair& hair, const TestMesh& mesh) { Noise(hair, nullptr).Compute(&mesh); });
}

/// White everywhere, as a new modifier's maps are.
struct WhiteMap final : ITextureMapSA {
    using ITextureMapSA::Evaluate;
    using ITextureMapSA::Evaluate3;

    float Evaluate(const Vector3f&, const Vector3f*) const override { return 1; }
    void Evaluate3(const Vector3f*, int count, Vector3f* colors, void*) const override {
        std::fill_n(colors, count, Vector3f::Filled(1));
    }
    Vector3f Evaluate3(const Vector3f&, const Vector3f*) const override { return Vector3f::Filled(1); }
    void Evaluate(std::shared_ptr<void>&) const override {}
    float Evaluate(void*, const Vector3f&) const override { return 1; }
    Vector3f Evaluate3(void*, const Vector3f&) const override { return Vector3f::Filled(1); }
    bool IsTextureMappingThreadSafe() const override { return true; }
    bool HasTextureObjectCoordinateSupport() const override { return false; }
    bool IsUniform() const override { return true; }
};

/// With the rising ramp and the white map that a new modifier has, which keep the roots where they are.
void TimeNoiseRising(benchmark::State& state) {
    CurveDiagramData rising;
    rising.SetRamp(true);
    const WhiteMap white;
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) {
        Noise noise(hair, &rising);
        noise.SetAmountMap(TextureMapWithPerStrandValues(&white));
        noise.Compute(&mesh);
    });
}

/// With the falling ramp and the white maps that a new modifier has.
void TimeChangeWidth(benchmark::State& state) {
    WidthChanger changer;
    CurveDiagramData falling;
    falling.SetRamp(false);
    changer.widthCurve = &falling;
    const WhiteMap white;
    changer.widthMap = TextureMapWithPerStrandValues(&white);
    changer.randomizeMap = TextureMapWithPerStrandValues(&white);
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) { changer.Compute(hair, &mesh); });
}

void TimeDetail(benchmark::State& state) {
    TimeOperator(state, [](const IHair& hair, const TestMesh& mesh) {
        TestHair output;
        Detailer detailer;
        detailer.Set(&hair, &output);
        detailer.SetResultPointCount(20);
        detailer.Apply(&mesh);
    });
}

/// As when a slider is dragged: the clumps exist, and an earlier evaluation has matched the strands to them.
void TimeClump(benchmark::State& state) {
    constexpr int ClumpCount = 1000;
    BenchmarkGroom groom(state);
    groom.Generate();
    Clumper clumper;
    clumper.GenerateRandomClumps(groom.hair, ClumpCount, 1, nullptr, &groom.mesh);
    Clumper::TargetHairContext context;
    TestHair hair;
    hair.CopyFrom(groom.hair);
    clumper.Apply(hair, nullptr, nullptr, context, &groom.mesh);
    for (auto _ : state) {
        state.PauseTiming();
        hair.CopyFrom(groom.hair);
        state.ResumeTiming();
        clumper.Apply(hair, nullptr, nullptr, context, &groom.mesh);
    }
    state.counters["clumps"] = clumper.GetClumpCount();
}

BENCHMARK(TimeCurl)->Name("Engine/Curl")->Apply(UseSizes<10'000, 100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeCurl>)->Name("Engine/CurlOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeFrizz)->Name("Engine/Frizz")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeFrizz>)->Name("Engine/FrizzOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeFrizzMovingRoots)->Name("Engine/FrizzMovingRoots")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeLength)->Name("Engine/Length")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeLength>)->Name("Engine/LengthOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeLengthCurled)->Name("Engine/LengthCurled")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeLengthCurled>)->Name("Engine/LengthCurledOnOneThread")->Apply(UseSizes<100'000>);
BENCHMARK(TimeGravity)->Name("Engine/Gravity")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeGravity>)->Name("Engine/GravityOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeNoise)->Name("Engine/Noise")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeNoiseRising)->Name("Engine/NoiseRising")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeNoise>)->Name("Engine/NoiseOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeChangeWidth)->Name("Engine/ChangeWidth")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeDetail)->Name("Engine/Detail")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeDetail>)->Name("Engine/DetailOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(TimeClump)->Name("Engine/Clump")->Apply(UseSizes<100'000, 1'000'000>);
BENCHMARK(OnOneThread<TimeClump>)->Name("Engine/ClumpOnOneThread")->Apply(UseSizes<100'000, 1'000'000>);

}  // namespace
}  // namespace Quorvel::Plumara
