/*
 * Builds a triangle surface from a point cloud by way of its Delaunay triangulation, then answers
 * nearest-point queries on it. Control runs from `TryCreate` through `FindFaces`, which works on a
 * rescaled copy of the points and takes flat triangles, the convex hull or a grown surface,
 * whichever the triangulation allows. A grown surface starts from seed faces, which point into the
 * vector of simplices, so that vector has to stay alive and in place until the faces have been
 * turned into point indices. Those indices fit the caller's unscaled points, which the finished
 * mesh views.
 */
#include "Geometry/Native/Triangulation/MeshFromPointCloud.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Geometry/Native/Triangulation/Delaunay.h"
#include "Geometry/Native/Triangulation/SurfaceBuilder.h"

namespace Quorvel::Geometry {
namespace {

using Mesh = MeshFromPointCloud;
using Face = Mesh::Face;

/// The slot of a simplex that a search has not found.
constexpr int NoSlot = 4;

// Gives 4, which is `NoSlot`, when no slot holds the value, since the end lies four past the
// beginning.
template <class T>
int FindSlot(const std::array<T, 4>& slots, const T& value) {
    return static_cast<int>(std::find(slots.begin(), slots.end(), value) - slots.begin());
}

// Takes the first three indices, so it serves both a face and a flat simplex whose fourth slot is
// unused. None may be `Simplex::Infinity`, as -1 would turn into a huge unsigned index.
template <class Indices>
Face ToFace(const Indices& indices) {
    return {static_cast<unsigned>(indices[0]), static_cast<unsigned>(indices[1]), static_cast<unsigned>(indices[2])};
}

std::vector<SimplexFace> FindSeedFaces(Span<const Simplex> simplices, Span<const Vector3f> points,
                                       Span<const Vector3f> normals, Span<const int> duplicates,
                                       Mesh::CreationMethod method) {
    if (method == Mesh::NearestNeighbourFaces)
        return Mesh::FindNearestNeighbourMinSizeFaces(simplices, points, duplicates);
    // The method is looked at only when a surface has to be grown: a flat or convex cloud never
    // gets here.
    if (method != Mesh::FilteredNeighbourhoodFaces) QV_THROW(Logic, "");

    // The order matters. Filtering each point by its own tangent plane can leave a neighbour on
    // one side only, and the next step removes such one-way links, because the search for
    // triangles relies on mutual lists.
    Mesh::AdjacencyLists lists = Mesh::GetAllPointsAdjacentPointIndices(simplices, points.size());
    Mesh::FilterAdjacentPointIndices(lists, points, normals);
    Mesh::FilterNonBidirectedAdjacentPointIndices(lists);
    return Mesh::GetSizeSortedFacesFromTriangles(simplices, points, Mesh::GetAllTrianglesPointIndicesSet(lists));
}

// Seeds are tried in the order given, and what the builder accepts depends on the faces it already
// has, so another order can give another surface. Entries without a simplex stand for points that
// have no seed.
std::vector<Face> GrowSurface(Span<const Vector3f> points, const std::vector<SimplexFace>& seeds) {
    Mesh::SurfaceBuilder builder(points);
    for (const SimplexFace& seed : seeds)
        if (seed.simplexPtr) builder.TryAddFace(seed);
    builder.Expand(Mesh::SurfaceBuilder::Unlimited);

    // `GetKey` sorts the indices, so each face lists its points in ascending order and its winding
    // carries no orientation.
    std::vector<Face> faces;
    for (const SimplexFace& face : builder.GetFaces()) faces.push_back(ToFace(face.GetKey()));
    return faces;
}

/// The points scaled by the power of two that brings their extent to between one and two; empty if they have no extent
/// or one that is not finite. Every sum, product and quotient of their coordinates then scales exactly, so no choice
/// changes, while squared lengths and the products of edges, which reach the fourth power of a length, stay within
/// the range of a float.
std::vector<Vector3f> ScaleToUnitExtent(Span<const Vector3f> points) {
    // Double, because the difference of two finite floats can exceed the range of a float: from
    // -3e38 to 3e38 is 6e38.
    double extent = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const auto [low, high] = std::ranges::minmax(points, {}, [&](const Vector3f& point) { return point[axis]; });
        extent = std::max(extent, static_cast<double>(high[axis]) - low[axis]);
    }
    // Points that all coincide give an extent of 0. The caller then goes on with the points as
    // they were given.
    if (!(extent > 0) || !std::isfinite(extent)) return {};
    // In double, as the factor for an extent of a few smallest floats is beyond the range of a float.
    const double factor = std::ldexp(1.0, -std::ilogb(extent));
    // An extent of 6 has the binary exponent 2, so the factor is 0.25 and the scaled extent 1.5.
    std::vector<Vector3f> scaled;
    scaled.reserve(points.size());
    for (const Vector3f& point : points)
        scaled.push_back(Vector3f::Generate([&](int axis) { return static_cast<float>(point[axis] * factor); }));
    return scaled;
}

std::vector<Face> FindFaces(Span<const Vector3f> givenPoints, Span<const Vector3f> normals,
                            Mesh::CreationMethod method) {
    if (givenPoints.size() < 3) return {};
    // Three distinct points are a triangle without any triangulation, even when they lie on one
    // line; `GetNearestFaceInfo` copes with such a face. If two of them coincide, the general path
    // below decides.
    if (givenPoints.size() == 3 && givenPoints[0] != givenPoints[1] && givenPoints[1] != givenPoints[2] &&
        givenPoints[0] != givenPoints[2])
        return {Face{0, 1, 2}};

    const std::vector<Vector3f> scaledPoints = ScaleToUnitExtent(givenPoints);
    const Span<const Vector3f> points = scaledPoints.empty() ? givenPoints : Span<const Vector3f>(scaledPoints);

    std::vector<int> duplicates;
    int dimension = 0;
    // The call fills in `duplicates` and `dimension`, the number of points in each simplex: 3 for
    // a flat cloud, 4 for one with volume. Any other value leaves `faces` empty, and `TryCreate`
    // then returns null.
    const std::vector<Simplex> simplices = GetDelaunayTriangulation(
        points, duplicates, dimension, DefaultDelaunayPrecision, false, SurfaceDelaunayTieShare);
    std::vector<Face> faces;
    if (dimension == 3) {
        for (const Simplex& simplex : simplices)
            if (simplex.IsFinite()) faces.push_back(ToFace(simplex.pointIndices));
    } else if (dimension == 4 &&
               !Mesh::TryGetConvexHullFaces(points.size(), static_cast<int>(duplicates.size()), simplices, faces)) {
        faces = GrowSurface(points, FindSeedFaces(simplices, points, normals, duplicates, method));
    }
    return faces;
}

/// Of edges as long as each other, each point takes the one of the least point indices, and of its records the first.
std::vector<SimplexFaceEdge> FindShortestEdges(Span<const Simplex> simplices, Span<const Vector3f> points) {
    const SizeTie tie(points);
    std::vector<SimplexFaceEdge> edges(points.size());
    std::vector<float> squaredLengths(points.size());
    // Offers an edge to both of its ends. The same edge seen from another tetrahedron has an equal
    // key and so never replaces the record already held.
    const auto consider = [&](const SimplexFaceEdge& edge) {
        const EdgeKey ends = edge.GetKey();
        const float squaredLength = DistanceSquared(points[ends[0]], points[ends[1]]);
        for (const int end : ends) {
            // The null test must come first: an untouched entry has length 0, which no real edge
            // could beat.
            if (edges[end].simplexPtr && !tie.GoesBefore(squaredLength, ends, squaredLengths[end], edges[end].GetKey()))
                continue;
            edges[end] = edge;
            squaredLengths[end] = squaredLength;
        }
    };
    for (const Simplex& simplex : simplices) {
        // A simplex at infinity holds the index -1, which must not be used to look up a point.
        if (!simplex.IsFinite()) continue;
        // Each pair of left-out slots names the edge between the other two, so the six pairs cover
        // the six edges: leaving out 0 and 1 gives the edge of slots 2 and 3.
        for (int faceIndex = 0; faceIndex < 4; ++faceIndex)
            for (int edgeIndex = faceIndex + 1; edgeIndex < 4; ++edgeIndex) consider({&simplex, faceIndex, edgeIndex});
    }
    return edges;
}

NearestFaceInfo GetFaceInfo(const Face& face, const Vector3f& weights) {
    return {{static_cast<int>(face[0]), static_cast<int>(face[1]), static_cast<int>(face[2])},
            {weights[0], weights[1], weights[2]}};
}

/// Weight 1 on the nearest corner of any of the faces.
NearestFaceInfo FindNearestCorner(Span<const Face> faces, Span<const Vector3f> points, const Vector3f& point,
                                  float* distance) {
    // This start value is the answer when no squared distance is below infinity, for instance when
    // squaring overflows. `faces` must not be empty.
    NearestFaceInfo nearest = GetFaceInfo(faces.front(), {1, 0, 0});
    float least = std::numeric_limits<float>::infinity();
    for (const Face& face : faces) {
        for (int corner = 0; corner < 3; ++corner) {
            if (const float squared = DistanceSquared(point, points[face[corner]]); squared < least) {
                least = squared;
                nearest = GetFaceInfo(face, Matrix3f::Identity().column(corner));
            }
        }
    }
    if (distance) *distance = std::sqrt(least);
    return nearest;
}

}  // namespace

template <class T>
std::shared_ptr<T> MeshFromPointCloud::TryCreate(std::vector<Vector3f>& points, Span<const Vector3f> normals,
                                                 CreationMethod method) {
    // The points are moved from only once faces are known, so a null result leaves the caller's
    // vector as it was.
    std::vector<Face> faces = FindFaces(points, normals, method);
    if (faces.empty()) return nullptr;
    if constexpr (std::is_same_v<T, OwningMeshFromPointCloud>) {
        return std::make_shared<T>(std::move(points), std::move(faces));
    } else {
        return std::make_shared<T>(points, std::move(faces));
    }
}

// The template's body is in this source file, so other files can link only to the instantiations
// listed here.
template std::shared_ptr<MeshFromPointCloud> MeshFromPointCloud::TryCreate(std::vector<Vector3f>&, Span<const Vector3f>,
                                                                           CreationMethod);
template std::shared_ptr<OwningMeshFromPointCloud> MeshFromPointCloud::TryCreate(std::vector<Vector3f>&,
                                                                                 Span<const Vector3f>, CreationMethod);

// The distance mesh is built from the member `faces_`, as the parameter has been moved from by
// then. This relies on `faces_` being declared before `distanceMesh_`.
MeshFromPointCloud::MeshFromPointCloud(Span<const Vector3f> points, std::vector<Face> faces)
    : points_(points),
      faces_(std::move(faces)),
      distanceMesh_(points, faces_, Xform3f::Identity(), PointDistanceMesh::Tolerance::Exact) {}

NearestFaceInfo MeshFromPointCloud::GetNearestFaceInfo(const Vector3f& point, float* distance) const {
    Vector3f closest;
    int faceIndex = -1;
    const float found = distanceMesh_.GetDistance(point, closest, faceIndex);
    // The search passes over faces without area, so it finds nothing when there are no others.
    if (!std::isfinite(found)) return FindNearestCorner(faces_, points_, point, distance);
    if (distance) *distance = found;

    const Face& face = faces_[faceIndex];
    const Vector3f &a = points_[face[0]], &b = points_[face[1]], &c = points_[face[2]];
    // The area of the triangle that the closest point forms with one edge. Divided by the sum of
    // all three, it is the weight of the corner opposite that edge: at corner a, the edge from b
    // to c gives the whole area and the weights are 1, 0, 0.
    const auto area = [&](const Vector3f& p, const Vector3f& q) {
        return Cross(p - closest, q - closest).length() / 2;
    };
    const Vector3f areas(area(b, c), area(a, c), area(b, a));
    const Vector3f weights = areas / (areas[0] + areas[1] + areas[2]);
    // Areas that are all zero divide to NaN. The cross product is tested as well, because rounding
    // can leave finite but meaningless weights on a face without area.
    if (weights.IsFinite() && Cross(b - a, c - a) != Vector3f::Zero()) return GetFaceInfo(face, weights);
    // The distance has been written above, so only the corner is wanted here.
    return FindNearestCorner({&face, 1}, points_, point, nullptr);
}

bool MeshFromPointCloud::TryGetConvexHullFaces(int pointCount, int duplicateCount, Span<const Simplex> simplices,
                                               std::vector<Face>& faces) {
    std::vector<bool> isOnHull(pointCount);
    std::vector<Face> hull;
    for (const Simplex& simplex : simplices) {
        // A simplex that holds the point at infinity stands on a hull face, made up of its other
        // three points.
        const int slot = FindSlot(simplex.pointIndices, Simplex::Infinity);
        if (slot == NoSlot) continue;
        hull.push_back(ToFace(SimplexFace{&simplex, slot}.GetPointIndices()));
        for (const unsigned point : hull.back()) isOnHull[point] = true;
    }
    // Duplicates belong to no simplex and are never marked, so they are taken off the total. The
    // corners of a cube with its centre are 9 points of which 8 are marked, so the answer is false
    // and `faces` stays untouched.
    if (std::count(isOnHull.begin(), isOnHull.end(), true) != pointCount - duplicateCount) return false;
    faces = std::move(hull);
    return true;
}

std::vector<SimplexFaceEdge> MeshFromPointCloud::GetAdjacentFaceEdges(const SimplexFaceEdge& edge, bool includeEdge) {
    std::vector<SimplexFaceEdge> res;
    if (includeEdge) res.push_back(edge);

    // Each tetrahedron around the edge has two faces on it: the walk enters by one and leaves by the other.
    SimplexFaceEdge exit{edge.simplexPtr, edge.edgeIndex, edge.faceIndex};
    // `exit.faceIndex` is the slot across which the walk leaves, and `exit.edgeIndex` holds the
    // third point of the face it leaves by. Starting from face 0 and edge 1, the edge joins slots
    // 2 and 3, and the first exit is face 1 with slot 0 as its third point. Tetrahedra at infinity
    // are walked through too, which closes the ring around a hull edge; only their infinite faces
    // are left out of the result.
    while (true) {
        if (exit.GetThirdPointIndex() != Simplex::Infinity) res.push_back(exit);
        const Simplex* neighborPtr = exit.simplexPtr->neighbors[exit.faceIndex];
        QV_REQUIRE(neighborPtr != nullptr);
        // Links are compared by address, so the edge must refer to a simplex in the
        // triangulation's own storage, not to a copy.
        const int entrySlot = FindSlot(neighborPtr->neighbors, exit.simplexPtr);
        if (entrySlot == NoSlot) QV_THROW(Logic, "neighborSimplexAdjFaceIndex != 4");
        // In the neighbour, the next face is the one opposite the third point of the face just
        // crossed. The point at `entrySlot`, which the two tetrahedra do not share, becomes the
        // new third point.
        const int exitSlot = FindSlot(neighborPtr->pointIndices, exit.GetThirdPointIndex());
        if (exitSlot == NoSlot) QV_THROW(Logic, "neighborFaceAdjFaceIndex != 4");
        // The face that leads back into the first tetrahedron is the edge's own, so stopping
        // before it is added keeps it from appearing twice.
        if (neighborPtr->neighbors[exitSlot] == edge.simplexPtr) break;
        exit = {neighborPtr, exitSlot, entrySlot};
    }
    if (res.size() <= (includeEdge ? 1 : 0)) QV_THROW(Logic, "res.size() > ( includeEdge ? 1 : 0 )");
    return res;
}

std::vector<SimplexFace> MeshFromPointCloud::FindNearestNeighbourMinSizeFaces(Span<const Simplex> simplices,
                                                                              Span<const Vector3f> points,
                                                                              Span<const int> duplicates) {
    const std::vector<SimplexFaceEdge> minSizeEdgesByPoint = FindShortestEdges(simplices, points);
    // A duplicate is in no tetrahedron, so it can have received no edge.
    for (const int pointIndex : duplicates) QV_REQUIRE(minSizeEdgesByPoint[pointIndex].simplexPtr == nullptr);

    // Of faces as small as each other, the one of the least point indices.
    const SizeTie tie(points);
    std::vector<SimplexFace> faces(points.size());
    for (int point = 0; point < points.size(); ++point) {
        if (!minSizeEdgesByPoint[point].simplexPtr) continue;
        const std::vector<SimplexFaceEdge> candidates = GetAdjacentFaceEdges(minSizeEdgesByPoint[point], true);
        const SimplexFaceEdge* best = &candidates.front();
        // The size leaves out the shared edge. That is the shortest at this point, ties aside, so
        // it cannot be the longest of a candidate.
        float bestSize = best->GetFaceSize(points);
        for (const SimplexFaceEdge& candidate : candidates) {
            const float size = candidate.GetFaceSize(points);
            if (!tie.GoesBefore(size, candidate.GetFace().GetKey(), bestSize, best->GetFace().GetKey())) continue;
            best = &candidate;
            bestSize = size;
        }
        // Indexed by point, with a null face where there is no edge. Neighbouring points may well
        // name the same triangle.
        faces[point] = best->GetFace();
    }
    return faces;
}

}  // namespace Quorvel::Geometry
