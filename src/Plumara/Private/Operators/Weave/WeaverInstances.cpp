// The cells of the reference quads, how many lie along each edge, and how they are linked.

#include <climits>
#include <cmath>
#include <optional>

#include "NativeTools/Log.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Weave/WeaverTypes.h"

namespace Quorvel::Plumara {
namespace {

using InstanceList = std::vector<Weaver::PatternInstanceAndBoundaryIndex>;

/// The sides of a cell.
constexpr int CellSides = 4;
/// Range ends this near an end of the edge that they lie along are taken to be at it.
constexpr float EdgeEndTolerance = 0.001f;

int RoundToInt(float value) {
    return static_cast<int>(std::lround(value));
}

/// A count of instances along an edge, kept within what can be built.
int ClampCount(double count) {
    // Written as a negated comparison so that NaN gives 0 as well as negative counts. The upper
    // limit is applied while the value is still a double, because converting one too large for an
    // int is undefined.
    if (!(count >= 0)) return 0;
    return static_cast<int>(std::min(count, double(Weaver::MaximumDivisionCount)));
}

/// Where two segments cross, as a parameter along each; false when they are parallel or cross outside both.
bool GetSegmentsIntersection(const Vector2f& a0, const Vector2f& a1, const Vector2f& b0, const Vector2f& b1,
                             Vector2f* out, float tolerance) {
    const Vector2f da = a1 - a0, db = b1 - b0, offset = b0 - a0;
    const float denominator = da.x() * db.y() - da.y() * db.x();
    if (denominator == 0) return false;
    // Solves a0 + s da = b0 + t db with cross products. For a from (0, 0) to (2, 0) and b from (1,
    // -1) to (1, 1), the denominator is 4, s is 2 / 4 and t is 2 / 4, so they cross at (1, 0).
    const float s = (offset.x() * db.y() - offset.y() * db.x()) / denominator;
    const float t = (offset.x() * da.y() - offset.y() * da.x()) / denominator;
    // The tolerance lets segments count as crossing when rounding puts the crossing just beyond an
    // end.
    if (s < -tolerance || s > 1 + tolerance || t < -tolerance || t > 1 + tolerance) return false;
    if (out) *out = a0 + da * s;
    return true;
}

/// The parameter, from 0 to 1 over the whole polyline, of the point nearest to `point`, and its squared distance.
/// Segments are tried from the first or from the last; only a strictly nearer one replaces the best so far.
std::pair<float, float> FindNearestOnPolyline(const std::vector<Vector3f>& polyline, const Vector3f& point,
                                              bool fromLast) {
    // With fewer than two points the loop does not run, and the largest float comes back as the
    // distance, which no ordinary threshold accepts.
    const int segmentCount = static_cast<int>(polyline.size()) - 1;
    float best = std::numeric_limits<float>::max(), position = 0;
    for (int i = 0; i < segmentCount; ++i) {
        // The direction settles ties. On a line that closes on itself, the joint is both 0 and 1:
        // searching from the first segment gives 0, from the last gives 1, so callers can find a
        // start and an end there.
        const int segment = fromLast ? segmentCount - 1 - i : i;
        const Vector3f& a = polyline[segment];
        const Vector3f d = polyline[segment + 1] - a;
        const float lengthSquared = Dot(d, d);
        // A segment of no length would divide by zero; its first point stands for it.
        const float t = lengthSquared > 0 ? std::clamp(Dot(point - a, d) / lengthSquared, 0.0f, 1.0f) : 0.0f;
        if (const float distance = (a + d * t - point).lengthSquared(); distance < best) {
            best = distance;
            // Every segment takes an equal share of the range whatever its length: halfway along
            // segment 2 of 4 is (2 + 0.5) / 4 = 0.625.
            position = (static_cast<float>(segment) + t) / static_cast<float>(segmentCount);
        }
    }
    return {position, best};
}

/// The corners of the cells of a quad with corners `v` and `c` instances along its edges, row by row from `v[0]`.
/// The lines across meet the side with fewer divisions at its own divisions, and the other side evenly.
std::optional<std::vector<Vector2f>> GetQuadGridPoints(const Vector2f (&v)[4], const int (&c)[4]) {
    const int rows = std::max(c[1], c[3]), columns = std::max(c[0], c[2]);
    // Moves a share to the nearest division of the coarser side. `count` must be positive, which
    // GenerateQuadPatternInstances ensures by leaving quads with an empty side before it gets
    // here.
    const auto snapped = [](float share, int count) { return static_cast<float>(RoundToInt(share * count)) / count; };
    std::vector<Vector2f> left(rows + 1), right(rows + 1), bottom(columns + 1), top(columns + 1);
    for (int r = 0; r <= rows; ++r) {
        const float s = static_cast<float>(r) / rows, t = snapped(s, std::min(c[1], c[3]));
        // With 4 divisions on the right and 2 on the left, the rows stay at 0, 0.25, 0.5, 0.75, 1
        // on the right, while the left gets 0, 0.5, 0.5, 1, 1. Two of the four cells there have a
        // left side of no length, so just two remain to be linked across that edge.
        left[r] = v[0] + (v[3] - v[0]) * (c[3] < c[1] ? t : s);
        right[r] = v[1] + (v[2] - v[1]) * (c[3] < c[1] ? s : t);
    }
    for (int k = 0; k <= columns; ++k) {
        const float q = static_cast<float>(k) / columns, t = snapped(q, std::min(c[0], c[2]));
        bottom[k] = v[0] + (v[1] - v[0]) * (c[2] < c[0] ? q : t);
        top[k] = v[3] + (v[2] - v[3]) * (c[2] < c[0] ? t : q);
    }
    std::vector<Vector2f> grid((rows + 1) * (columns + 1));
    for (int r = 0; r <= rows; ++r)
        for (int k = 0; k <= columns; ++k) {
            Vector2f& point = grid[r * (columns + 1) + k];
            // Points on the outline are copied rather than intersected, so that cells on an edge
            // end exactly on it and the quad's corners are kept.
            if (r == 0) {
                point = bottom[k];
            } else if (r == rows) {
                point = top[k];
            } else if (k == 0) {
                point = left[r];
            } else if (k == columns) {
                point = right[r];
            } else if (!QV_VERIFY_AS(GetSegmentsIntersection(bottom[k], top[k], left[r], right[r], &point, 0.001f),
                                     "GetSegmentsIntersection( positionOnBottomEdge, positionOnTopEdge, "
                                     "positionOnLeftEdge, positionOnRightEdge, &positionInsideFace )")) {
                return std::nullopt;
            }
        }
    return grid;
}

float SnapToEdgeEnds(float position) {
    // For example, 0.0004 becomes 0 and 0.9996 becomes 1, while 0.5 is left alone.
    return position <= EdgeEndTolerance ? 0.0f : position > 1 - EdgeEndTolerance ? 1.0f : position;
}

}  // namespace

float Weaver::GetReferenceScale() const {
    const float scale = Get<float>(UvSpaceScale);
    // Only a mesh taken as it is can be laid out larger than texture space; one made from texture
    // coordinates is already in it and needs no division.
    return useReferenceMeshAsIs_ && scale != 1 ? scale : 1.0f;
}

Vector3f Weaver::GetReferencePoint(int vertex) const {
    return referenceMesh_.GetVertex(vertex) / GetReferenceScale();
}

Vector2f Weaver::GetReferencePosition(int vertex) const {
    const Vector3f point = GetReferencePoint(vertex);
    return {point.x(), point.y()};
}

Vector3f Weaver::GetTargetPointOfFlat(const Vector3f& point, const Vector3f& fallback) const {
    int triangle = -1;
    Vector3f barycentric, normal;
    // The lookup needs the flat mesh, so callers run GetFlatmesh first.
    if (!GetWorldSpacePoint(Vector2f(point.x(), point.y()), triangle, barycentric)) return fallback;
    const Vector3f onSurface = GetPointOnTargetMesh(triangle, barycentric, normal, false);
    return onSurface + normal * point.z();
}

std::vector<Vector3f> Weaver::SampleEdgeOnTarget(int edge, int sampleCount) const {
    const auto [a, b] = referenceAdjacency_.GetEdgeVertices(edge);
    const Vector3f from = GetReferencePoint(a), to = GetReferencePoint(b);
    std::vector<Vector3f> samples;
    Vector3f previous;
    for (int i = 0; i < sampleCount; ++i) {
        // `sampleCount` must be at least 2, or this divides by zero; the callers raise the
        // parameter to 2 or pass a fixed count.
        const float t = static_cast<float>(i) / static_cast<float>(sampleCount - 1);
        // A point that lies on no triangle repeats the sample before it, so it adds nothing to a
        // measured length.
        previous = GetTargetPointOfFlat(from + (to - from) * t, previous);
        samples.push_back(previous);
    }
    return samples;
}

int Weaver::GetDivisionCount(int edge, const PerEdgeData& data) {
    switch (data.divisionMethod) {
        // A marker, not a count: ValidatePerEdgePatternCounts fills these edges in from their
        // neighbours afterwards.
        case FromOppositeEdge: return -1;
        // May be 0, which leaves the quads on this edge without cells.
        case Count: return ClampCount(data.divisionCount);
        case Length: {
            // Five samples make four chords, which follow a curved target more closely than the
            // straight distance between the ends.
            const std::vector<Vector3f> samples = SampleEdgeOnTarget(edge, 5);
            double length = 0;
            for (size_t i = 1; i < samples.size(); ++i) length += (samples[i] - samples[i - 1]).length();
            // A length of 0 would divide the edge without end: it takes the most instances.
            const double count =
                data.divisionLength > 0 ? std::floor(length / data.divisionLength) : double(MaximumDivisionCount);
            // An edge shorter than one division still gets one instance. A length of 3.7 with a
            // division length of 1 gives 3, and one of 0.4 gives 1.
            return std::max(ClampCount(count), 1);
        }
        // Default ends up here too, so the caller has to replace it with real data first.
        default: return -2;
    }
}

void Weaver::ValidatePerEdgePatternCounts() {
    // An empty list is the sign that the counts have to be worked out.
    if (!perEdgePatternCounts_.empty()) return;
    const int edgeCount = referenceAdjacency_.GetEdgeCount();
    QV_LOG_VERBOSE("Generating per-edge pattern counts. Edge count: {}", edgeCount);
    // The flat mesh comes first, because sampling edges on the target looks points up on it, both
    // for the connected edges and for counts by length.
    GetFlatmesh();
    ValidateConnectedBoundaryEdges();
    std::vector<int>& counts = perEdgePatternCounts_;
    counts.assign(edgeCount, -1);

    for (int edge = 0; edge < edgeCount; ++edge) {
        const auto [a, b] = referenceAdjacency_.GetEdgeVertices(edge);
        const PerEdgeData* own = GetPerEdgeData({a, b});
        // The data may have been stored with the edge's vertices in either order.
        if (!own) own = GetPerEdgeData({b, a});
        const PerEdgeData& data = own && own->divisionMethod != Default ? *own : defaultPerEdgeData_;
        // The default data naming itself counts as a plain count.
        const PerEdgeData effective =
            data.divisionMethod == Default ? PerEdgeData{Count, data.divisionLength, data.divisionCount} : data;
        const int count = GetDivisionCount(edge, effective);
        if (count == -2) {
            QV_VERIFY_AS(false, "");
            // The edges after it get no instances rather than counts that were never worked out.
            std::replace(counts.begin(), counts.end(), -1, 0);
            return;
        }
        counts[edge] = count;
    }

    // An edge that follows its quad's opposite edge takes that one's count, through chains of quads.
    for (bool changed = true; changed;) {
        changed = false;
        for (int edge = 0; edge < edgeCount; ++edge) {
            if (counts[edge] != -1) continue;
            const auto [first, second] = referenceAdjacency_.GetEdgeFaces(edge);
            for (const int face : {first, second}) {
                if (face < 0) continue;
                const int opposite = referenceAdjacency_.GetOppositeQuadEdge(edge, face);
                if (opposite >= 0 && counts[opposite] >= 0) {
                    // The first of the edge's faces with a counted opposite edge decides, and a
                    // count once set is not replaced here.
                    counts[edge] = counts[opposite];
                    changed = true;
                    break;
                }
            }
        }
    }
    // Edges that no counted edge leads to, such as a closed chain in which all follow their
    // opposites, get one instance.
    std::replace(counts.begin(), counts.end(), -1, 1);

    // Runs last and overrides the count that an occupying edge had, so that cells match across the
    // gap. An edge along 0.25 to 0.75 of one with 8 instances gets 4. Its quad may then have
    // unequal opposite sides, which GetQuadGridPoints allows for.
    if (Get<bool>(ConnectNearbyBoundaryEdges))
        for (const auto& [edge, occupations] : connectedBoundaryEdges_)
            for (const EdgeOccupation& occupation : occupations.second)
                counts[occupation.edgeIndex] =
                    std::max(RoundToInt(std::abs(occupation.end - occupation.start) * counts[edge]), 1);
}

void Weaver::ValidateConnectedBoundaryEdges() {
    if (!connectedBoundaryEdges_.empty() || !Get<bool>(ConnectNearbyBoundaryEdges)) return;
    std::vector<int> boundaryEdges;
    for (int edge = 0; edge < referenceAdjacency_.GetEdgeCount(); ++edge)
        if (referenceAdjacency_.IsBoundaryEdge(edge)) boundaryEdges.push_back(edge);

    // Each edge is sampled on the target once, however many others it is held against.
    const int sampleCount = std::max(Get<int>(BoundaryEdgesSampleCount), 2);
    // Kept in step with `boundaryEdges`: entry t holds the samples of edge t in that list.
    std::vector<std::vector<Vector3f>> samples;
    for (const int edge : boundaryEdges) samples.push_back(SampleEdgeOnTarget(edge, sampleCount));

    const float threshold = Get<float>(BoundaryEdgesDistanceThreshold);
    const float thresholdSquared = threshold * threshold;
    for (size_t t = 0; t < boundaryEdges.size(); ++t)
        for (size_t u = 0; u < boundaryEdges.size(); ++u) {
            // Edges that share a vertex are not paired, however closely they lie.
            if (t == u || referenceAdjacency_.AreEdgesSharingVertex(boundaryEdges[t], boundaryEdges[u])) continue;
            // Both ends of edge u must be near edge t, but not the reverse. A short edge can
            // therefore be listed along a long one while the long one is not listed along the
            // short one, and several short edges can share one long edge.
            const auto [start, startDistance] = FindNearestOnPolyline(samples[t], samples[u].front(), false);
            const auto [end, endDistance] = FindNearestOnPolyline(samples[t], samples[u].back(), true);
            if (!(startDistance <= thresholdSquared && endDistance <= thresholdSquared)) continue;
            const float range[2] = {SnapToEdgeEnds(start), SnapToEdgeEnds(end)};
            // Both ends nearest to the same place means that the edge only meets this one at a
            // point and covers no stretch of it.
            if (std::abs(range[0] - range[1]) <= EdgeEndTolerance) continue;
            auto [entry, isNew] = connectedBoundaryEdges_.try_emplace(boundaryEdges[t]);
            if (isNew) entry->second.first = {boundaryEdges[t], 0, 1};
            // The range keeps the direction of edge u: start above end means that it runs against
            // edge t, which ConnectBoundaryEdges uses to link in reverse.
            entry->second.second.push_back({boundaryEdges[u], range[0], range[1]});
        }

    // Of two edges that each run along the other, the one with the longer list keeps the pair.
    std::vector<int> removed;
    for (const auto& [edgeOfA, entryA] : connectedBoundaryEdges_) {
        const int edgeA = edgeOfA;  // A lambda below needs it, and not every compiler captures a bound name.
        if (std::ranges::find(removed, edgeA) != removed.end()) continue;
        for (const auto& [edgeB, entryB] : connectedBoundaryEdges_) {
            if (edgeA == edgeB || std::ranges::find(removed, edgeB) != removed.end()) continue;
            const bool namesA =
                std::ranges::any_of(entryB.second, [&](const EdgeOccupation& o) { return o.edgeIndex == edgeA; });
            // On equal lists the lower edge number stays, since the map visits it first: if 3 and
            // 8 list just each other, 8 is removed.
            if (namesA && entryB.second.size() <= entryA.second.size()) removed.push_back(edgeB);
        }
    }
    // Erased after the loops, as erasing inside them could invalidate the iterators they run on.
    for (const int edge : removed) connectedBoundaryEdges_.erase(edge);
    // Sorts by whichever end lies nearer the start of the edge, so edges running backwards take
    // their proper place along it.
    for (auto& [edge, entry] : connectedBoundaryEdges_)
        std::ranges::stable_sort(entry.second, {}, [](const EdgeOccupation& o) { return std::min(o.start, o.end); });
}

bool Weaver::AreReferenceEdgesOnSameLine(int edgeA, int edgeB, float range[2]) {
    GetFlatmesh();
    const int sampleCount = std::max(Get<int>(BoundaryEdgesSampleCount), 2);
    // Only the ends of the second edge are compared, so two samples are enough for it.
    const std::vector<Vector3f> line = SampleEdgeOnTarget(edgeA, sampleCount), other = SampleEdgeOnTarget(edgeB, 2);
    const float threshold = Get<float>(BoundaryEdgesDistanceThreshold);
    const auto [start, startDistance] = FindNearestOnPolyline(line, other.front(), false);
    const auto [end, endDistance] = FindNearestOnPolyline(line, other.back(), true);
    // The range is written even when the result is false. Unlike ValidateConnectedBoundaryEdges,
    // this does not reject a stretch of no length or edges that share a vertex.
    range[0] = SnapToEdgeEnds(start);
    range[1] = SnapToEdgeEnds(end);
    return startDistance <= threshold * threshold && endDistance <= threshold * threshold;
}

void Weaver::ValidatePatternInstances() {
    if (patternInstances_.empty()) GeneratePatternInstances();
}

void Weaver::GeneratePatternInstances() {
    const int faceCount = referenceAdjacency_.GetPolygonCount();
    if (faceCount == 0) return;
    QV_LOG_VERBOSE("Generating pattern instances. faceCount: {}", faceCount);
    ValidatePerEdgePatternCounts();

    const std::vector<int>& counts = perEdgePatternCounts_;
    facePatternInstanceOffsets_.clear();
    std::int64_t total = 0;
    for (int face = 0; face < faceCount; ++face) {
        // Every face gets an offset, even one without cells, so a face's cells run from its own
        // offset to the next face's. The limit keeps the conversion in range until the total is
        // checked below.
        facePatternInstanceOffsets_.push_back(static_cast<int>(std::min<std::int64_t>(total, INT_MAX)));
        const std::vector<int>& edges = referenceAdjacency_.GetFaceClockwiseEdges(face);
        // Only quads whose four edges are all known can be cut into a grid.
        if (edges.size() != 4 || std::ranges::find(edges, -1) != edges.end()) continue;
        const int c0 = counts[edges[0]], c1 = counts[edges[1]], c2 = counts[edges[2]], c3 = counts[edges[3]];
        // A quad with no instances along some side has no cells at all.
        if (std::min(c0, c2) <= 0 || std::min(c1, c3) <= 0) continue;
        // The finer of two opposite sides sets the grid: counts 3, 2, 5, 2 give 5 columns and 2
        // rows, so 10 cells. The sum is 64-bit because the product of large counts over many faces
        // exceeds an int.
        total += std::int64_t{std::max(c0, c2)} * std::max(c1, c3);
    }
    // Every face may have a thousand by a thousand cells, more than can be numbered over a large mesh.
    if (total > INT_MAX) {
        QV_LOG_ERROR("Cannot lay out {} weave pattern instances: too many", total);
        // Equal offsets mean no cells for any face, which agrees with the instance list still
        // being empty.
        facePatternInstanceOffsets_.assign(faceCount, 0);
        return;
    }
    // Sized once, before any link is made: neighbours are stored as pointers to its elements, and
    // growing it later would leave them dangling.
    patternInstances_.assign(total, {});
    // Without patterns the cells exist in number only, with no corners and no links.
    if (sourcePatterns_.empty()) return;

    std::vector<int> regions(faceCount, -1);
    faceOrientations_.assign(faceCount, 0);
    std::map<int, bool> boundaryEdges;
    // Each face not yet reached starts a region of its own, so a region's number is the index of
    // its starting face.
    for (int face = 0; face < faceCount; ++face)
        if (regions[face] < 0) FloodFillFaces(face, regions, boundaryEdges);
    // Waits until all regions are filled, because it needs the cell lists of both edges and the
    // orientations of whole regions.
    ConnectBoundaryEdges(boundaryEdges, regions);
    // Has to come last: linking two cells writes a fresh link whose direction flag is false.
    SetLinkDirections();
}

void Weaver::FloodFillFaces(int startFace, std::vector<int>& regions, std::map<int, bool>& boundaryEdges) {
    struct Step {
        int face, startEdgeOffset, rotation;
    };
    std::vector<Step> stack{{startFace, 0, 0}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        // A face can be put on the stack by several neighbours before it is taken off; the first
        // time decides its region and orientation.
        if (regions[step.face] >= 0) continue;
        regions[step.face] = startFace;
        faceOrientations_[step.face] = step.rotation;
        const std::vector<int>& edges = referenceAdjacency_.GetFaceClockwiseEdges(step.face);
        // The fill does not pass through faces that are not quads; quads beyond one are reached
        // another way or start their own region.
        if (edges.size() != 4) continue;

        const int first = facePatternInstanceOffsets_[step.face];
        const int end = step.face + 1 < std::ssize(facePatternInstanceOffsets_)
                            ? facePatternInstanceOffsets_[step.face + 1]
                            : static_cast<int>(patternInstances_.size());
        if (first < end) {
            // Makes the face's cells and its per-edge lists, which the linking below looks up.
            GenerateQuadPatternInstances(step.face, first);
            AssignPatterns(step.face, first, end, startFace);
        }

        const int edgeCount = static_cast<int>(edges.size());
        for (int k = 0; k < edgeCount; ++k) {
            // Walks backwards from the side before the one entered by, which comes last: entering
            // by side 1 gives 0, 3, 2, 1. The second remainder is needed because % keeps the sign
            // of a negative number.
            const int index = ((step.startEdgeOffset - 1 - k) % edgeCount + edgeCount) % edgeCount;
            const int edge = edges[index];
            if (edge < 0) continue;
            if (referenceAdjacency_.IsBoundaryEdge(edge)) {
                // Only noted here; ConnectBoundaryEdges links these once every region is known.
                if (connectedBoundaryEdges_.contains(edge)) boundaryEdges.emplace(edge, false);
                continue;
            }
            const int otherFace = referenceAdjacency_.GetOtherEdgeFace(edge, step.face);
            const std::vector<int>& otherEdges = referenceAdjacency_.GetFaceClockwiseEdges(otherFace);
            const int otherFaceEdgeIndex = static_cast<int>(std::ranges::find(otherEdges, edge) - otherEdges.begin());
            if (!QV_VERIFY(otherFaceEdgeIndex < int(otherEdges.size()))) continue;
            // On the first visit the other face has no list yet and the call does nothing; when
            // the fill reaches that face, both lists exist and the link is made.
            AssociateEdgePatternInstances(edge, step.face, edge, otherFace, 0, -1, 0, -1, false);
            // The neighbour turns its pattern so that the side across this edge is the one opposite this side.
            const int rotation = step.rotation + index + edgeCount / 2 - otherFaceEdgeIndex;
            // Leaving by side 1 into the neighbour's side 3 with no turn so far gives 0 + 1 + 2 -
            // 3 = 0, so the pattern is not turned. Into its side 0 the result is 3.
            if (regions[otherFace] < 0)
                stack.push_back({otherFace, otherFaceEdgeIndex, (rotation % edgeCount + edgeCount) % edgeCount});
        }
    }
}

void Weaver::AssignPatterns(int face, int firstInstance, int endInstance, int floodStartFace) {
    static UniformRandomGenerator random(MakeRandomContext(OperatorType::Weaver, 0, 1));
    const PerFaceData* own = std::as_const(*this).GetPerFaceData(face);
    // A face's own data replaces the default entirely: an empty list there means all source
    // patterns, not the default's list.
    const PerFaceData& data = own ? *own : defaultPerFaceData_;
    const int choiceCount =
        static_cast<int>(data.patternIndices.empty() ? sourcePatterns_.size() : data.patternIndices.size());
    if (choiceCount == 0) return;
    // Works on a copy restarted from the region's number, so the shared generator does not advance
    // and the choice does not depend on what was drawn for other regions.
    UniformRandomGenerator generator = random;
    generator.RestartWithIndex(static_cast<std::uint32_t>(floodStartFace));
    const UniformIntDistribution choice(generator, choiceCount);
    for (int instance = firstInstance; instance < endInstance; ++instance) {
        const int value = choice.GetNextValue();
        // The draw picks a place in the list, not a pattern: with indices {4, 7}, a draw of 1
        // means source pattern 7.
        const int index = data.patternIndices.empty() ? value : data.patternIndices[value];
        patternInstances_[instance].faceIndex = face;
        // Pattern indices can come from a stored file.
        if (!QV_VERIFY(index >= 0 && index < std::ssize(sourcePatterns_))) continue;
        patternInstances_[instance].pattern = sourcePatterns_[index];
    }
}

void Weaver::GenerateQuadPatternInstances(int face, int firstInstance) {
    const std::vector<int>& edges = referenceAdjacency_.GetFaceClockwiseEdges(face);
    int c[4];
    // Edge k is taken to join corners k and k + 1, so counts 0 and 2 divide the columns and 1 and
    // 3 the rows.
    for (int k = 0; k < 4; ++k) c[k] = perEdgePatternCounts_[edges[k]];
    if (std::min(c[0], c[2]) <= 0 || std::min(c[1], c[3]) <= 0) return;
    const Span<const int> corners = referenceMesh_.GetFaceVertexIndices(face);
    Vector2f v[4];
    for (int k = 0; k < 4; ++k) v[k] = GetReferencePosition(corners[k]);
    const int rows = std::max(c[1], c[3]), columns = std::max(c[0], c[2]);

    const std::optional<std::vector<Vector2f>> points = GetQuadGridPoints(v, c);
    // Lines that fail to cross leave the face's cells without corners, neighbours or per-edge
    // lists, so nothing is linked to them.
    if (!points) return;
    const std::vector<Vector2f>& grid = *points;
    const auto at = [&](int r, int k) { return grid[r * (columns + 1) + k]; };
    // Cells share their corners: each is looked up on the flat mesh once.
    std::vector<BarycentricFaceCoordinate> coordinates(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
        GetWorldSpacePoint(grid[i], coordinates[i].triangleIndex, coordinates[i].barycentricCoordinate);
    const auto coordinateAt = [&](int r, int k) { return coordinates[r * (columns + 1) + k]; };

    InstanceList sides[4];
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) {
            // Cells are stored row by row: with 5 columns, row 1 and column 2 is the face's cell
            // 7.
            PatternInstance& instance = patternInstances_[firstInstance + r * columns + k];
            instance.faceIndex = face;
            instance.cornerPositions = {at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)};
            instance.cornerCoordinates = {coordinateAt(r, k), coordinateAt(r, k + 1), coordinateAt(r + 1, k + 1),
                                          coordinateAt(r + 1, k)};
            float sideLengths[4];
            for (int j = 0; j < 4; ++j)
                sideLengths[j] = (instance.cornerPositions[(j + 1) % 4] - instance.cornerPositions[j]).length();
            instance.cornerMeanLengths.resize(4);
            // Side j starts at corner j and side j + 3, modulo 4, ends there. Sides 3 and 0 of
            // lengths 2 and 4 give corner 0 a mean of 3.
            for (int j = 0; j < 4; ++j) instance.cornerMeanLengths[j] = (sideLengths[(j + 3) % 4] + sideLengths[j]) / 2;

            const auto neighbour = [&](int row, int column, int boundary) -> PatternInstanceAndBoundaryIndex {
                if (row < 0 || row >= rows || column < 0 || column >= columns) return {};
                // `boundary` is the side by which the neighbour touches this cell, so the cell to
                // the right is entered by its side 3. Links that would leave the face stay empty
                // until the edges are associated.
                return {&patternInstances_[firstInstance + row * columns + column], boundary};
            };
            instance.neighborPatternInstances = {neighbour(r - 1, k, 2), neighbour(r, k + 1, 3), neighbour(r + 1, k, 0),
                                                 neighbour(r, k - 1, 1)};
            // A cell whose side on the face's edge has shrunk to a point has no neighbour across it.
            const auto addSide = [&](int side) {
                if (sideLengths[side] > 0) sides[side].push_back({&instance, side});
            };
            // These are separate tests because a cell in a corner of the face belongs to two
            // edges, and the cell of a one-by-one grid to all four.
            if (r == 0) addSide(0);
            if (k == columns - 1) addSide(1);
            if (r == rows - 1) addSide(2);
            if (k == 0) addSide(3);
        }
    // Rows and columns run from the face's first corner; each list is stored from the edge's lower vertex.
    const int runsFrom[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    for (int side = 0; side < 4; ++side) {
        InstanceList& list = sides[side];
        // Both faces on an edge thus list their cells in the same order, and
        // AssociateEdgePatternInstances can pair them by position. If side 0 runs from vertex 7 to
        // vertex 3, its list is reversed.
        if (corners[runsFrom[side][0]] > corners[runsFrom[side][1]]) std::ranges::reverse(list);
        edgePatternInstances_[{edges[side], face}] = std::move(list);
    }
}

void Weaver::AssociateEdgePatternInstances(int edgeA, int faceA, int edgeB, int faceB, int startA, int countA,
                                           int startB, int countB, bool reversed) {
    const auto listA = edgePatternInstances_.find({edgeA, faceA});
    const auto listB = edgePatternInstances_.find({edgeB, faceB});
    // A missing list is normal: the face has not been filled yet, is not a quad or has no cells.
    if (listA == edgePatternInstances_.end() || listB == edgePatternInstances_.end()) return;
    InstanceList& a = listA->second;
    InstanceList& b = listB->second;
    // A negative count means the rest of the list; a larger count than there are cells is cut to
    // the list's end.
    const int endA = countA < 0 ? static_cast<int>(a.size()) : std::min(startA + countA, static_cast<int>(a.size()));
    const int endB = countB < 0 ? static_cast<int>(b.size()) : std::min(startB + countB, static_cast<int>(b.size()));
    if (startA < 0 || startB < 0 || startB >= endB) return;

    const auto pair = [](PatternInstanceAndBoundaryIndex& x, PatternInstanceAndBoundaryIndex& y) {
        // Links are written on both cells, so that tracing can cross the side from either one.
        x.patternInstance->neighborPatternInstances[x.boundaryIndex] = {y.patternInstance, y.boundaryIndex};
        y.patternInstance->neighborPatternInstances[y.boundaryIndex] = {x.patternInstance, x.boundaryIndex};
    };
    // Three cells against three pair up as 0-0, 1-1, 2-2, or in reverse as 0-2, 1-1, 2-0.
    for (int i = startA, j = reversed ? endB - 1 : startB; i < endA; ++i) {
        if (!reversed && j >= endB) break;
        pair(a[i], b[j]);
        if (reversed)
            j = std::max(j - 1, startB);
        else
            ++j;
    }
}

void Weaver::AlignRegions(int edgeA, int faceA, int edgeB, int faceB, const std::vector<int>& regions,
                          std::vector<bool>& isAligned) {
    const int regionA = regions[faceA], regionB = regions[faceB];
    // Faces of one region were lined up by the fill already, and two aligned regions stay as they
    // are, since turning either would undo an earlier match.
    if (regionA == regionB || (isAligned[regionA] && isAligned[regionB])) return;
    const auto sideOf = [&](int edge, int face) {
        const std::vector<int>& edges = referenceAdjacency_.GetFaceClockwiseEdges(face);
        return static_cast<int>(std::ranges::find(edges, edge) - edges.begin());
    };
    // As across an inner edge: the side across is the one opposite.
    const int turn = faceOrientations_[faceA] + sideOf(edgeA, faceA) + CellSides / 2 - sideOf(edgeB, faceB) -
                     faceOrientations_[faceB];
    const int moved = isAligned[regionB] ? regionA : regionB;
    // Turning A instead of B needs the opposite turn. With both orientations 0, side 1 of A
    // against side 0 of B gives 0 + 1 + 2 - 0 - 0 = 3: B goes to 3, or A goes to -3, which is 1
    // modulo 4.
    const int delta = moved == regionB ? turn : -turn;
    // The whole region turns by the same amount, which keeps its faces lined up with one another.
    for (int face = 0; face < std::ssize(regions); ++face)
        if (regions[face] == moved)
            faceOrientations_[face] = ((faceOrientations_[face] + delta) % CellSides + CellSides) % CellSides;
    isAligned[regionA] = isAligned[regionB] = true;
}

void Weaver::ConnectBoundaryEdges(const std::map<int, bool>& recorded, const std::vector<int>& regions) {
    if (connectedBoundaryEdges_.empty()) return;
    std::vector<bool> isAligned(regions.size(), false);
    std::map<int, bool> boundaryEdges = recorded;
    const auto firstFace = [&](int edge) {
        const auto [first, second] = referenceAdjacency_.GetEdgeFaces(edge);
        return first >= 0 ? first : second;
    };
    // The loop adds to the map it runs over, which std::map allows without invalidating iterators.
    // Edges added ahead are marked as covered and so are skipped.
    for (auto& [edge, isCovered] : boundaryEdges) {
        if (isCovered) continue;
        const auto entry = connectedBoundaryEdges_.find(edge);
        const auto list = edgePatternInstances_.find({edge, firstFace(edge)});
        if (entry == connectedBoundaryEdges_.end() || list == edgePatternInstances_.end()) continue;
        const int count = static_cast<int>(list->second.size());
        for (const EdgeOccupation& occupation : entry->second.second) {
            // An edge linked from this side must not later link its own list, which would
            // overwrite these links.
            boundaryEdges[occupation.edgeIndex] = true;
            const int k = RoundToInt(std::abs(occupation.end - occupation.start) * count);
            // Also leaves when the edge has no cells; the clamp below would otherwise have an
            // upper limit of -1, under its lower one.
            if (k == 0) continue;
            AlignRegions(edge, firstFace(edge), occupation.edgeIndex, firstFace(occupation.edgeIndex), regions,
                         isAligned);
            // The stretch that the other edge runs along starts where it lies, which leaves any gap unlinked.
            const int offset = std::clamp(RoundToInt(std::min(occupation.start, occupation.end) * count), 0, count - 1);
            // With 8 cells and a stretch from 0.75 to 0.25, k is 4 and the offset 2, so cells 2 to
            // 5 are linked with the whole list of the other edge, in reverse because start lies
            // above end.
            AssociateEdgePatternInstances(edge, firstFace(edge), occupation.edgeIndex, firstFace(occupation.edgeIndex),
                                          offset, std::min(k, count - offset), 0, -1,
                                          occupation.start > occupation.end);
        }
    }
}

void Weaver::SetLinkDirections() {
    // Sides are compared on the target, where the two sides of a seam between texture islands meet too.
    std::vector<std::array<Vector3f, 4>> targetCorners(patternInstances_.size());
    // All corners are worked out beforehand, because the comparison below needs those of a
    // neighbour that may come later in the list. A corner without a flat triangle falls back to
    // its texture position at height 0.
    for (size_t i = 0; i < patternInstances_.size(); ++i) {
        const PatternInstance& instance = patternInstances_[i];
        for (size_t j = 0; j < instance.cornerPositions.size(); ++j) {
            const Vector2f& position = instance.cornerPositions[j];
            const BarycentricFaceCoordinate& coordinate = instance.cornerCoordinates[j];
            Vector3f normal;
            targetCorners[i][j] =
                coordinate.triangleIndex >= 0
                    ? GetPointOnTargetMesh(coordinate.triangleIndex, coordinate.barycentricCoordinate, normal, false)
                    : Vector3f(position.x(), position.y(), 0);
        }
    }
    // Valid because every link points into this one vector, whose elements lie side by side.
    const auto indexOf = [&](const PatternInstance* instance) { return instance - patternInstances_.data(); };
    for (PatternInstance& instance : patternInstances_) {
        const auto& own = targetCorners[indexOf(&instance)];
        for (int side = 0; side < std::ssize(instance.neighborPatternInstances); ++side) {
            PatternInstanceAndBoundaryIndex& link = instance.neighborPatternInstances[side];
            if (!link.patternInstance) continue;
            const auto& other = targetCorners[indexOf(link.patternInstance)];
            const Vector3f &a0 = own[side], &a1 = own[(side + 1) % 4];
            const Vector3f &b0 = other[link.boundaryIndex], &b1 = other[(link.boundaryIndex + 1) % 4];
            // Compares matching the sides start to start with matching them crosswise; a tie
            // counts as opposite. Between unit cells in one grid, side 1 runs from (1, 0) to (1,
            // 1) and the neighbour's side 3 from (1, 1) to (1, 0): 2 against 0, so the flag is
            // false and positions along the side are mirrored.
            link.isSameDirection = (a0 - b0).length() + (a1 - b1).length() < (a0 - b1).length() + (a1 - b0).length();
        }
    }
}

}  // namespace Quorvel::Plumara
