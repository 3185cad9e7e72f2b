/*
 * Times building a distance tree over a sphere, querying it from a parallel loop, and setting a
 * mesh as the base of a dynamic view. The spheres come from `MakeSphere`, sized by triangle count,
 * and the query points from `MakePointsNearSphere`. Meshes and points are made before the loops,
 * so only the tree, query or view work is timed.
 */
#include <benchmark/benchmark.h>

#include "Geometry/Native/PointDistanceMesh.h"
#include "Geometry/Native/RenderDynamicPolygonMesh.h"
#include "NativeTools/ParallelFor.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

constexpr float Radius = 50;

/// A sphere of about so many triangles.
TestMesh MakeSphere(std::int64_t triangleCount) {
    // Solves triangles = 4 * rings² for the rings, rounds up and adds one: 100,000 gives 158.1,
    // then 159, then 160 rings and 320 for the other count.
    const int rings = int(std::ceil(std::sqrt(triangleCount / 4.0))) + 1;
    return TestMesh::Sphere(Radius, 2 * rings, rings);
}

/// Points in no order, within 1 % of the radius from the sphere.
std::vector<Vector3f> MakePointsNearSphere(std::int64_t count) {
    std::vector<Vector3f> points;
    // Three components give the direction and the fourth the distance: w = 0.5 puts the point at
    // 50 + 0.5 * 50 / 100 = 50.25.
    for (const Vector4f& r : RandomPoints<4>(int(count)))
        points.push_back(Vector3f(r.x(), r.y(), r.z()).normalized() * (Radius + r.w() * Radius / 100));
    return points;
}

void SphereTreeBuild(benchmark::State& state) {
    const TestMesh mesh = MakeSphere(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(PointDistanceMesh(mesh, Xform3f::Identity(), true));
    // Counts the triangles the mesh really has, as `MakeSphere` meets the argument only roughly.
    state.SetItemsProcessed(state.iterations() * mesh.GetTriangleCount());
}
BENCHMARK(SphereTreeBuild)->Arg(1'000)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Queries on 100,000 triangles from a parallel loop, as when strands are grounded.
void SphereTreeQueries(benchmark::State& state) {
    const PointDistanceMesh tree(MakeSphere(100'000), Xform3f::Identity(), true);
    const std::vector<Vector3f> points = MakePointsNearSphere(state.range(0));
    // Sized beforehand so that each index writes only its own elements and the parallel loop needs
    // no lock.
    std::vector<Vector3f> closest(points.size());
    std::vector<int> faces(points.size());
    for (auto _ : state)
        ParallelForEach(0, int(points.size()), [&](int i) { tree.GetDistance(points[i], closest[i], faces[i]); });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The work is spread over threads, so CPU time is measured for the whole process and not just the
// calling thread.
BENCHMARK(SphereTreeQueries)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void MeshAdjacency(benchmark::State& state) {
    const PolygonMesh mesh = MakeSphere(state.range(0)).ToPolygonMesh();
    RenderDynamicPolygonMesh view;
    // The same view takes the mesh again in each iteration.
    for (auto _ : state) benchmark::DoNotOptimize(view.SetBaseMesh(mesh));
    state.SetItemsProcessed(state.iterations() * mesh.GetFaceCount());
}
BENCHMARK(MeshAdjacency)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Geometry
