/*
 * Maps sampled curves into the space of a polygonal tile and works out, for each rotation, which
 * curve ends touch which side and where the curve points lie in a fan of triangles. SetCurves
 * fills `curves_` and drops what was derived from the old ones; the getters rebuild it when asked.
 * The polygon comes first, then the end points of all rotations together with their hash, and last
 * the barycentric points, one rotation at a time. An empty container is the sign that a cache is
 * not built, so the Invalidate methods just clear.
 */
#include "Plumara/Private/Operators/Weave/WeavePattern.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numbers>

#include "NativeTools/Log.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

constexpr float FullTurn = 2 * std::numbers::pi_v<float>;
/// The boundary is a regular polygon with a corner at this angle below the x axis, so that a square's sides lie along
/// the axes.
constexpr float FirstCornerAngle = std::numbers::pi_v<float> / 4;

// The 64-bit FNV-1a hash.
constexpr std::uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

/// The FNV-1a hash of the four bytes of a value, lowest first.
std::uint64_t HashBytes(std::uint32_t value) {
    std::uint64_t hash = FnvOffsetBasis;
    for (int byte = 0; byte < 4; ++byte) {
        // Shifts take the bytes by value, so the hash does not depend on the machine's byte order.
        // The product wraps at 64 bits, as the hash requires.
        hash ^= (value >> (8 * byte)) & 0xFF;
        hash *= FnvPrime;
    }
    return hash;
}

/// The weights of a point in a triangle, by the usual dot products; outside it some are negative.
Vector3f GetBarycentric(const Vector2f& point, const Vector2f& a, const Vector2f& b, const Vector2f& c) {
    const Vector2f ab = b - a, ac = c - a, ap = point - a;
    const float d00 = Dot(ab, ab), d01 = Dot(ab, ac), d11 = Dot(ac, ac), d20 = Dot(ap, ab), d21 = Dot(ap, ac);
    // This is the square of twice the triangle's area, so the corners must not lie on one line.
    // For a = (0, 0), b = (0, 1), c = (1, 1) and the point (0.25, 0.5) it is 1, and the weights
    // are 0.5, 0.25 and 0.25.
    const float denominator = d00 * d11 - d01 * d01;
    const float v = (d11 * d20 - d01 * d21) / denominator, w = (d00 * d21 - d01 * d20) / denominator;
    return {1 - v - w, v, w};
}

}  // namespace

const Core::ParameterContainerDefinition& WeavePattern::GetParameterContainerDefinition() {
    static const Core::ParameterContainerDefinition definition(
        "WeavePattern", {{BoundaryCountParameterName, Core::ParameterType::Int, 4}});
    return definition;
}

int WeavePattern::GetBoundaryCount() const {
    // A polygon needs three sides.
    return std::max(Get<int>(BoundaryCount), 3);
}

int WeavePattern::Reduce(int rotation) const {
    const int count = GetBoundaryCount();
    // The remainder of a negative number is not positive in C++, hence the second step: with four
    // sides, -1 gives -1, then 3.
    return (rotation % count + count) % count;
}

void WeavePattern::SetCurves(const std::vector<const ICurves*>& curves, const std::vector<Xform3f>& transforms,
                             int pointsPerCurve, float width, float length) {
    GetPolylineMeshFromCurves(curves, transforms, pointsPerCurve, curves_);
    // A tile without a size would put every point at infinity.
    if (!(width > 0) || !(length > 0)) {
        QV_LOG_WARNING("A weave pattern's tile needs a width and a length above 0; 1 is taken");
        // Each size is replaced on its own, so a usable width is kept beside an unusable length.
        // The negated comparison catches NaN as well.
        width = width > 0 ? width : 1;
        length = length > 0 ? length : 1;
    }
    for (unsigned vertex = 0; vertex < curves_.GetVertexCount(); ++vertex) {
        const Vector3f& point = curves_.GetVertex(vertex);
        // With a width of 2 and a length of 4, the point (0, 1, 1) becomes (0.5, 0.75, 0.5).
        curves_.SetVertex(vertex,
                          {(point.x() + width / 2) / width, (point.y() + length / 2) / length, point.z() / width});
    }
    // The polygon is kept, since it depends on the number of sides and not on the curves.
    InvalidateBarycentricPoints();
    InvalidateBoundaryCurves();
}

void WeavePattern::Evaluate(IHair& hair) const {
    hair.SetVertexCount(0);
    hair.SetStrandCount(0);
    GetHairFromPolylineMesh(curves_, hair);
}

const std::vector<Vector2f>& WeavePattern::GetBoundaryVertices() {
    ValidateBoundary();
    return boundaryVertices_;
}

void WeavePattern::ValidateBoundary() {
    // A changed number of sides shows here only after InvalidateBoundary has emptied the list.
    if (!boundaryVertices_.empty()) return;
    const int count = GetBoundaryCount();
    constexpr float Largest = std::numeric_limits<float>::max();
    Vector2f minimum(Largest, Largest), maximum(-Largest, -Largest);
    // Counting down makes the corners run clockwise. With four sides the angles are 225, 135, 45
    // and -45 degrees, which the scaling below turns into (0, 0), (0, 1), (1, 1) and (1, 0).
    for (int i = count - 1; i >= 0; --i) {
        const float angle = static_cast<float>(i) * FullTurn / static_cast<float>(count) - FirstCornerAngle;
        const Vector2f vertex(std::cos(angle), std::sin(angle));
        boundaryVertices_.push_back(vertex);
        for (int axis = 0; axis < 2; ++axis) {
            minimum[axis] = std::min(minimum[axis], vertex[axis]);
            maximum[axis] = std::max(maximum[axis], vertex[axis]);
        }
    }
    // Centred on (0.5, 0.5) rather than moved to the origin: an odd polygon is not exactly inside the unit square.
    for (Vector2f& vertex : boundaryVertices_)
        vertex =
            Vector2f(vertex.x() / (maximum.x() - minimum.x()) + 0.5f, vertex.y() / (maximum.y() - minimum.y()) + 0.5f);
}

bool WeavePattern::GetCurveEndPoint(const std::pair<Vector2f, Vector2f>& segment, const Vector3f& point,
                                    CurveEndPoint& endPoint) {
    const Vector2f& a = segment.first;
    const Vector2f d = segment.second - a, p(point.x(), point.y());
    float t = 0;
    // The projection is held to the segment, so a point past a corner is measured to that corner.
    // A segment without length keeps t at 0 instead of dividing by 0.
    if (const float lengthSquared = Dot(d, d); lengthSquared != 0)
        t = std::max(std::min(Dot(p - a, d) / lengthSquared, 1.0f), 0.0f);
    const Vector2f offset = p - (a + d * t);
    endPoint.boundaryPosition = t;
    // The limit is on the square: a point 0.04 away gives 0.0016 and lies on the side, one 0.05
    // away gives 0.0025 and does not. The position is set in both cases.
    return Dot(offset, offset) < EndPointDistanceSquared;
}

void WeavePattern::RecordBoundaryEndPoint(PerBoundaryCurveData& data, int boundary, CurveEndPoint& endPoint,
                                          std::vector<EndPointIndex>& firstEnds) {
    std::vector<CurveEndPoint>& endPoints = data.boundaryEndPoints[boundary];
    // The index is the place that the push at the end will fill, so nothing may be added to this
    // side's list in between.
    const EndPointIndex index{boundary, static_cast<std::int32_t>(endPoints.size())};
    EndPointIndex& first = firstEnds[endPoint.curveIndex];
    if (!first.IsValid()) {
        first = index;
    } else {
        // With more than two records for a curve (an end on a corner lies on two sides), all later ones name the
        // first, and the first names the latest.
        endPoint.oppositeEndPoint = first;
        data.boundaryEndPoints[first.boundaryIndex][first.endPointIndex].oppositeEndPoint = index;
    }
    // An end on a corner comes here once for each of its two sides, and the later one overwrites
    // the earlier. At rotation 0, an end on the corner between sides 0 and 1 is therefore kept on
    // side 1, though both sides have a record of it.
    auto& ends = data.endPointsByCurve[endPoint.curveIndex];
    (endPoint.isCurveStart ? ends.first : ends.second) = index;
    endPoints.push_back(endPoint);
}

void WeavePattern::BuildRotation(int rotation, PerBoundaryCurveData& data) {
    const int count = GetBoundaryCount();
    const std::vector<Vector2f>& vertices = GetBoundaryVertices();
    std::vector<std::pair<Vector2f, Vector2f>> segments;
    // Side j of the rotated tile starts at polygon corner rotation + j. With four sides and
    // rotation 1, side 0 runs from corner 1 to corner 2, and side 3 from corner 0 to corner 1.
    for (int j = 0; j < count; ++j)
        segments.emplace_back(vertices[(rotation + j) % count], vertices[(rotation + j + 1) % count]);

    const int curveCount = static_cast<int>(curves_.GetStripCount());
    data.boundaryEndPoints.assign(count, {});
    data.sortedEndPointIndices.assign(count, {});
    data.endPointsByCurve.assign(curveCount, std::pair(EndPointIndex{}, EndPointIndex{}));
    std::vector<EndPointIndex> firstEnds(curveCount);
    for (int curve = 0; curve < curveCount; ++curve) {
        const unsigned pointCount = curves_.GetPointCount(curve);
        if (pointCount == 0) continue;  // An empty curve has no ends.
        const int first = curves_.GetOffset(curve);
        // The start is recorded before the end, so where both touch a side, the end finds the
        // start in `firstEnds` and the two get linked. In a curve of one point both are the same
        // vertex.
        for (const bool isStart : {true, false}) {
            const Vector3f& point = curves_.GetVertex(isStart ? first : first + pointCount - 1);
            for (int k = 0; k < count; ++k) {
                const int j = (rotation + k) % count;
                CurveEndPoint endPoint{curve, j, isStart, 0, {}};
                if (GetCurveEndPoint(segments[j], point, endPoint))
                    RecordBoundaryEndPoint(data, j, endPoint, firstEnds);
            }
        }
    }
    for (int j = 0; j < count; ++j) {
        std::vector<std::int32_t>& sorted = data.sortedEndPointIndices[j];
        const std::vector<CurveEndPoint>& endPoints = data.boundaryEndPoints[j];
        // Indices are sorted rather than the records, because every EndPointIndex names a place in
        // the unsorted list. The stable sort leaves ends at equal positions in the order of
        // recording, which is by curve.
        for (int i = 0; i < std::ssize(endPoints); ++i) sorted.push_back(i);
        std::ranges::stable_sort(sorted, {}, [&](int i) { return endPoints[i].boundaryPosition; });
    }
}

void WeavePattern::ValidateBoundaryCurves() {
    // There are at least three rotations, so the list is never empty once built.
    if (!perBoundaryCurveData_.empty()) return;
    QV_LOG_VERBOSE("Generating boundary curves for guides pattern");
    const int count = GetBoundaryCount();
    perBoundaryCurveData_.resize(count);
    for (int rotation = 0; rotation < count; ++rotation) BuildRotation(rotation, perBoundaryCurveData_[rotation]);

    std::vector<std::uint32_t> values;
    // Rotation 0 alone feeds the hash. Positions decide only the order of the values, so shifting
    // an end along its side without passing another leaves the hash as it was.
    const PerBoundaryCurveData& first = perBoundaryCurveData_[0];
    for (int j = 0; j < count; ++j)
        for (const int index : first.sortedEndPointIndices[j]) {
            const CurveEndPoint& endPoint = first.boundaryEndPoints[j][index];
            values.push_back(static_cast<std::uint32_t>(endPoint.curveIndex));
            values.push_back(endPoint.isCurveStart ? 1 : 0);
        }
    std::uint64_t seed = 0;
    // The running seed is mixed into each step, which makes the order of the values count. A
    // pattern without ends on its sides hashes to 0.
    for (const std::uint32_t value : values) seed ^= HashBytes(value) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    boundaryPointsHash_ = static_cast<std::uint32_t>(seed);
}

WeavePattern::PerBoundaryCurveData& WeavePattern::GetRotation(int rotation) {
    ValidateBoundaryCurves();
    // The reference holds until InvalidateBoundaryCurves clears the list, as SetCurves does.
    return perBoundaryCurveData_[Reduce(rotation)];
}

const std::vector<std::vector<WeavePattern::CurveEndPoint>>& WeavePattern::GetBoundaryEndPoints(int rotation) {
    return GetRotation(rotation).boundaryEndPoints;
}

const std::vector<std::pair<WeavePattern::EndPointIndex, WeavePattern::EndPointIndex>>&
WeavePattern::GetEndPointsByCurve(int rotation) {
    return GetRotation(rotation).endPointsByCurve;
}

std::uint32_t WeavePattern::GetBoundaryPointsHash() {
    ValidateBoundaryCurves();
    return boundaryPointsHash_;
}

const WeavePattern::CurveEndPoint* WeavePattern::GetClosestEndPoint(int rotation, int boundary, float position) {
    const PerBoundaryCurveData& data = GetRotation(rotation);
    // Unlike the rotation, the boundary is not wrapped round; a number out of range finds nothing.
    if (boundary < 0 || boundary >= std::ssize(data.boundaryEndPoints)) return nullptr;
    // The whole list is searched: equal positions would stop a walk that waits for the distance to grow.
    const CurveEndPoint* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const int index : data.sortedEndPointIndices[boundary]) {
        const CurveEndPoint& endPoint = data.boundaryEndPoints[boundary][index];
        // The strict comparison keeps the first of two equally near ends, in the sorted order. The
        // pointer returned leads into the cache and ends with it.
        if (const float distance = std::abs(endPoint.boundaryPosition - position); distance < best) {
            best = distance;
            closest = &endPoint;
        }
    }
    return closest;
}

int WeavePattern::GetOppositeBoundaryIndex(int boundary) const {
    const int count = GetBoundaryCount();
    // With four sides, 1 and 3 name each other. With an odd number the relation is not mutual: of
    // five sides, 0 gives 2, but 2 gives 4.
    return (boundary + count / 2) % count;
}

void WeavePattern::InvalidateBarycentricPoints() {
    // The end points of each rotation stay; only the points in the fan are worked out anew when
    // next asked for.
    for (PerBoundaryCurveData& data : perBoundaryCurveData_) data.barycentricCurvePoints.clear();
}

const std::vector<std::vector<WeavePattern::CurvePoint>>& WeavePattern::GetBarycentricCurvePoints(int rotation) {
    ValidateBarycentricCurvePoints(rotation);
    return GetRotation(rotation).barycentricCurvePoints;
}

void WeavePattern::ValidateBarycentricCurvePoints(int rotation) {
    rotation = Reduce(rotation);
    // Fetching the rotation builds the end points first if needed, so the entry to fill exists.
    PerBoundaryCurveData& data = GetRotation(rotation);
    // Without curves the result would be empty again, so there is nothing to build.
    if (!data.barycentricCurvePoints.empty() || curves_.GetStripCount() == 0) return;

    const int count = GetBoundaryCount();
    const std::vector<Vector2f>& polygon = GetBoundaryVertices();
    std::vector<Geometry::Vector3i> fan;
    // The fan spreads from corner `rotation` and has two triangles fewer than the polygon has
    // sides. With four sides and rotation 3 it is (3, 0, 1) and (3, 1, 2).
    for (int m = rotation + 1; m <= rotation + count - 2; ++m) fan.emplace_back(rotation, m % count, (m + 1) % count);
    std::vector<float> lengths;
    GetVertexAverageEdgeLength(fan, polygon.data(), count, lengths);

    data.barycentricCurvePoints.resize(curves_.GetStripCount());
    for (unsigned curve = 0; curve < curves_.GetStripCount(); ++curve) {
        const int first = curves_.GetOffset(curve);
        for (unsigned point = 0; point < curves_.GetPointCount(curve); ++point) {
            const Vector3f& position = curves_.GetVertex(first + point);
            CurvePoint result;
            // The search ends at the first triangle that holds the point. A point outside the
            // polygon falls through and keeps the last triangle, with at least one negative
            // weight.
            for (int triangle = 0; triangle < std::ssize(fan); ++triangle) {
                const Geometry::Vector3i& corners = fan[triangle];
                result.triangleIndex = triangle;
                result.barycentricCoordinate = GetBarycentric({position.x(), position.y()}, polygon[corners[0]],
                                                              polygon[corners[1]], polygon[corners[2]]);
                const Vector3f& weights = result.barycentricCoordinate;
                // Rounding in the polygon's corners must not push a point on a diagonal out of both triangles.
                if (weights[0] >= -1e-6f && weights[1] >= -1e-6f && weights[2] >= -1e-6f) break;
            }
            const Vector3f& weights = result.barycentricCoordinate;
            const Geometry::Vector3i& corners = fan[result.triangleIndex];
            const float meanLength =
                lengths[corners[0]] * weights[0] + lengths[corners[1]] * weights[1] + lengths[corners[2]] * weights[2];
            // The divisor blends the corners' mean edge lengths with the point's own weights, so
            // it changes gradually across a triangle.
            result.relativeHeight = position.z() / meanLength;
            data.barycentricCurvePoints[curve].push_back(result);
        }
    }
}

template <class T, int Dimension>
void WeavePattern::GetVertexAverageEdgeLength(const std::vector<Geometry::Vector3i>& triangles,
                                              const Geometry::Matrix<Dimension, 1, T>* vertices, int vertexCount,
                                              std::vector<T>& lengths) {
    lengths.assign(vertexCount, 0);
    std::vector<int> counts(vertexCount, 0);
    std::set<std::uint64_t> edges;
    for (const Geometry::Vector3i& triangle : triangles) {
        const int a = triangle[0], b = triangle[1], c = triangle[2];
        for (const auto& [from, to] : {std::pair(b, a), std::pair(c, b), std::pair(a, c)}) {
            // An edge shared by two triangles must count once. In a unit square split from corner
            // 0 to corner 2, corner 0 has edges of 1, 1 and 1.414 and a mean of 1.138; counting
            // the diagonal twice would give 1.207.
            if (WasEdgeProcessed(from, to, edges)) continue;
            const T length = (vertices[to] - vertices[from]).length();
            lengths[from] += length;
            lengths[to] += length;
            ++counts[from];
            ++counts[to];
        }
    }
    for (int vertex = 0; vertex < vertexCount; ++vertex) lengths[vertex] /= static_cast<T>(counts[vertex]);
}

// The template's body is in a source file, so other sources can link only to the instances named
// here: float in two and in three dimensions.
template void WeavePattern::GetVertexAverageEdgeLength<float, 2>(const std::vector<Geometry::Vector3i>&,
                                                                 const Geometry::Matrix<2, 1, float>*, int,
                                                                 std::vector<float>&);
template void WeavePattern::GetVertexAverageEdgeLength<float, 3>(const std::vector<Geometry::Vector3i>&,
                                                                 const Geometry::Matrix<3, 1, float>*, int,
                                                                 std::vector<float>&);

bool WeavePattern::WasEdgeProcessed(int vertexA, int vertexB, std::set<std::uint64_t>& edges) {
    const auto [low, high] = std::minmax(vertexA, vertexB);
    // With the smaller vertex in the low half, (2, 5) and (5, 2) make the same key. The casts
    // through 32 unsigned bits keep a sign from spreading into the high half.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
    // The insertion reports whether the key was new, so one lookup both tests and records the
    // edge.
    return !edges.insert(key).second;
}

}  // namespace Quorvel::Plumara
