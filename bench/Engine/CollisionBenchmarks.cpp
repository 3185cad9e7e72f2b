// The argument is the number of roots asked for. Each time includes the copy that an operator's first write makes.

#include "Engine/BenchmarkGroom.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// A ball of about 100,000 triangles that the upper half of the groom's strands, of the sphere's radius, run into.
struct Collider {
    Collider() { ball.Transform(Xform3f(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 70, 0)); }

    TestMesh ball = TestMesh::Sphere(45, 317, 158);
};

/// How many strands have points other than `before`.
int CountMovedStrands(const IHair& hair, const std::vector<Vector3f>& before) {
    const std::vector<Vector3f> after = GetAllVertices(hair);
    const StrandLayout layout = hair.GetStrandLayout();
    int movedCount = 0;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
        movedCount += !std::ranges::equal(layout.Slice(Span(before), strand), layout.Slice(Span(after), strand));
    return movedCount;
}

/// From no stored rotations, as on the first evaluation or after a change of mode.
template <int Mode>
void TimeResolveCollisions(benchmark::State& state) {
    const Collider collider;
    const PolygonMeshWithTransform meshes[] = {{&collider.ball}};
    int movedCount = 0;
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) {
        state.PauseTiming();
        const std::vector<Vector3f> before = GetAllVertices(hair);
        ResolveCollisions resolver;
        resolver.SetParameterValue(ResolveCollisions::ResolveMode, Mode);
        state.ResumeTiming();
        resolver.Apply(hair, meshes, &mesh);
        state.PauseTiming();
        movedCount = CountMovedStrands(hair, before);
        state.ResumeTiming();
    });
    state.counters["triangles"] = collider.ball.GetTriangleCount();
    state.counters["moved"] = movedCount;
}

/// With the defaults of a new modifier: three passes, smoothing and the segments' lengths kept.
void TimePushAway(benchmark::State& state) {
    const Collider collider;
    const PolygonMeshWithTransform meshes[] = {{&collider.ball}};
    PushAwayFromSurface pusher;
    pusher.distance_ = 2;
    pusher.SetTargetCollisionObjects(meshes, -1);
    int movedCount = 0;
    TimeOperator(state, [&](IHair& hair, const TestMesh& mesh) {
        state.PauseTiming();
        const std::vector<Vector3f> before = GetAllVertices(hair);
        state.ResumeTiming();
        if (!pusher.Apply(hair, &mesh)) state.SkipWithError("Nothing to push away from");
        state.PauseTiming();
        movedCount = CountMovedStrands(hair, before);
        state.ResumeTiming();
    });
    state.counters["triangles"] = collider.ball.GetTriangleCount();
    state.counters["moved"] = movedCount;
}

BENCHMARK(TimeResolveCollisions<ResolveCollisions::Stiff>)
    ->Name("Engine/ResolveCollisionsStiff")
    ->Apply(UseSizes<100'000>)
    ->Arg(1'000'000);
BENCHMARK(OnOneThread<TimeResolveCollisions<ResolveCollisions::Stiff>>)
    ->Name("Engine/ResolveCollisionsStiffOnOneThread")
    ->Apply(UseSizes<100'000>);
BENCHMARK(TimePushAway)->Name("Engine/PushAway")->Apply(UseSizes<100'000>);
BENCHMARK(OnOneThread<TimePushAway>)->Name("Engine/PushAwayOnOneThread")->Apply(UseSizes<100'000>);
BENCHMARK(TimeResolveCollisions<ResolveCollisions::Bend>)
    ->Name("Engine/ResolveCollisionsBend")
    ->Apply(UseSizes<100'000>);
BENCHMARK(TimeResolveCollisions<ResolveCollisions::Soft>)
    ->Name("Engine/ResolveCollisionsSoft")
    ->Apply(UseSizes<100'000>);

}  // namespace
}  // namespace Quorvel::Plumara
