/*
 * Answers closest-point queries on a placed mesh by taking the query into the mesh's space,
 * searching a sphere tree there and bringing the found point back. A constructor picks the
 * precision and builds one of two trees, over copied triangles or over the caller's polygons, and
 * `GetDistance` uses whichever is set. Nothing changes after construction.
 */
#include "Geometry/Native/PointDistanceMesh.h"

#include <algorithm>

#include "Geometry/Native/IPolygonMeshSA.h"

namespace Quorvel::Geometry {

PointDistanceMesh::PointDistanceMesh(const IPolygonMeshSA& mesh, const Xform3f& transform, bool useTriangles,
                                     Tolerance tolerance)
    : transform_(transform), inverseTransform_(Inverse(transform, true)) {
    // `Exact` passes both tests and so clears both errors, `Relative` clears the absolute one
    // alone, and `Fixed` keeps the defaults.
    if (tolerance != Tolerance::Fixed) precision_.maxAbsoluteError = 0;
    if (tolerance == Tolerance::Exact) precision_.maxRelativeError = 0;
    const std::size_t faceCount = mesh.GetTriangleCount();
    QV_REQUIRE(faceCount > 0u);
    if (!useTriangles) {
        polygonDistanceData_ = SphereTree::IDistanceData<IPolygonMeshSA>::CreateDistanceData(mesh);
        // Leaves `triangleDistanceData_` null, by which `GetDistance` knows to ask the polygons.
        return;
    }
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.GetVertices(0, int(vertices.size()), vertices.data());
    std::vector<Vector3i> triangles(faceCount);
    mesh.GetTriangleVerticesIndices(0, int(faceCount), triangles.data());
    BuildOverTriangles(std::move(vertices), triangles);
}

PointDistanceMesh::PointDistanceMesh(Span<const Vector3f> vertices,
                                     const std::vector<std::array<unsigned, 3>>& triangles, const Xform3f& transform,
                                     Tolerance tolerance)
    : transform_(transform), inverseTransform_(Inverse(transform, true)) {
    if (tolerance != Tolerance::Fixed) precision_.maxAbsoluteError = 0;
    if (tolerance == Tolerance::Exact) precision_.maxRelativeError = 0;
    const std::size_t faceCount = triangles.size();
    QV_REQUIRE(faceCount > 0u);
    BuildOverTriangles({vertices.begin(), vertices.end()}, triangles);
}

template <class Triangles>
void PointDistanceMesh::BuildOverTriangles(std::vector<Vector3f> vertices, const Triangles& triangles) {
    auto mesh = std::make_shared<SphereTree::Mesh>();
    mesh->faces.reserve(triangles.size());
    for (const auto& corners : triangles) {
        const SphereTree::Face face = {std::size_t(corners[0]), std::size_t(corners[1]), std::size_t(corners[2])};
        // A negative index becomes a huge `std::size_t` and fails here as well. The check needs
        // `vertices` still filled, so they are moved into the mesh only after the loop.
        QV_REQUIRE_RANGE(std::ranges::max(face) < vertices.size());
        mesh->faces.push_back(face);
    }
    mesh->vertices = std::move(vertices);
    triangleDistanceData_ = SphereTree::IDistanceData<SphereTree::Mesh>::CreateDistanceData(*mesh);
    // Moving the pointer leaves the mesh itself at the address that `CreateDistanceData` was
    // given.
    mesh_ = std::move(mesh);
}

float PointDistanceMesh::GetDistance(const Vector3f& point, Vector3f& closestPoint, int& faceIndex) const {
    const Vector3f meshPoint = inverseTransform_ * point;
    Vector3f meshClosest;
    std::size_t face = 0;
    const float distance = triangleDistanceData_
                               ? triangleDistanceData_->GetMeshDistance(meshPoint, precision_, meshClosest, face)
                               : polygonDistanceData_->GetMeshDistance(meshPoint, precision_, meshClosest, face);
    // Only the point is brought back, not the distance: under a transform that doubles sizes, a
    // point 4 away in the caller's space is reported at 2.
    closestPoint = transform_ * meshClosest;
    faceIndex = int(face);
    return distance;
}

}  // namespace Quorvel::Geometry
