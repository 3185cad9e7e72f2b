// The flat mesh, its search grid, and the mapping of texture-space points onto the target.

#include <atomic>
#include <cmath>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Operators/Weave/WeaverTypes.h"

namespace Quorvel::Plumara {
namespace {

/// A flat triangle accepts points this far outside it, so that a point on a shared edge finds one of the two.
constexpr float InsideTolerance = 0.001f;
/// The most cells on a side of the search grid, and the triangles that a cell may hold before it is split.
constexpr int MaximumGridResolution = 32;
// A cell holding exactly five triangles is left alone; the sixth is what makes the grid split, and
// the whole grid splits at once rather than the crowded cell alone.
constexpr int MaximumCellTriangles = 5;
/// Points this near the flat mesh's box are clamped onto it rather than wrapped round.
constexpr float WrapMargin = 0.001f;

/// The fan of each face's corners as `corner(face, k)` names them, and each face's triangles.
template <class Corner>
std::vector<Geometry::Vector3i> GetFaceFans(const Geometry::PolygonMesh& mesh, Corner corner,
                                            std::vector<std::vector<int>>& faceTriangles) {
    // A face with n corners gives n - 2 triangles that all share corner 0, so a quad becomes (0,
    // 1, 2) and (0, 2, 3). The order depends only on the corner counts, so two meshes with the
    // same counts get matching triangle numbers. BuildFlatMesh relies on this to pair flat and
    // target triangles by index.
    std::vector<Geometry::Vector3i> triangles;
    faceTriangles.assign(mesh.GetFaceCount(), {});
    // Writing the bound as k + 1 < count keeps the unsigned arithmetic from wrapping below zero;
    // faces with fewer than three corners simply get an empty triangle list.
    for (unsigned face = 0; face < mesh.GetFaceCount(); ++face)
        for (unsigned k = 1; k + 1 < mesh.GetFaceVertexCount(face); ++k) {
            faceTriangles[face].push_back(static_cast<int>(triangles.size()));
            triangles.emplace_back(corner(face, 0), corner(face, k), corner(face, k + 1));
        }
    return triangles;
}

/// Area-weighted vertex normals, for a mesh that brings none.
std::vector<Vector3f> ComputeVertexNormals(const Geometry::PolygonMesh& mesh,
                                           const std::vector<Geometry::Vector3i>& triangles) {
    // Indexes the mesh without checks, so the triangles must have passed AreCornersValid first.
    std::vector<Vector3f> normals(mesh.GetVertexCount());
    for (const Geometry::Vector3i& triangle : triangles) {
        const Vector3f& a = mesh.GetVertex(triangle[0]);
        // The cross product is left unnormalized because its length is twice the triangle's area,
        // and that length is what weights each triangle's share in the sum.
        const Vector3f area = Cross(mesh.GetVertex(triangle[1]) - a, mesh.GetVertex(triangle[2]) - a);
        for (int corner = 0; corner < 3; ++corner) normals[triangle[corner]] += area;
    }
    // A vertex that no triangle uses, or whose contributions cancel out, has no direction to
    // normalize and gets +Z instead of a division by zero.
    for (Vector3f& normal : normals) normal = normal.length() > 0 ? normal.normalized() : Vector3f(0, 0, 1);
    return normals;
}

// Must pass before anything looks up vertices, lengths or normals by these corners. The sign is
// tested first because a negative index cast to unsigned would turn into a huge number.
bool AreCornersValid(const std::vector<Geometry::Vector3i>& triangles, unsigned vertexCount) {
    for (const Geometry::Vector3i& triangle : triangles)
        for (int corner = 0; corner < 3; ++corner)
            if (triangle[corner] < 0 || static_cast<unsigned>(triangle[corner]) >= vertexCount) return false;
    return true;
}

float Interpolate(const Vector3f& values, const Vector3f& weights) {
    return values[0] * weights[0] + values[1] * weights[1] + values[2] * weights[2];
}

}  // namespace

// Precomputes the parts of the barycentric solution that don't depend on the query point, so each
// later test costs only two dot products and a few multiplications. The corner lengths play no
// part in the test; they are carried along for scaling normals.
Weaver::Triangle2::Triangle2(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector3f& cornerLengths)
    : a(a), b(b), c(c), ab(b - a), ac(c - a), meanLengths(cornerLengths) {
    d00 = Dot(ab, ab);
    d01 = Dot(ab, ac);
    d11 = Dot(ac, ac);
    inverseDenominator = 1 / (d00 * d11 - d01 * d01);
}

// Solves for the weights of b and c, with a taking the remainder. For a = (0, 0), b = (1, 0), c =
// (0, 1) and the point (0.25, 0.5), v is 0.25, w is 0.5 and u is 0.25. The output is written only
// on success, so a caller may reuse one variable across several candidates.
bool Weaver::Triangle2::IsPointInsideTriangle(const Vector2f& point, float tolerance, Vector3f& barycentric) const {
    const Vector2f ap = point - a;
    const float d20 = Dot(ap, ab), d21 = Dot(ap, ac);
    const float v = (d11 * d20 - d01 * d21) * inverseDenominator;
    // The negated comparison also rejects NaN, which a triangle without area can yield through its
    // infinite inverse denominator. Written as v < -tolerance, the test would let NaN through.
    if (!(v >= -tolerance)) return false;
    const float w = (d00 * d21 - d01 * d20) * inverseDenominator;
    if (!(w >= -tolerance)) return false;
    const float u = 1 - v - w;
    if (!(u >= -tolerance)) return false;
    barycentric = {u, v, w};
    return true;
}

const Geometry::PolygonMesh& Weaver::GetFlatmesh() {
    if (!flatMeshValid_) BuildFlatMesh();
    return flatMesh_;
}

// Lays the target out in texture space: each texture coordinate becomes a flat vertex, and the
// texture indices become the face corners. A target vertex on a seam can therefore match several
// flat vertices, which is why flat and target data are indexed separately below. The order
// matters: triangles first, then the box, then the grid that needs both.
void Weaver::BuildFlatMesh() {
    flatMesh_ = {};
    unsigned faceCount = 0, cornerCount = 0;
    const int *starts = nullptr, *vertices = nullptr, *textureIndices = nullptr;
    targetMesh_.GetFaces(faceCount, starts, vertices, textureIndices, cornerCount);
    // Without faces or texture indices there is nothing to flatten. The valid flag stays unset on
    // this path, so the next GetFlatmesh call tries again.
    if (faceCount == 0 || !textureIndices) return;
    std::vector<Vector3f> points;
    for (unsigned i = 0; i < targetMesh_.GetTextureCoordinateCount(); ++i) {
        const Vector3f& uv = targetMesh_.GetTextureCoordinates()[i];
        points.emplace_back(uv.x(), uv.y(), 0);
    }
    std::vector<int> counts;
    for (unsigned face = 0; face < faceCount; ++face)
        counts.push_back(static_cast<int>(targetMesh_.GetFaceVertexCount(face)));
    flatMesh_.Set(points.data(), static_cast<unsigned>(points.size()), counts.data(), faceCount, textureIndices,
                  nullptr, 0, nullptr);

    const std::vector<Geometry::Vector3i> flat = GetFaceFans(
        flatMesh_, [&](unsigned face, unsigned k) { return flatMesh_.GetFaceVertexIndex(face, k); },
        flatFaceTriangles_);
    const std::vector<Geometry::Vector3i> target = GetFaceFans(
        targetMesh_, [&](unsigned face, unsigned k) { return targetMesh_.GetFaceVertexIndex(face, k); },
        targetFaceTriangles_);
    if (!AreCornersValid(flat, flatMesh_.GetVertexCount()) || !AreCornersValid(target, targetMesh_.GetVertexCount())) {
        QV_LOG_WARNING("The weaver's target mesh has corners without a vertex or a texture coordinate");
        return;
    }

    std::vector<float> flatLengths, targetLengths;
    WeavePattern::GetVertexAverageEdgeLength(flat, flatMesh_.GetVertices(), flatMesh_.GetVertexCount(), flatLengths);
    WeavePattern::GetVertexAverageEdgeLength(target, targetMesh_.GetVertices(), targetMesh_.GetVertexCount(),
                                             targetLengths);
    const std::vector<Vector3f>& ownNormals = targetMesh_.GetVertexNormals();
    // The mesh's own normals are used only when there is exactly one per vertex, since they are
    // looked up by vertex index; any other count falls back to computed ones.
    const std::vector<Vector3f> normals =
        ownNormals.size() == targetMesh_.GetVertexCount() ? ownNormals : ComputeVertexNormals(targetMesh_, target);

    flatTriangles_.clear();
    targetTriangles_.clear();
    // Entry i of both lists is the same triangle of the same face, so one index serves
    // flatTriangles_ and targetTriangles_ alike. A hit in the flat list can then be evaluated
    // directly on the target.
    for (size_t i = 0; i < std::min(flat.size(), target.size()); ++i) {
        const auto flatPoint = [&](int corner) {
            const Vector3f& point = flatMesh_.GetVertex(flat[i][corner]);
            return Vector2f(point.x(), point.y());
        };
        flatTriangles_.emplace_back(
            flatPoint(0), flatPoint(1), flatPoint(2),
            Vector3f(flatLengths[flat[i][0]], flatLengths[flat[i][1]], flatLengths[flat[i][2]]));
        Triangle3& triangle = targetTriangles_.emplace_back();
        for (int corner = 0; corner < 3; ++corner) {
            const int vertex = target[i][corner];
            // With a unit normal, a flat length of 0.1 and a target length of 2, the stored normal
            // has length 20, so a height of 0.05 in texture space becomes 1 on the target. A flat
            // length of zero gives a zero normal, and heights there have no effect.
            const float flatLength = flatLengths[flat[i][corner]];
            triangle.points[corner] = targetMesh_.GetVertex(vertex);
            // Heights are given in flat lengths; this carries them into the target's.
            triangle.normals[corner] = normals[vertex] * (flatLength > 0 ? targetLengths[vertex] / flatLength : 0.0f);
        }
    }

    flatBox_ = {};
    for (unsigned vertex = 0; vertex < flatMesh_.GetVertexCount(); ++vertex) {
        const Vector3f& point = flatMesh_.GetVertex(vertex);
        flatBox_ += (Vector2f(point.x(), point.y()));
    }
    flatBox_.enlarge(0.0001f);
    BuildSearchGrid();
    flatMeshValid_ = true;
}

// Starts with one cell covering the whole box and holding every triangle, then doubles the
// resolution until no cell holds more than the limit or the side reaches 32 cells, which takes at
// most five splits.
void Weaver::BuildSearchGrid() {
    gridResolution_ = 1;
    cellSize_ = flatBox_.pmax() - flatBox_.pmin();
    triangleIndicesGrid_.assign(1, {});
    for (int triangle = 0; triangle < std::ssize(flatTriangles_); ++triangle)
        triangleIndicesGrid_[0].push_back(triangle);
    if (flatTriangles_.size() <= MaximumCellTriangles) return;
    // The condition does the work. The resolution is tested first, so no further split runs once
    // the limit is reached.
    while (gridResolution_ < MaximumGridResolution && SplitTriangleIndicesGrid() > MaximumCellTriangles) {
    }
}

// Replaces each cell with four of half the size and returns the largest triangle count among the
// new cells. A triangle is listed in every cell it overlaps, so a lookup needs to read only the
// one cell that contains its point.
int Weaver::SplitTriangleIndicesGrid() {
    const int resolution = gridResolution_;
    if (resolution <= 0) return 0;
    std::vector<std::vector<int>> grid(4 * resolution * resolution);
    const Vector2f half = cellSize_ / 2;
    size_t largest = 0;
    for (int y = 0; y < resolution; ++y)
        for (int x = 0; x < resolution; ++x)
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                // Quadrant bit 0 picks the column and bit 1 the row. At resolution 2, quadrant 3
                // of cell x = 1, y = 0 becomes newX = 3, newY = 1, stored at 1 * 4 + 3 = 7.
                const int newX = 2 * x + quadrant % 2, newY = 2 * y + quadrant / 2;
                const Vector2f low = flatBox_.pmin() + Vector2f(newX * half.x(), newY * half.y());
                const Geometry::Box2f cell(low, low + half);
                std::vector<int>& triangles = grid[newY * 2 * resolution + newX];
                // Only the parent's triangles need testing, because a triangle that misses the
                // parent cell can't reach a quarter of it.
                for (const int triangle : triangleIndicesGrid_[y * resolution + x]) {
                    const Triangle2& flat = flatTriangles_[triangle];
                    if (cell.overlaps(flat.a, flat.b, flat.c)) triangles.push_back(triangle);
                }
                largest = std::max(largest, triangles.size());
            }
    // The old grid is read until the loop ends, so the new one is built aside and swapped in here.
    // Grid, resolution and cell size must change together, as lookups combine all three.
    triangleIndicesGrid_ = std::move(grid);
    gridResolution_ = 2 * resolution;
    cellSize_ = half;
    return static_cast<int>(largest);
}

// Finds the flat triangle under a texture-space point. A point outside the box is moved onto its
// border first, so the weights describe the moved point. False means that no triangle covers the
// place, as in a gap between texture islands.
bool Weaver::GetWorldSpacePoint(const Vector2f& point, int& triangle, Vector3f& barycentric) const {
    if (gridResolution_ <= 0) return false;
    const Vector2f& low = flatBox_.pmin();
    const Vector2f high = flatBox_.pmax() - Vector2f(0.00001f, 0.00001f);
    const Vector2f clamped(std::clamp(point.x(), low.x(), high.x()), std::clamp(point.y(), low.y(), high.y()));
    // Clamping already brings infinities to the border, but NaN passes through it and must be
    // stopped before the conversion to int.
    if (!std::isfinite(clamped.x()) || !std::isfinite(clamped.y())) return false;
    // In a box from 0 to 1 with four cells a side, x = 0.6 gives 0.6 / 0.25 = 2.4, so column 2.
    // The clamp guards against rounding at the far edge.
    const int column = std::clamp(static_cast<int>((clamped.x() - low.x()) / cellSize_.x()), 0, gridResolution_ - 1);
    const int row = std::clamp(static_cast<int>((clamped.y() - low.y()) / cellSize_.y()), 0, gridResolution_ - 1);
    const int cellIndex = row * gridResolution_ + column;
    if (!QV_VERIFY(cellIndex < int(triangleIndicesGrid_.size()))) return false;
    for (const int candidate : triangleIndicesGrid_[cellIndex])
        if (flatTriangles_[candidate].IsPointInsideTriangle(clamped, InsideTolerance, barycentric)) {
            triangle = candidate;
            return true;
        }
    return false;
}

// The normal comes back with a meaningful length and is not a unit vector: it holds the
// target-to-flat length ratio. With lengthScaling it is also multiplied by the interpolated flat
// edge length, which makes one unit of height about one local edge length of the target.
Vector3f Weaver::GetPointOnTargetMesh(int triangle, const Vector3f& barycentric, Vector3f& normal,
                                      bool lengthScaling) const {
    const Triangle3& target = targetTriangles_[triangle];
    const Vector3f& w = barycentric;
    Vector3f point = target.points[0] * w[0] + target.points[1] * w[1] + target.points[2] * w[2];
    const float scale = lengthScaling ? Interpolate(flatTriangles_[triangle].meanLengths, w) : 1.0f;
    normal = (target.normals[0] * w[0] + target.normals[1] * w[1] + target.normals[2] * w[2]) * scale;
    if (Get<bool>(PutIntoTargetSpace)) {
        point = targetTransform_ * point;
        normal = TransformVector(targetTransform_, normal);
    }
    return point;
}

// The flat counterpart of GetPointOnTargetMesh with length scaling: the normal points along +Z and
// is as long as the local average edge.
Vector3f Weaver::GetPointOnFlatMesh(int triangle, const Vector3f& barycentric, Vector3f& normal) const {
    const Triangle2& flat = flatTriangles_[triangle];
    const Vector3f& w = barycentric;
    const Vector2f point = flat.a * w[0] + flat.b * w[1] + flat.c * w[2];
    normal = Vector3f(0, 0, Interpolate(flat.meanLengths, w));
    return {point.x(), point.y(), 0};
}

// Maps a point whose x and y are texture coordinates and whose z is a height above the surface.
// The result is left untouched on failure.
bool Weaver::GetWorldSpacePoint(const Vector3f& point, Vector3f& result, bool wrap, bool scale) const {
    Vector3f p = point;
    const float uvScale = Get<float>(UvSpaceScale);
    // All three components are divided, so the height shrinks or grows along with the pattern.
    if (scale && uvScale != 1) p = p / uvScale;
    if (wrap) {
        for (int axis = 0; axis < 2; ++axis) {
            const float low = flatBox_.pmin()[axis], high = flatBox_.pmax()[axis], size = high - low;
            // Beyond the margin a point comes back in from the other side, whichever side it left by.
            if (size > 0 && (p[axis] < low - WrapMargin || p[axis] > high + WrapMargin)) {
                // fmod keeps the sign of its first argument, so points left of the box need one
                // size added. In a box from 0 to 1, 1.25 gives 0.25, while -0.25 stays -0.25 and
                // becomes 0.75.
                const float wrapped = std::fmod(p[axis] - low, size);
                p[axis] = low + (wrapped < 0 ? wrapped + size : wrapped);
            }
        }
    }
    int triangle = -1;
    Vector3f barycentric;
    if (!GetWorldSpacePoint(Vector2f(p.x(), p.y()), triangle, barycentric)) return false;
    Vector3f normal;
    const Vector3f onSurface = GetPointOnTargetMesh(triangle, barycentric, normal, false);
    result = onSurface + normal * p.z();
    return true;
}

// Tries the triangles in order without a grid and returns the first that contains the point. The
// corners must be valid indices into vertices.
Weaver::BarycentricFaceCoordinate Weaver::GetBarycentricFaceCoordinate(const Vector2f& point,
                                                                       const std::vector<Geometry::Vector3i>& triangles,
                                                                       const Vector2f* vertices, int count) {
    constexpr float Tolerance = 1e-5f;
    BarycentricFaceCoordinate result;
    if (count < 3) return result;
    for (int triangle = 0; triangle < std::ssize(triangles); ++triangle) {
        const Geometry::Vector3i& corners = triangles[triangle];
        const Triangle2 flat(vertices[corners[0]], vertices[corners[1]], vertices[corners[2]], {});
        result.triangleIndex = triangle;
        if (flat.IsPointInsideTriangle(point, Tolerance, result.barycentricCoordinate)) return result;
        // Outside every triangle, the last one's weights stand.
        const Vector2f ap = point - flat.a;
        const float d20 = Dot(ap, flat.ab), d21 = Dot(ap, flat.ac);
        const float v = (flat.d11 * d20 - flat.d01 * d21) * flat.inverseDenominator;
        const float w = (flat.d00 * d21 - flat.d01 * d20) * flat.inverseDenominator;
        result.barycentricCoordinate = {1 - v - w, v, w};
    }
    return result;
}

const Geometry::PolylineMesh& Weaver::GetResultCurves() {
    if (resultsValid_) return resultCurves_;
    // Builds the flat mesh and grid before the threads start; the const lookups inside the loop
    // only read them.
    GetFlatmesh();
    const int count = static_cast<int>(sourceCurves_.GetVertexCount());
    std::vector<Vector3f> points(count);
    // One byte a point: threads write neighbouring points.
    std::vector<std::uint8_t> mapped(count, 0);
    std::atomic<bool> allMapped = true;
    const Vector3f* source = sourceCurves_.GetVertices();
    ParallelFor(0, count, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            // Each index is written by one thread alone, so only the shared flag has to be atomic.
            mapped[i] = GetWorldSpacePoint(source[i], points[i], true, true);
            if (!mapped[i]) allMapped.store(false, std::memory_order_relaxed);
        }
    });
    if (!allMapped) {
        const auto firstMapped = std::ranges::find(mapped, 1);
        if (firstMapped == mapped.end()) {
            QV_LOG_WARNING("Unable to map any vertices from UV to world space");
        } else {
            // Unmapped points take the position of the last mapped point before them, and leading
            // ones that of the first mapped point. If only points 1 and 3 of four are mapped, the
            // result is p1, p1, p1, p3. This keeps the point count unchanged.
            Vector3f last = points[firstMapped - mapped.begin()];
            for (int i = 0; i < count; ++i) {
                if (mapped[i])
                    last = points[i];
                else
                    points[i] = last;
            }
        }
    }
    // Points correspond one to one with the source's, so its strip offsets apply to the result as
    // they are.
    std::vector<int> offsets(sourceCurves_.GetOffsets(), sourceCurves_.GetOffsets() + sourceCurves_.GetStripCount());
    resultCurves_.Set(points, offsets);
    resultsValid_ = true;
    return resultCurves_;
}

}  // namespace Quorvel::Plumara
