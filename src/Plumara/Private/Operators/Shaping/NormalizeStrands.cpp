/*
 * Aligns strands with their surroundings, in one of two ways chosen by the version parameter,
 * while their roots stay put. The first gathers the strands' directions in a grid field, then lays
 * each chosen strand along the directions sampled at its points. The second uses no grid: it walks
 * all strands together, one segment level at a time, and turns each segment towards those of
 * nearby strands. Both measure the unedited segments but chain them from points already moved, so
 * a change near the root carries on to the tip.
 */
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"

#include <cfloat>
#include <functional>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Shaping/DirectionField.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// Sizes the stack arrays in `AverageSegments`, so a neighbour count must be clamped to it before
// it gets there.
constexpr int MaxNearestCount = 1000;

/// The extents of the hair; zero when it is empty.
Vector3f GetSize(const IHair& hair, const IPolygonMeshSA* mesh) {
    // The box is brought up to date before it is read. The cast is to a reference, so a hair of
    // another class throws `std::bad_cast`.
    dynamic_cast<const HairBaseSA&>(hair).ValidateBoundingBox(mesh);
    return hair.GetBoundingBox().isEmpty() ? Vector3f() : hair.GetBoundingBox().dim();
}

// False for a zero or nearly zero vector and for one with NaN, which keeps `TurnSegment` from
// dividing by a vanishing length.
bool HasDirection(const Vector3f& vector) {
    return vector.lengthSquared() >= FLT_MIN;
}

/// A vector as long as the segment, along `direction` if that is one.
Vector3f TurnSegment(const Vector3f& segment, const Vector3f& direction) {
    // A segment of length 2 and a direction of length 4 give the direction scaled by 0.5.
    return HasDirection(direction) ? direction * (segment.length() / direction.length()) : segment;
}

/// Rebuilds a strand from its root with each segment turned, by `amount(point)`, to the direction at its start.
template <class Amount>
void LayAlong(Span<Vector3f> points, Span<const Vector3f> directions, Amount amount) {
    // Holds the unedited position of the previous point, since `points[point - 1]` has already
    // been moved when the next segment is measured. Needs at least one point.
    Vector3f segmentStart = points[0];
    for (int point = 1; point < points.size(); ++point) {
        const Vector3f segment = points[point] - std::exchange(segmentStart, points[point]);
        // The blend is linear, so a partial amount can shorten a segment: (2, 0, 0) turned halfway
        // to the Y axis becomes (1, 1, 0), about 1.41 long.
        points[point] = points[point - 1] + Lerp(segment, TurnSegment(segment, directions[point - 1]), amount(point));
    }
}

/// Turns one segment of every strand, which starts at `ends` and ends there afterwards, towards those around it.
void AverageSegments(Span<Vector3f> ends, Span<const Vector3f> segments, float radius, int nearestCount) {
    // All midpoints are fixed before any end moves, and the parallel loop reads only them and
    // `segments` of other strands, so the result doesn't depend on the order of the strands.
    std::vector<Vector3f> midpoints(ends.size());
    for (int strand = 0; strand < ends.size(); ++strand) midpoints[strand] = ends[strand] + 0.5f * segments[strand];
    const Geometry::NearestNeighbourFinderCommon<3> finder(midpoints.data(), ends.size());

    ParallelForEach(0, ends.size(), [&](int strand) {
        size_t neighbours[MaxNearestCount];
        float distancesSquared[MaxNearestCount];
        const int found = finder.FindClosestSettlingTies(midpoints[strand], nearestCount, neighbours, distancesSquared);
        Vector3f sum;
        // Within a tie distances are in order only up to its tolerance, so one past the radius may come before one
        // inside it.
        for (int i = 0; i < found; ++i)
            if (distancesSquared[i] < radius * radius)
                sum += segments[static_cast<int>(neighbours[i])] * (1 - distancesSquared[i] / (radius * radius));
        // Neighbours weigh less with distance: at radius 2, one at distance 1 counts 1 - 1/4 =
        // 0.75. With none inside the radius, as with a radius of 0, the sum has no direction and
        // the segment is kept.
        ends[strand] += TurnSegment(segments[strand], sum);
    });
}

// True for a hair without strands, whose `layout[0]` is never read.
bool HasOnePointCount(const StrandLayout& layout) {
    for (int strand = 1; strand < layout.GetStrandCount(); ++strand)
        if (layout[strand].vertexCount != layout[0].vertexCount) return false;
    return true;
}

}  // namespace

const Core::OperatorDefinition& NormalizeStrands::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::NormalizeStrands,
        {{Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {"resolution", Type::Int, ResolutionDefaultValue, Units::Count},
         {"smoothingRadius", Type::Int, SmoothingRadiusDefaultValue, Units::Count},
         {"smoothingIterations", Type::Int, SmoothingIterationsDefaultValue, Units::Count},
         {"amount", Type::Float, AmountDefaultValue, Units::Fraction},
         {"gridSize", Type::Float, GridSizeInvalidValue, Units::Distance},
         {"version", Type::Int, VersionDefaultValue},
         {"radius", Type::Float, RadiusDefaultValue},
         {"nearestCount", Type::Int, NearestCountDefaultValue}});
    return definition;
}

bool NormalizeStrands::Apply(IHair& hair, const IPolygonMeshSA* mesh, bool& hasParameterChanged) {
    QV_PROFILE_FUNCTION();
    // Only `ApplyV1` writes `hasParameterChanged`.
    return Get<int>(Version) == 0 ? ApplyV1(hair, mesh, hasParameterChanged) : ApplyV2(hair, mesh);
}

bool NormalizeStrands::ApplyV1(IHair& hair, const IPolygonMeshSA* mesh, bool& hasParameterChanged) {
    hasParameterChanged = false;
    float gridSize = Get<float>(GridSize);
    // Without a positive grid size, the largest extent of the hair serves: an extent of 50 at a
    // resolution of 10 gives cells of 5.
    if (gridSize <= 0) {
        const Vector3f size = GetSize(hair, mesh);
        gridSize = std::max({size.x(), size.y(), size.z()});
    }
    const float cellSize = gridSize / static_cast<float>(Get<int>(Resolution));
    // Catches an empty hair, whose extent is 0, and a resolution of 0. Both count as success and
    // leave hair and parameter untouched.
    if (!(cellSize > 0 && std::isfinite(cellSize))) return true;
    // Compared before the parameter is stored, as afterwards the two would be equal. True only
    // when the size was derived from the hair; once stored, later calls reuse it even if the
    // hair's extent changes.
    hasParameterChanged = gridSize != Get<float>(GridSize);
    SetParameterValue(GridSize, gridSize);

    hair.ValidateStrandToObjectTransforms(mesh, true);
    hair.SetCoordinateSpace(IHair::Object);
    const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
    const HairSelectionStatus status(hair, false, true, true);
    // Hidden and frozen strands neither feed the field nor get moved by it.
    const auto isFree = [&](int strand) { return !status.IsHidden(strand) && !status.IsFrozen(strand); };

    // In strand order and on one thread, so that the sums come out the same every time.
    DirectionField field(cellSize);
    const StrandLayout layout = hair.GetStrandLayout();
    for (int strand = 0; strand < layout.GetStrandCount(); ++strand)
        if (groups.IsOperatorApplicableToStrand(strand) && isFree(strand))
            field.AddStrand(layout.Slice(hair.ReadVertices(), strand));
    // Comes after the last `AddStrand` and before the first `Sample`.
    field.Finish(Get<int>(SmoothingRadius), Get<int>(SmoothingIterations));

    const StrandFactor factor(hair, mesh, amountMap, amountChannel);
    // Atomic, so that the totals hold when strands are edited on several threads.
    std::atomic<std::int64_t> segmentCount = 0, failedCount = 0;
    EditStrands(hair, groups, IHair::Object,
                [&, directions = std::vector<Vector3f>()](int strand, Span<Vector3f> points) mutable {
                    if (points.size() < 2 || !isFree(strand)) return;
                    directions.resize(points.size() - 1);
                    // One direction for each segment, taken at its start, so the tip is left out:
                    // 4 points give 3. Sampled before `LayAlong` overwrites the points.
                    field.Sample(points.first(points.size() - 1), directions);
                    LayAlong(points, directions,
                             [&](int point) { return Get<float>(Amount) * factor(strand, point, points.size()); });
                    segmentCount += std::ssize(directions);
                    // Segments counted here keep their own direction, as `TurnSegment` returns
                    // them unchanged.
                    if (const auto failed = std::ranges::count_if(directions, std::not_fn(HasDirection)))
                        failedCount += failed;
                });
    if (failedCount > 0)
        QV_LOG_WARNING("Can't find correct directions for {} from {} segments", failedCount.load(),
                       segmentCount.load());
    return true;
}

bool NormalizeStrands::ApplyV2(IHair& hair, const IPolygonMeshSA* mesh) const {
    // The radius parameter is a fraction of the bounding box's diagonal: 0.1 in a box of 3 by 4 by
    // 0 gives 0.5.
    const float radius = Get<float>(Radius) * GetSize(hair, mesh).length();
    const int nearestCount = std::clamp(Get<int>(NearestCount), 1, MaxNearestCount);
    const int strandCount = hair.GetStrandCount();
    // The count is at least 1 after the clamp, so an empty hair also stops here, before
    // `layout[0]` is used below.
    if (strandCount < nearestCount) {
        QV_LOG_ERROR("NormalizeStrands: Strand count is too low, need at least {} strands to proceed", nearestCount);
        return false;
    }
    const StrandLayout layout = hair.GetStrandLayout();
    // Segments are averaged with those at the same point index on other strands, so every strand
    // must have that index.
    if (!HasOnePointCount(layout)) {
        QV_LOG_ERROR("NormalizeStrands: Stands should have global strand point count");
        return false;
    }

    hair.SetCoordinateSpace(IHair::Object);
    const Span<Vector3f> vertices = hair.WriteVertices();
    // `starts` follows the unedited strands and `ends` the edited ones; both begin at the roots.
    std::vector<Vector3f> starts(strandCount), segments(strandCount);
    hair.GetRootPositionsInObjectSpace(0, strandCount, starts.data());
    std::vector<Vector3f> ends = starts;
    for (int point = 1; point < layout[0].vertexCount; ++point) {
        const auto vertex = [&](int strand) -> Vector3f& { return layout.Slice(vertices, strand)[point]; };
        // Reads the unedited vertex and keeps it as the next segment's start, so it must run
        // before `ends` is written back to the same vertex.
        ParallelForEach(0, strandCount, [&](int s) { segments[s] = vertex(s) - std::exchange(starts[s], vertex(s)); });
        AverageSegments(ends, segments, radius, nearestCount);
        ParallelForEach(0, strandCount, [&](int s) { vertex(s) = ends[s]; });
    }
    // The vertices were written directly through the span, so whatever was cached from the old
    // ones has to be dropped.
    hair.InvalidateGeometryCache();
    return true;
}

}  // namespace Quorvel::Plumara
