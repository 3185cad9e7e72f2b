#include "Plumara/Private/Operators/Clump/ClumpPositions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara::Clumping {
namespace {

using Finder = Geometry::NearestNeighbourFinderCommon<3>;

bool HoldsAPoint(const MeshSurfacePosition& position) {
    return position.faceIndex == ObjectSpaceFace || IsRootedOnStrand(position);
}

/// Calls `found(query, rank, index, squared distance)` for each query's nearest points; those as near as each other
/// by index.
template <class Visitor>
void Search(Span<const Vector3f> points, Span<const Vector3f> queries, int count, Visitor found) {
    const Finder finder(points.data(), points.size());
    ParallelFor(0, queries.size(), [&](int first, int last) {
        std::vector<size_t> indices(count);
        std::vector<float> distances(count);
        for (int query = first; query < last; ++query) {
            const int foundCount =
                finder.FindClosestSettlingTies(queries[query], count, indices.data(), distances.data());
            for (int rank = 0; rank < foundCount; ++rank)
                found(query, rank, static_cast<int>(indices[rank]), distances[rank]);
        }
    });
}

/// The squared distance from a point to a segment of the line through the frames' origins, and how far along it the
/// nearest point lies. Inlined: it is the whole of a search that runs for every point that Clump moves.
[[gnu::always_inline]] inline float MeasureSegment(Span<const Xform3f> frames, int segment, const Vector3f& point,
                                                   bool measuresFromStarts, float& t) {
    const Vector3f start = frames[segment].translation(), along = frames[segment + 1].translation() - start;
    const Vector3f offset = point - start;
    t = Saturate(Dot(offset, along) / along.lengthSquared());
    // Far from the origin, the nearest point placed on the segment rounds by a float step of its coordinates, and
    // the squared distance to it by that step times the distance. Just past a bend that the point lies outside,
    // the next segment's foot is nearer than the bend by only the square of its way along, so that rounding
    // would take the bend for nearest, a point up to the root of the distance times the step away. The offset
    // from the segment's start is exact there, and the distance measured from it rounds only by a share of itself.
    return measuresFromStarts ? DistanceSquared(offset, t * along) : DistanceSquared(point, start + t * along);
}

/// The way from a point to its nearest point on a segment, at `t` along it.
Vector3f GetWayToFoot(Span<const Xform3f> frames, int segment, const Vector3f& point, float t) {
    const Vector3f start = frames[segment].translation(), along = frames[segment + 1].translation() - start;
    return t * along - (point - start);
}

/// How much of the coordinates' share of a tie two places take by the angle between the ways to them from a point:
/// none up to a right angle, all of it from some half a degree past. Rounding turns the ways by a little, so that
/// between two arms at a right angle, as at a square bend, a sudden step would give the point to one arm or the
/// other by rounding alone, wherever it lies within the coordinates' share of their bisector.
float GetApartShare(const Vector3f& way, const Vector3f& otherWay) {
    constexpr float FullShareCosine = 1.0f / 128;
    const float cosine = Dot(way, otherWay) / (std::sqrt(way.lengthSquared()) * std::sqrt(otherWay.lengthSquared()));
    return cosine < 0 ? std::min(-cosine / FullShareCosine, 1.0f) : 0;
}

}  // namespace

std::uint32_t GetBaseStrandId(const MeshSurfacePosition& root) {
    constexpr std::uint32_t IdsPerSide = 1'000'000;
    if (!IsRootedOnStrand(root)) return NoBaseStrand;
    return static_cast<std::uint32_t>(TruncateOr(root.barycentricCoordinate.y(), 0)) * IdsPerSide + root.faceIndex;
}

std::uint32_t GetBaseStrandId(const IHair& hair, int strand) {
    const Span<const MeshSurfacePosition> roots = hair.ReadSurfaceDependencies();
    return roots.empty() ? NoBaseStrand : GetBaseStrandId(roots[strand]);
}

Vector3f GetRootPoint(const IHair& hair, int strand) {
    Vector3f root;
    hair.GetStrandPoints(strand, 0, 1, &root, IHair::Object);
    return root;
}

std::vector<Vector3f> GetRootPoints(const IHair& hair) {
    std::vector<Vector3f> roots(hair.GetStrandCount());
    hair.GetRootPositionsInObjectSpace(0, hair.GetStrandCount(), roots.data());
    return roots;
}

MeshSurfacePosition RecordRoot(const IHair& hair, int strand) {
    const Span<const MeshSurfacePosition> roots = hair.ReadSurfaceDependencies();
    if (!roots.empty() && !IsRootedOnStrand(roots[strand])) return roots[strand];
    return {ObjectSpaceFace, GetRootPoint(hair, strand)};
}

std::optional<std::vector<Vector3f>> MatchingSpace::Locate(Span<const MeshSurfacePosition> positions,
                                                           const IPolygonMeshSA* mesh) const {
    if (textureChannel && !mesh)
        QV_LOG_WARNING("Cannot get texture coordinates because there is no distribution mesh available");
    if (textureChannel && !(mesh && *textureChannel >= 0 && mesh->HasTextureChannel(*textureChannel)))
        return std::nullopt;
    if (!mesh && !std::ranges::all_of(positions, HoldsAPoint)) return std::nullopt;

    const int triangleCount = mesh ? mesh->GetTriangleCount() : 0;
    std::vector<Vector3f> points(positions.size());
    ParallelForEach(0, positions.size(), [&](int i) {
        const MeshSurfacePosition& position = positions[i];
        if (HoldsAPoint(position)) {
            if (!textureChannel) points[i] = position.barycentricCoordinate;
        } else if (IsRootedOnMesh(position, triangleCount)) {
            const auto corners = textureChannel
                                     ? mesh->GetTriangleTextureCoordinates(*textureChannel, position.faceIndex)
                                     : mesh->GetTriangleVertices(position.faceIndex);
            points[i] = position.Interpolate(corners.data());
        }
    });
    return points;
}

std::optional<std::vector<Vector3f>> MatchingSpace::LocateRoots(const IHair& hair, const IPolygonMeshSA* mesh) const {
    std::vector<MeshSurfacePosition> roots(hair.GetStrandCount());
    ParallelForEach(0, hair.GetStrandCount(), [&](int strand) { roots[strand] = RecordRoot(hair, strand); });
    return Locate(roots, mesh);
}

std::optional<std::vector<Vector3f>> MatchingSpace::Locate(const IHair& hair) const {
    if (!textureChannel) return GetRootPoints(hair);
    std::vector<Vector3f> coordinates(hair.GetStrandCount());
    if (!hair.GetTextureCoordinates(*textureChannel, 0, hair.GetStrandCount(), coordinates.data(), IHair::PerStrand))
        return std::nullopt;
    return coordinates;
}

NearestPoints::NearestPoints(Span<const Vector3f> points, Span<const Vector3f> queries, int count)
    : count_(std::max(std::min(count, points.size()), 1)), indices_(static_cast<size_t>(queries.size()) * count_, -1) {
    // For a few queries among very many points, building the tree is all the cost, and only one thread can build it:
    // the points are then searched in blocks, one tree each, of at least this many points and this many a result.
    constexpr size_t SmallestBlock = 1 << 15;
    constexpr size_t BlockPointsPerResult = 16;
    const size_t blockSize = std::max<size_t>(SmallestBlock, BlockPointsPerResult * indices_.size());
    if (static_cast<size_t>(points.size()) > 2 * blockSize) {
        SearchBlocks(points, queries, static_cast<int>(blockSize));
    } else {
        Search(points, queries, count_, [&](int query, int rank, int index, float) {
            indices_[static_cast<size_t>(query) * count_ + rank] = index;
        });
    }
}

void NearestPoints::SearchBlocks(Span<const Vector3f> points, Span<const Vector3f> queries, int blockSize) {
    const int perQuery = GetBlockCount(0, points.size(), blockSize) * count_;
    std::vector<std::pair<float, int>> found(static_cast<size_t>(queries.size()) * perQuery, {INFINITY, -1});
    ParallelForBlocks(0, points.size(), blockSize, [&](int block, int first, int last) {
        Search(points.subspan(first, last - first), queries, count_,
               [&](int query, int rank, int index, float distance) {
                   found[query * perQuery + block * count_ + rank] = {distance, first + index};
               });
    });
    // Each block's points tie much as the whole tree's do: those of all blocks are sorted and their ties settled alike.
    // A chain of near-ties that spans two blocks may yet be cut otherwise than one tree would cut it.
    ParallelFor(0, queries.size(), [&](int firstQuery, int lastQuery) {
        std::vector<size_t> indices(perQuery);
        std::vector<float> distances(perQuery);
        for (int query = firstQuery; query < lastQuery; ++query) {
            const auto candidates = found.begin() + query * perQuery;
            // What a block did not find comes last.
            std::sort(candidates, candidates + perQuery, [](const std::pair<float, int>& a, const auto& b) {
                return (a.second < 0) != (b.second < 0) ? b.second < 0 : a < b;
            });
            const int foundCount = static_cast<int>(
                std::find_if(candidates, candidates + perQuery, [](const auto& entry) { return entry.second < 0; }) -
                candidates);
            for (int rank = 0; rank < foundCount; ++rank)
                std::tie(distances[rank], indices[rank]) = std::pair(candidates[rank].first, candidates[rank].second);
            Finder::SettleTies(queries[query], count_, foundCount, indices.data(), distances.data());
            for (int rank = 0; rank < std::min(count_, foundCount); ++rank)
                indices_[query * count_ + rank] = static_cast<int>(indices[rank]);
        }
    });
}

int FindNearestSettlingTies(Span<const Vector3f> points, const Vector3f& point) {
    float nearest = INFINITY;
    for (const Vector3f& candidate : points) nearest = std::min(nearest, DistanceSquared(candidate, point));
    if (!(nearest < INFINITY)) return -1;
    const float bound = Finder::GetTieBound(point, nearest);
    for (int i = 0; i < points.size(); ++i)
        if (DistanceSquared(points[i], point) <= bound) return i;
    return -1;
}

float GetClumpBlendStrength(float distance, float nearest, const Vector3f& root) {
    // Rounding of a root's place on a thin part far from the origin moves its distances by some 1e-6 of its
    // coordinates; across a band of 3e-3 of them that moves a blend's weight by a few ten-thousandths, and a Curl after
    // Clump, which turns the strand's frames with it, makes little more of it than of the rounding of an unblended one.
    constexpr float DistanceShare = 1e-2f, CoordinateShare = 3e-3f;
    const float magnitude = std::max({std::abs(root.x()), std::abs(root.y()), std::abs(root.z())});
    const float band = DistanceShare * nearest + CoordinateShare * magnitude;
    if (!(band > 0)) return distance <= nearest ? 1.0f : 0.0f;
    return Saturate(1 - (distance - nearest) / band);
}

int FindStrandNearestTo(const IHair& hair, Span<const int> strands, const Vector3f& point) {
    std::vector<Vector3f> roots;
    roots.reserve(strands.size());
    for (const int strand : strands) roots.push_back(GetRootPoint(hair, strand));
    return strands[std::max(FindNearestSettlingTies(roots, point), 0)];
}

Vector3f GetAverageRoot(const IHair& hair, Span<const int> strands) {
    Geometry::Vector3d sum;
    for (const int strand : strands) sum += Geometry::Vector3d(GetRootPoint(hair, strand));
    return Vector3f(sum / std::max(strands.size(), 1));
}

std::vector<int> GetStrandIndicesSet(const IHair& hair, const std::vector<int>* strands) {
    if (!strands) return GetInverseIndices(hair, {});
    std::vector<int> existing = *strands;
    std::erase_if(existing, [count = hair.GetStrandCount()](int strand) { return strand < 0 || strand >= count; });
    return existing;
}

std::vector<int> GetInverseIndices(const IHair& hair, Span<const int> strands) {
    std::vector<bool> isListed(hair.GetStrandCount());
    for (const int strand : strands)
        if (strand >= 0 && strand < std::ssize(isListed)) isListed[strand] = true;
    std::vector<int> others;
    for (int strand = 0; strand < std::ssize(isListed); ++strand)
        if (!isListed[strand]) others.push_back(strand);
    return others;
}

std::vector<Xform3f> GetObjectFrames(const IHair& hair, int strand, const IPolygonMeshSA* mesh) {
    const std::vector<Vector3f> points = hair.GetStrandPoints(strand, IHair::Strand);
    std::vector<Xform3f> frames(points.size());
    dynamic_cast<const HairBaseSA&>(hair).ComputeVertexFrames(strand, points, frames, mesh);
    if (const Span<const Xform3f> strandToObject = hair.ReadStrandToObjectTransforms(); !strandToObject.empty())
        for (Xform3f& frame : frames) frame = strandToObject[strand] * frame;
    return frames;
}

int FindClosestSegmentIndex(Span<const Xform3f> frames, const Vector3f& point, float* parameter,
                            bool measuresFromStarts) {
    // Stems of the usual sizes keep each segment's measure for the look back below, which then only compares; a
    // longer stem measures again, to the same values.
    constexpr int MostKeptSegments = 64;
    float keptDistances[MostKeptSegments], keptParameters[MostKeptSegments];
    const bool keeps = frames.size() - 1 <= MostKeptSegments;
    int closest = -1;
    float closestDistance = FLT_MAX, closestParameter = 0;
    // However small the stem, no distance but none at all is near enough to end the search: a later segment could
    // be nearer still, and none is nearer than one that the point lies on.
    for (int segment = 0; segment + 1 < frames.size() && closestDistance > 0; ++segment) {
        float t = 0;
        const float distance = MeasureSegment(frames, segment, point, measuresFromStarts, t);
        if (keeps) std::tie(keptDistances[segment], keptParameters[segment]) = std::pair(distance, t);
        if (!(distance < closestDistance)) continue;
        std::tie(closest, closestDistance, closestParameter) = std::tuple(segment, distance, t);
    }
    if (closest < 0) return 0;
    // Of segments that only rounding tells apart, as the two arms of a stem that turns back are from a point midway,
    // the first, so that the point goes to the same place on the stem at any size. A segment nearest at its end, or
    // of no length, hands the point on to the next, which is at least as near from that end on: it is no place of its
    // own, and taking it would pull the point back along a straight stretch or over a repeated point to a bend.
    // Far from the origin the stem and the point come rounded by a float step of their coordinates, which moves the
    // distances of two places apart by as much however they are then measured: places on two sides of the point, more
    // than a right angle apart as seen from it, tie within the coordinates' share as well, as the nearest-neighbour
    // finder's points do, that share fading in past the right angle. Nearer to each other, as the feet on two
    // segments inside a gentle bend, they keep to the distance's own share: rounding moves the foot between them only
    // a little way, while the wider tie would pull it back along the bend, and it would join the arms of a small curl
    // where the point lies on one of them.
    const float reach = std::sqrt(closestDistance) * (1 + Finder::TieShare), nearBound = reach * reach;
    const float slack = Finder::GetTieSlack(point), farBound = Finder::GetTieBound(closestDistance, slack);
    const Vector3f wayToClosest = GetWayToFoot(frames, closest, point, closestParameter);
    const auto handsOn = [&](int segment, float t) {
        return t == 1 || frames[segment].translation() == frames[segment + 1].translation();
    };
    for (int segment = 0; segment < closest; ++segment) {
        float t = 0, distance = 0;
        if (keeps)
            std::tie(distance, t) = std::pair(keptDistances[segment], keptParameters[segment]);
        else
            distance = MeasureSegment(frames, segment, point, measuresFromStarts, t);
        if (!(distance <= farBound) || handsOn(segment, t)) continue;
        if (distance > nearBound) {
            const float share = GetApartShare(GetWayToFoot(frames, segment, point, t), wayToClosest);
            if (!(distance <= Finder::GetTieBound(closestDistance, share * slack))) continue;
        }
        std::tie(closest, closestParameter) = std::pair(segment, t);
        break;
    }
    if (parameter) *parameter = closestParameter;
    return closest;
}

}  // namespace Quorvel::Plumara::Clumping
