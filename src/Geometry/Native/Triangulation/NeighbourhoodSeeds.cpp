// The seed faces of `MeshFromPointCloud::FilteredNeighbourhoodFaces`.

#include <cmath>

#include "Geometry/Native/Triangulation/Delaunay.h"
#include "Geometry/Native/Triangulation/MeshFromPointCloud.h"
#include "Geometry/Native/Triangulation/PlaneBasis.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Geometry {
namespace {

// `size` is the squared length of the face's longest edge, used only for sorting.
struct FaceAndSize {
    SimplexFace face;
    float size = 0;
};

bool Contains(const std::vector<int>& list, int point) {
    return std::find(list.begin(), list.end(), point) != list.end();
}

// `std::unique` drops only adjacent repeats, hence the sort; it also gives the ascending order
// that `AdjacencyLists` promises.
void SortAndDropRepeats(std::vector<int>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

/// Lays a neighbour flat on a tangent plane at its true distance. One that faces the other way, as on the far side of
/// a thin sheet, is put on the opposite side, where nearer neighbours usually hide it.
Vector3f Flatten(const PlaneBasis& plane, const Vector3f& normal, const Vector3f& neighbor,
                 const Vector3f& neighborNormal) {
    const Vector3f offset = neighbor - plane.origin;
    // Dividing by the squared length lets the normal have any length other than zero.
    const Vector3f projected = (neighbor - Dot(normal, offset) / normal.lengthSquared() * normal) - plane.origin;
    // With the origin at zero and the normal along z, the neighbour (3, 0, 4) projects to (3, 0,
    // 0) and is scaled by 5/3 to its true distance of 5. A neighbour straight along the normal
    // projects to nothing, and the division makes the result not finite, which the caller uses to
    // drop it.
    const float scale = std::sqrt(offset.lengthSquared() / projected.lengthSquared());
    // The double cross product is the part of the normal at right angles to the offset, so a slope
    // between the two points does not count as facing away.
    const bool facesAway = Dot(Cross(Cross(offset, normal), offset), neighborNormal) < 0;
    const Vector3f flat = projected * (facesAway ? -scale : scale);
    return {Dot(flat, plane.xAxis), Dot(flat, plane.yAxis), 0};
}

}  // namespace

std::vector<int> GetFilteredAdjacentPointIndices(int pointIndex, Span<const int> neighbors, Span<const Vector3f> points,
                                                 Span<const Vector3f> normals) {
    const PlaneBasis plane(points[pointIndex], normals[pointIndex]);
    // `placed[i]` is the cloud index of `flatPoints[i]`. The two grow together, so skipping a
    // neighbour keeps them in step.
    std::vector<int> placed;
    std::vector<Vector3f> flatPoints;
    for (const int neighbor : neighbors) {
        const Vector3f flat = Flatten(plane, normals[pointIndex], points[neighbor], normals[neighbor]);
        if (!flat.IsFinite()) continue;
        placed.push_back(neighbor);
        flatPoints.push_back(flat);
    }
    // The point itself goes last, at the origin of its plane. It has no entry in `placed`, so
    // `center` must never be used to index that list.
    const int center = static_cast<int>(flatPoints.size());
    flatPoints.push_back(Vector3f::Zero());

    std::vector<int> duplicates, kept;
    int simplexPointCount = 0;
    const std::vector<Simplex> simplices =
        GetDelaunayTriangulation(flatPoints, duplicates, simplexPointCount, DefaultDelaunayPrecision, true);
    // All z are 0, so there can be triangles or, for points on one line, segments, but no
    // tetrahedra.
    QV_REQUIRE(simplexPointCount <= 3);
    for (const Simplex& simplex : simplices) {
        // Unused slots hold 0, which is also a valid index. Without this cut, a triangle stored as
        // 2, 5, center, 0 would wrongly keep `placed[0]`.
        const Span<const int> corners(simplex.pointIndices.data(), simplexPointCount);
        if (!simplex.IsFinite() || std::find(corners.begin(), corners.end(), center) == corners.end()) continue;
        for (const int corner : corners)
            if (corner != center) kept.push_back(placed[corner]);
    }
    // A neighbour on an edge shared by two triangles has been added twice.
    SortAndDropRepeats(kept);
    return kept;
}

MeshFromPointCloud::AdjacencyLists MeshFromPointCloud::GetAllPointsAdjacentPointIndices(Span<const Simplex> simplices,
                                                                                        int pointCount) {
    AdjacencyLists lists(pointCount);
    for (const Simplex& simplex : simplices) {
        // Both orders of each pair are visited, so the lists start out mutual. A point in no
        // tetrahedron keeps an empty list.
        for (const int point : simplex.pointIndices)
            for (const int other : simplex.pointIndices)
                if (point != other && point != Simplex::Infinity && other != Simplex::Infinity)
                    lists.at(point).push_back(other);
    }
    ParallelForEach(0, pointCount, [&](int point) { SortAndDropRepeats(lists[point]); });
    return lists;
}

void MeshFromPointCloud::FilterAdjacentPointIndices(AdjacencyLists& lists, Span<const Vector3f> points,
                                                    Span<const Vector3f> normals) {
    // Each task reads and replaces only its own point's list, so the tasks do not disturb one
    // another.
    ParallelForEach(0, static_cast<int>(lists.size()), [&](int point) {
        lists[point] = GetFilteredAdjacentPointIndices(point, lists[point], points, normals);
    });
}

// Only one-way links are removed: if a names b but b does not name a, then a drops b. A mutual
// pair is never touched, so working in place gives the same result in any order.
void MeshFromPointCloud::FilterNonBidirectedAdjacentPointIndices(AdjacencyLists& lists) {
    for (int point = 0; point < std::ssize(lists); ++point)
        std::erase_if(lists[point], [&](int neighbor) { return !Contains(lists[neighbor], point); });
}

// Expects mutual lists, as only one direction of each link is checked. No list holds its own
// point, so `third` cannot equal `point`. A triangle turns up once for each order of its corners,
// six times in all, and the sorted key makes these one entry.
MeshFromPointCloud::TriangleSet MeshFromPointCloud::GetAllTrianglesPointIndicesSet(const AdjacencyLists& lists) {
    TriangleSet triangles;
    for (int point = 0; point < std::ssize(lists); ++point) {
        for (const int second : lists[point]) {
            for (const int third : lists[second]) {
                if (!Contains(lists[point], third)) continue;
                TriangleKey key{point, second, third};
                std::sort(key.begin(), key.end());
                triangles.insert(key);
            }
        }
    }
    return triangles;
}

std::vector<SimplexFace> MeshFromPointCloud::GetSizeSortedFacesFromTriangles(Span<const Simplex> simplices,
                                                                             Span<const Vector3f> points,
                                                                             const TriangleSet& triangles) {
    // A copy, as keys are struck off when their face is found.
    TriangleSet unmet = triangles;
    std::vector<FaceAndSize> found;
    for (const Simplex& simplex : simplices) {
        if (!simplex.IsFinite()) continue;
        for (int slot = 0; slot < 4; ++slot) {
            const SimplexFace face{&simplex, slot};
            const TriangleKey key = face.GetKey();
            // Nothing is erased if the triangle is not wanted or was already met from the
            // tetrahedron on its other side, so each face is recorded once. Triangles still left
            // at the end are not faces of any tetrahedron and are dropped.
            if (unmet.erase(key) == 0) continue;
            const Vector3f &a = points[key[0]], &b = points[key[1]], &c = points[key[2]];
            found.push_back({face, std::max({DistanceSquared(a, b), DistanceSquared(b, c), DistanceSquared(c, a)})});
        }
    }
    // Faces of equal size stay in the order of the simplices, which keeps the order of the seeds,
    // and so the grown surface, well defined.
    std::stable_sort(found.begin(), found.end(),
                     [](const FaceAndSize& a, const FaceAndSize& b) { return a.size < b.size; });

    std::vector<SimplexFace> faces;
    faces.reserve(found.size());
    for (const FaceAndSize& entry : found) faces.push_back(entry.face);
    return faces;
}

}  // namespace Quorvel::Geometry
