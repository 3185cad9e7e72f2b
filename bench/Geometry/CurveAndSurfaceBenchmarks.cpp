/*
 * Times building a surface over a point cloud, smoothing a line strip and evaluating
 * four-dimensional noise. All take their points from a torus cloud of the size given by the
 * argument, made before the timed loop. Results go through `DoNotOptimize`, so that the compiler
 * cannot drop work whose result is unused.
 */
#include <benchmark/benchmark.h>

#include "Geometry/Native/LineStrip.h"
#include "Geometry/Native/NoiseGenerator.h"
#include "Geometry/Native/Triangulation/MeshFromPointCloud.h"
#include "Support/Geometry/PointClouds.h"

namespace Quorvel::Geometry {
namespace {

void SurfaceOverPoints(benchmark::State& state, MeshFromPointCloud::CreationMethod method) {
    Testing::PointCloud cloud = Testing::MakeTorusCloud(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MeshFromPointCloud::TryCreate(cloud.points, cloud.normals, method));
}
BENCHMARK_CAPTURE(SurfaceOverPoints, NearestNeighbourFaces, MeshFromPointCloud::NearestNeighbourFaces)
    ->Arg(1'000)
    ->Arg(10'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SurfaceOverPoints, FilteredNeighbourhoodFaces, MeshFromPointCloud::FilteredNeighbourhoodFaces)
    ->Arg(1'000)
    ->Arg(10'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void SmoothStrip(benchmark::State& state) {
    const std::vector<Vector3f> points = Testing::MakeTorusCloud(static_cast<int>(state.range(0))).points;
    LineStrip3 strip;
    // Assigning the points again makes each iteration smooth the same input and not the last
    // result; the time includes that assignment.
    for (auto _ : state) benchmark::DoNotOptimize(strip.Assign(points).smooth(0.4f));
}
BENCHMARK(SmoothStrip)->Arg(17)->UseRealTime();

void Noise4D(benchmark::State& state) {
    const std::vector<Vector3f> points = Testing::MakeTorusCloud(static_cast<int>(state.range(0))).points;
    const auto& noise = NoiseGenerator<float>::GetInstance();
    for (auto _ : state) {
        for (const Vector3f& p : points) benchmark::DoNotOptimize(noise.GetValue(Vector4f(p.x(), p.y(), p.z(), 0.5f)));
    }
    // One item is one noise value, so the rate reads as values per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Noise4D)->Arg(10'000)->UseRealTime();

}  // namespace
}  // namespace Quorvel::Geometry
