// Weaving a grid of quads with a pattern of crossing curves. The argument is the number of quads on a side.

#include <benchmark/benchmark.h>

#include "Plumara/Private/Operators/Weave/Weaver.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using Points = std::vector<Vector3f>;

// A source of one open curve whose points are spaced evenly in `t`, whatever the distances between
// them. It needs at least two points, as `GetPoint` always reads a segment's two ends.
class Polyline : public ICurves {
public:
    explicit Polyline(Points points) : points_(std::move(points)) {}
    int GetCurveCount() const override { return 1; }
    Vector3f GetPoint(int, float t, bool) const override {
        const float position = t * static_cast<float>(points_.size() - 1);
        // With three points, t = 0.75 gives position 1.5, the middle of segment 1. At t = 1 the
        // position is 2, and the clamp keeps segment 1 with weight 1, so the last point is met
        // without reading past it.
        const int segment = std::min(static_cast<int>(position), static_cast<int>(points_.size()) - 2);
        return points_[segment] + (points_[segment + 1] - points_[segment]) * (position - segment);
    }
    Vector3f GetDirection(int, float, bool) const override { return {1, 0, 0}; }

private:
    Points points_;
};

/// Warp and weft: two curves each way, over and under each other.
struct Cloth {
    Cloth() {
        std::vector<const ICurves*> sources;
        for (const float offset : {-0.25f, 0.25f}) {
            // The curves along y rise to 0.05 and those along x sink to -0.05. Where they cross,
            // at 0.25 from the middle, they are at 0.025 and -0.025 and so do not touch.
            lines.emplace_back(Points{{offset, -0.5f, 0}, {offset, 0, 0.05f}, {offset, 0.5f, 0}});
            lines.emplace_back(Points{{-0.5f, offset, 0}, {0, offset, -0.05f}, {0.5f, offset, 0}});
        }
        // The addresses are taken once all four lines are in, since a growing vector may move its
        // elements.
        for (const Polyline& line : lines) sources.push_back(&line);
        pattern.SetCurves(sources, std::vector<Xform3f>(sources.size(), Xform3f::Identity()), 9, 1, 1);
    }

    std::vector<Polyline> lines;
    WeavePattern pattern;
};

Geometry::PolygonMesh MakeWavyGrid(int size) {
    Points vertices, uvs;
    for (int y = 0; y <= size; ++y)
        for (int x = 0; x <= size; ++x) {
            vertices.emplace_back(x, y, std::sin(x * 0.3f) * std::cos(y * 0.2f));
            // Coordinates run from 0 to 1 over the whole grid, so `size` must be at least 1.
            uvs.emplace_back(static_cast<float>(x) / size, static_cast<float>(y) / size, 0);
        }
    std::vector<int> counts, corners;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A row has size + 1 vertices. For size 2, the quad at x = 1, y = 1 has v = 4 and the
            // corners 4, 5, 8, 7, counter-clockwise seen from +z.
            const int v = y * (size + 1) + x;
            counts.push_back(4);
            corners.insert(corners.end(), {v, v + 1, v + size + 2, v + size + 1});
        }
    Geometry::PolygonMesh mesh;
    // Vertices and texture coordinates were filled in the same order, so one corner array indexes
    // both.
    mesh.Set(vertices.data(), static_cast<unsigned>(vertices.size()), counts.data(),
             static_cast<unsigned>(counts.size()), corners.data(), uvs.data(), static_cast<unsigned>(uvs.size()),
             corners.data());
    return mesh;
}

/// From a new target and reference: flat mesh, edge counts, instances, paths and points.
void TimeWeave(benchmark::State& state) {
    Cloth cloth;
    const Geometry::PolygonMesh mesh = MakeWavyGrid(static_cast<int>(state.range(0)));
    int strandCount = 0;
    for (auto _ : state) {
        // A new weaver for each iteration keeps results of the last one from being reused.
        Weaver weaver;
        *weaver.GetPerEdgeData({-1, -1}, false) = {Weaver::Count, 10, 2};
        weaver.SetValue(Weaver::TargetMeshValue, mesh);
        weaver.SetReferenceMesh(mesh, false);
        weaver.SetSourcePatterns({&cloth.pattern});
        Testing::TestHair hair;
        weaver.GetTracedPatterns(hair, false);
        strandCount = hair.GetStrandCount();
    }
    state.counters["strands"] = strandCount;
    state.counters["quads"] = static_cast<double>(mesh.GetFaceCount());
}

/// The paths kept, as when the target deforms: only the points are laid out again.
void TimeRetrace(benchmark::State& state) {
    Cloth cloth;
    const Geometry::PolygonMesh mesh = MakeWavyGrid(static_cast<int>(state.range(0)));
    Weaver weaver;
    *weaver.GetPerEdgeData({-1, -1}, false) = {Weaver::Count, 10, 2};
    weaver.SetValue(Weaver::TargetMeshValue, mesh);
    weaver.SetReferenceMesh(mesh, false);
    weaver.SetSourcePatterns({&cloth.pattern});
    Testing::TestHair hair;
    // This first trace is not timed. It leaves the weaver with its paths, and the loop then asks
    // again without changing an input.
    weaver.GetTracedPatterns(hair, false);
    for (auto _ : state) {
        Testing::TestHair traced;
        weaver.GetTracedPatterns(traced, false);
    }
    state.counters["strands"] = hair.GetStrandCount();
}

BENCHMARK(TimeWeave)->Name("Engine/Weave")->Arg(50)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimeRetrace)->Name("Engine/WeaveRetrace")->Arg(50)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorvel::Plumara
