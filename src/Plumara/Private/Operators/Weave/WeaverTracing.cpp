// Tracing pattern curves from tile to tile into strands, and evaluation.

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Operators/Weave/WeavePathTracer.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// The patterns of a cell have four sides, as the cell has.
constexpr int CellSideCount = 4;

/// Pulls the first half of `curve` onto the straight line that runs on from `before` through `end`, the point before
/// it: fully at the join, not at all at the middle, or by `weights` of the place between.
void PullOntoContinuation(Vector3f before, Vector3f end, Span<Vector3f> curve, const RampFunction* weights) {
    const int count = curve.size();
    // Half of three points is a single one, for which `half - 1` below would be a division by
    // zero. Four points are the fewest that are pulled.
    if (count <= 3) return;
    const Vector3f incoming = end - before;
    const float incomingLength = incoming.length();
    // Two coinciding points before the join give no direction to run on in, so the x axis stands
    // in for it.
    const Vector3f direction =
        incomingLength > 0 && std::isfinite(incomingLength) ? incoming / incomingLength : Vector3f(1, 0, 0);
    const int half = count / 2;
    float along = 0;
    Vector3f previous = end;
    for (int i = 0; i < half; ++i) {
        Vector3f& point = curve[i];
        // The length is taken along the curve as it was, so `previous` copies the point before the
        // pull writes through the reference. Fully pulled points thus lie as far along the line as
        // they lay along the curve.
        along += (point - previous).length();
        previous = point;
        // Six points have a half of three, at places 0, 0.5 and 1. Without a ramp their weights
        // are 1, 0.5 and 0, so the third stays where it is and meets the untouched rest.
        const float place = static_cast<float>(i) / static_cast<float>(half - 1);
        const float weight = weights ? weights->Evaluate(place) : 1 - place;
        point = weight * (end + along * direction) + (1 - weight) * point;
    }
}

/// Smooths the join of the curve just appended, from `first` on, with the one before.
void SmoothJoin(std::vector<Vector3f>& points, int first, const RampFunction* weights) {
    // The line needs two points before the join to have a direction.
    if (first < 2) return;
    PullOntoContinuation(points[first - 2], points[first - 1], Span<Vector3f>(points).subspan(first), weights);
}

}  // namespace

int Weaver::GetPatternRotation(int face) const {
    // A face without data of its own takes the default rotation, and one outside
    // `faceOrientations_` adds no turn.
    const PerFaceData* data = GetPerFaceData(face);
    const int own = (data ? data : &defaultPerFaceData_)->boundaryRotation;
    const int aligned = face >= 0 && face < std::ssize(faceOrientations_) ? faceOrientations_[face] : 0;
    // A remainder in C++ takes the sign of the sum, so the side count is added and a second
    // remainder taken: -1 becomes 3, and 5 becomes 1.
    return ((own + aligned) % CellSideCount + CellSideCount) % CellSideCount;
}

void Weaver::ValidateTracingPaths() {
    Tracing& tracing = *tracing_;
    if (perFaceDataInParameters_) {
        GetPerFaceDataFromParameters();
        // Rotations, pattern choices and edge counts may all have changed.
        InvalidatePatternInstances();
        InvalidatePerEdgePatternCounts();
    }
    // A pattern given other curves with its ends where they were keeps its hash, but not its curve count.
    if (std::ranges::any_of(patternInstances_, [](const PatternInstance& instance) {
            return instance.pattern && !instance.processedCurves.empty() &&
                   instance.processedCurves.size() != instance.pattern->GetCurves().GetStripCount();
        }))
        ClearTracing();
    // Paths that are still there are used again, so the checks that may discard them have to run
    // before this.
    if (!tracing.paths.empty() || sourcePatterns_.empty()) return;
    QV_LOG_VERBOSE("Generating tracing paths");
    ValidatePatternInstances();

    // Each curve starts out with a pair of -1. A pattern without four sides keeps an empty list,
    // which the curve count check above passes over.
    for (PatternInstance& instance : patternInstances_) {
        instance.processedCurves.clear();
        if (instance.pattern && instance.pattern->GetBoundaryCount() == CellSideCount)
            instance.processedCurves.assign(instance.pattern->GetCurves().GetStripCount(), {-1, -1});
    }
    if (std::ranges::any_of(patternInstances_, [](const PatternInstance& instance) {
            return instance.pattern && instance.pattern->GetBoundaryCount() != CellSideCount;
        }))
        QV_LOG_WARNING("Weave patterns need four sides to lie on the cells of quads; others are left out");

    WeavePathTracer(
        patternInstances_, [this](int face) { return GetPatternRotation(face); }, tracing.paths)
        .TraceAll();
}

// Traces the paths in parallel, then closes their joins on one thread, and last hands the strands
// to `hair`. Without source patterns `hair` is left as it came.
void Weaver::GetTracedPatterns(IHair& hair, bool flatOnly) {
    if (sourcePatterns_.empty()) return;
    GetFlatmesh();
    ValidateTracingPaths();
    Tracing& tracing = *tracing_;

    // The patterns' caches are filled here, on one thread, so that the loop below only reads them.
    for (const std::vector<TracedPathEntry>& entries : tracing.paths)
        for (const TracedPathEntry& entry : entries)
            entry.patternInstance->pattern->ValidateBarycentricCurvePoints(entry.rotation);

    const int pathCount = static_cast<int>(tracing.paths.size());
    // Every path gets its slot before the loop, so that a thread fills only the vectors of its own
    // paths and the outer ones never grow meanwhile.
    tracing.points.assign(pathCount, {});
    tracing.entryFirstPoints.assign(pathCount, {});
    const bool smooth = Get<bool>(UsePatternSmoothing);
    ParallelFor(0, pathCount, [&](int firstPath, int endPath) {
        for (int path = firstPath; path < endPath; ++path) {
            std::vector<Vector3f>& points = tracing.points[path];
            for (const TracedPathEntry& entry : tracing.paths[path]) {
                const int first = static_cast<int>(points.size());
                // Recorded before the entry adds its points, so entry k runs from its own first
                // point up to that of entry k + 1, or to the end of the path.
                tracing.entryFirstPoints[path].push_back(first);
                TraceCurvePoints(entry, !flatOnly, points);
                if (smooth && first > 0) SmoothJoin(points, first, smoothingWeights_);
            }
        }
    });

    // A join reads a point of another path, which is only certain to be there once the parallel
    // loop has finished.
    for (int path = 0; path < pathCount; ++path) {
        const std::vector<TracedPathEntry>& entries = tracing.paths[path];
        std::vector<Vector3f>& points = tracing.points[path];
        if (entries.empty() || points.empty() || entries.back().joinPath < 0) continue;
        const TracedPathEntry& last = entries.back();
        const std::vector<int>& firsts = tracing.entryFirstPoints[last.joinPath];
        const std::vector<Vector3f>& joined = tracing.points[last.joinPath];
        // With first points 0, 5 and 9 in a path of 14 points, entry 1 ends before 9 and entry 2
        // before 14. Joining the end of entry 1 thus takes point 8, and joining its start takes
        // point 5.
        const int entryEnd =
            last.joinEntry + 1 < std::ssize(firsts) ? firsts[last.joinEntry + 1] : static_cast<int>(joined.size());
        const int point = last.joinsEntryEnd ? entryEnd - 1 : firsts[last.joinEntry];
        if (point >= 0 && point < std::ssize(joined)) points.back() = joined[point];
    }

    std::vector<Vector3f> vertices;
    std::vector<int> offsets;
    for (const std::vector<Vector3f>& points : tracing.points) {
        // Empty paths make no strand, so strand and path indices can differ: paths of 4, 0 and 3
        // points give the offsets 0 and 4.
        if (points.empty()) continue;
        offsets.push_back(static_cast<int>(vertices.size()));
        vertices.insert(vertices.end(), points.begin(), points.end());
    }
    Geometry::PolylineMesh mesh;
    mesh.Set(vertices, offsets);
    GetHairFromPolylineMesh(mesh, hair);
}

// The reference is to the weaver's own points, which the next `GetTracedPatterns` replaces and
// `SmoothTracedPoints` changes in place.
const std::vector<std::vector<Vector3f>>& Weaver::GetTracedPoints() const {
    return tracing_->points;
}

// Bends the start of an entry onto the line that leaves either end of another entry of the same
// path. It works on the points kept from the last trace; hair already made from them is not
// updated here.
void Weaver::SmoothTracedPoints(int path, int entry, int pointCount, int previousEntry, bool previousIsEntryEnd) {
    Tracing& tracing = *tracing_;
    if (!QV_VERIFY(path >= 0 && path < std::ssize(tracing.points))) return;
    std::vector<Vector3f>& points = tracing.points[path];
    const std::vector<int>& firsts = tracing.entryFirstPoints[path];
    const int entryCount = static_cast<int>(firsts.size());
    if (!QV_VERIFY(entry >= 0 && entry < entryCount && previousEntry >= 0 && previousEntry < entryCount)) return;
    const auto entryEnd = [&](int index) {
        return index + 1 < entryCount ? firsts[index + 1] : static_cast<int>(points.size());
    };

    // The point that the line runs through, and the one that it comes from.
    const int joined = previousIsEntryEnd ? entryEnd(previousEntry) - 1 : firsts[previousEntry];
    // The line leaves the previous entry outwards, so it comes from the neighbour on the inner
    // side. For an entry of points 5 to 8 it runs from 7 through 8 at its end, and from 6 through
    // 5 at its start.
    const int from = previousIsEntryEnd ? joined - 1 : joined + 1;
    if (!QV_VERIFY(entryEnd(previousEntry) > firsts[previousEntry]) || from < 0 || from >= std::ssize(points)) return;
    // The pull stays within the entry however many points are asked for. Only the first half of
    // the count can move, and a count of three or less moves nothing.
    const int count = std::clamp(pointCount, 0, entryEnd(entry) - firsts[entry]);
    PullOntoContinuation(points[from], points[joined], Span<Vector3f>(points).subspan(firsts[entry], count),
                         smoothingWeights_);
}

// Appends the points of one pattern curve, in the direction of travel. The pattern's points for
// this rotation must already be cached, as `GetTracedPatterns` sees to before its parallel loop.
void Weaver::TraceCurvePoints(const TracedPathEntry& entry, bool onTarget, std::vector<Vector3f>& points) const {
    const PatternInstance& instance = *entry.patternInstance;
    const std::vector<WeavePattern::CurvePoint>& curve =
        entry.patternInstance->pattern->GetBarycentricCurvePoints(entry.rotation)[entry.curveIndex];
    const int count = static_cast<int>(curve.size());
    // `i` counts along the direction of travel, so on a reversed curve of six points the skipped
    // one is the stored point 5, and the walk goes from 4 down to 0.
    for (int i = entry.skipsFirstPoint ? 1 : 0; i < count; ++i) {
        const WeavePattern::CurvePoint& point = curve[entry.isReversed ? count - 1 - i : i];
        // Fan triangle m of rotation r has the pattern corners r, r + m + 1 and r + m + 2, which lie on the cell's
        // corners 0, m + 1 and m + 2.
        const int corners[3] = {0, point.triangleIndex + 1, point.triangleIndex + 2};
        const Vector3f& w = point.barycentricCoordinate;
        Vector2f flat = Vector2f::Zero();
        float meanLength = 0;
        for (int k = 0; k < 3; ++k) {
            flat += instance.cornerPositions[corners[k] % CellSideCount] * w[k];
            meanLength += instance.cornerMeanLengths[corners[k] % CellSideCount] * w[k];
        }
        // The height is relative to the edge lengths around the point, blended with the same
        // weights as its position, so the relief grows with the cells.
        const Vector3f textureSpace(flat.x(), flat.y(), point.relativeHeight * meanLength);
        Vector3f result = textureSpace;
        // A point that finds no place on the target repeats the one before it, so the curve keeps
        // its number of points. The very first has none to repeat and keeps its texture space
        // position.
        if (onTarget && !GetWorldSpacePoint(textureSpace, result, false, false))
            result = points.empty() ? textureSpace : points.back();
        points.push_back(result);
    }
}

void Weaver::Evaluate(const std::vector<const ICurves*>& curves, const std::vector<Xform3f>& transforms, IHair& hair,
                      bool tracedOnly) {
    // With `tracedOnly` the source curves are neither sampled nor set, and the traced patterns
    // stay in the flat mesh's space instead of going onto the target.
    if (!tracedOnly) {
        Geometry::PolylineMesh sampled;
        GetPolylineMeshFromCurves(curves, transforms, std::max(Get<int>(CurveSampleCount), 1), sampled);
        SetSourceCurves(sampled);
        GetHairFromPolylineMesh(GetResultCurves(), hair);
    }
    GetTracedPatterns(hair, tracedOnly);
}

}  // namespace Quorvel::Plumara
