// The check of a hair's layout, and the change from roots on triangles to roots on polygons.

#include <algorithm>

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Vector2d;
using Geometry::Vector3d;

/// The (u, v) in the unit square at which a bilinear quad comes closest to a point.
///
/// Gauss-Newton from the middle: exact in one step on a parallelogram, and indifferent to how the quad lies in space
/// and to whether it is flat.
Vector2f InvertBilinear(const Vector3d (&corners)[4], const Vector3d& point) {
    constexpr int MaxStepCount = 24;
    constexpr double SettledStepSquared = 1e-16;

    const Vector3d alongU = corners[1] - corners[0], alongV = corners[3] - corners[0];
    const Vector3d twist = corners[0] - corners[1] + corners[2] - corners[3];
    Vector2d uv(0.5, 0.5);
    for (int i = 0; i < MaxStepCount; ++i) {
        const Vector3d du = alongU + twist * uv.y(), dv = alongV + twist * uv.x();
        const Vector3d residual = point - (corners[0] + alongU * uv.x() + dv * uv.y());
        const double a = Dot(du, du), b = Dot(du, dv), c = Dot(dv, dv);
        const double ru = Dot(residual, du), rv = Dot(residual, dv);
        const Vector2d step = Vector2d(c * ru - b * rv, a * rv - b * ru) / (a * c - b * b);
        if (!step.IsFinite()) break;

        const Vector2d previous = std::exchange(uv, MinElements(MaxElements(uv + step, {}), Vector2d(1, 1)));
        if (DistanceSquared(uv, previous) < SettledStepSquared) break;
    }
    return Vector2f(uv);
}

/// A polygon root keeps its position along the base strand in a fractional part, where the tip would wrap round to
/// the root. It stays just short of the next whole number instead.
SurfacePosition ToPolygonRootOnStrand(const MeshSurfacePosition& root) {
    const float whole = std::max(std::trunc(root.barycentricCoordinate.y()), 0.0f);
    const float tip = std::nextafter(whole + 1, whole);
    return {root.faceIndex, Vector2f(std::clamp(whole + GetPositionOnBaseStrand(root), whole, tip), -1)};
}

SurfacePosition ToPolygonRoot(const IPolygonMeshSA& mesh, const MeshSurfacePosition& root) {
    const Vector3f& weights = root.barycentricCoordinate;
    if (IsRootedOnStrand(root)) return ToPolygonRootOnStrand(root);
    if (root.faceIndex < 0 || root.faceIndex >= mesh.GetTriangleCount()) return {NoRootFace, {}};

    Geometry::Vector2i polygonAndPlace;
    mesh.GetTrianglePolygonIndices(root.faceIndex, 1, &polygonAndPlace);
    const int polygon = polygonAndPlace.x(), cornerCount = mesh.GetPolygonVertexCount(polygon);
    if (cornerCount == 3) return {polygon, Vector2f(weights.y(), std::max(weights.z(), 0.0f))};
    if (cornerCount != 4) QV_THROW(Logic, "", "Assert failed");

    int vertices[4];
    mesh.GetPolygonVertexIndices(polygon, 0, 4, vertices);
    Vector3d corners[4];
    for (int corner = 0; corner < 4; ++corner) corners[corner] = Vector3d(mesh.GetVertex(vertices[corner]));
    const Vector3f point = root.Interpolate(mesh.GetTriangleVertices(root.faceIndex).data());
    return {polygon, InvertBilinear(corners, Vector3d(point))};
}

}  // namespace

bool HairBaseSA::CheckTopologyIntegrity() const {
    const StrandLayout layout = GetStrandLayout();
    const int vertexCount = GetVertexCount();
    for (int strand = 0; strand < layout.GetStrandCount(); ++strand) {
        const auto [first, count] = layout[strand];
        if (!QV_VERIFY_AS(first >= 0 && count >= 0 && count <= vertexCount - first,
                          "int( strandTopology.startingVertexIndex + strandTopology.vertexCount ) <= vertexCount"))
            return false;
    }
    return true;
}

bool HairBaseSA::ConvertToNgonSurfaceDependency(const IPolygonMeshSA& distributionMesh) {
    const Span<const MeshSurfacePosition> triangleRoots = ReadSurfaceDependencies();
    const int strandCount = GetStrandCount();
    if (!HasSurfaceDependency() || triangleRoots.size() < strandCount) return false;

    auto roots = Core::Array<SurfacePosition>::Uninitialized(strandCount);
    ParallelForEach(0, strandCount,
                    [&](int strand) { roots[strand] = ToPolygonRoot(distributionMesh, triangleRoots[strand]); });

    SetUseSurfaceDependency2Impl(true);
    if (!SetSurfaceDependencies2Impl(0, strandCount, roots.data())) return false;
    SetUseSurfaceDependency(false);
    return true;
}

}  // namespace Quorvel::Plumara
