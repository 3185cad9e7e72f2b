// The argument is the number of strips in one mesh: hair cards of 2 x 8 quads and open tubes of 6 x 8, half each.

#include <benchmark/benchmark.h>

#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"
#include "Support/Geometry/StripMeshes.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Generator = HairFromMeshStripsGenerator;

Geometry::PolygonMesh ManyStrips(int count) {
    StripMeshBuilder builder;
    for (int strip = 0; strip < count; ++strip) {
        const Vector3f origin(float(strip % 100) * 4, float(strip / 100) * 12, 0);
        if (strip % 2 == 0) {
            builder.AddCard(2, 8, origin);
        } else {
            builder.AddTube(6, 9, origin);
        }
    }
    return builder.Build();
}

/// Finding the strips and walking their rings.
void DetectStrips(benchmark::State& state) {
    Generator generator;
    generator.stripHostMeshes_ = {{ManyStrips(int(state.range(0))), 1, Xform3f::Identity()}};
    for (auto _ : state) {
        generator.InvalidateMeshStrips();
        generator.CleanupBoundaryDirections();
        if (!generator.ValidateBoundaryVertices(Xform3f::Identity())) state.SkipWithError("no strips");
    }
    state.counters["strips"] = double(generator.meshBoundaryVertices_.size());
}

/// Growing 100 strands of 5 points on each strip, with volume, texture coordinates and groups.
void GrowStrands(benchmark::State& state) {
    Generator generator;
    generator.stripHostMeshes_ = {{ManyStrips(int(state.range(0))), 1, Xform3f::Identity()}};
    generator.SetParameterValue(Generator::Volume, 0.5f);
    generator.SetUsingMaterialIdsAsStrandGroups(true);
    TestHair hair;
    for (auto _ : state) {
        generator.Invalidate(true, false);
        if (!generator.Validate(hair, Xform3f::Identity())) state.SkipWithError("no strips");
    }
    state.counters["strands"] = hair.GetStrandCount();
}

/// The same strips in a viewport that shows a tenth of their hairs.
void GrowViewportStrands(benchmark::State& state) {
    Generator generator;
    generator.stripHostMeshes_ = {{ManyStrips(int(state.range(0))), 1, Xform3f::Identity()}};
    generator.SetParameterValue(Generator::Volume, 0.5f);
    generator.SetUsingMaterialIdsAsStrandGroups(true);
    generator.SetHairsPerStripFraction(0.1f);
    TestHair hair;
    for (auto _ : state) {
        generator.Invalidate(true, false);
        if (!generator.Validate(hair, Xform3f::Identity())) state.SkipWithError("no strips");
    }
    state.counters["strands"] = hair.GetStrandCount();
}

void UseStripCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1'000)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(DetectStrips)->Name("Engine/DetectStrips")->Apply(UseStripCounts);
BENCHMARK(GrowStrands)->Name("Engine/GrowStrandsOnStrips")->Apply(UseStripCounts);
BENCHMARK(GrowViewportStrands)->Name("Engine/GrowViewportStrandsOnStrips")->Apply(UseStripCounts);

}  // namespace
}  // namespace Quorvel::Plumara
