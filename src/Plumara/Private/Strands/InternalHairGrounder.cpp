#include "Plumara/Private/Strands/InternalHairGrounder.h"

#include <algorithm>

#include "Core/Array.h"
#include "Geometry/Native/PointDistanceMesh.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {
namespace {

constexpr float NegligibleAngle = 1e-5f;

/// The weights of a triangle's corners at a point on it. On a triangle without area the nearest corner takes all.
Vector3f GetBarycentricCoordinate(const std::array<Vector3f, 3>& corners, const Vector3f& point) {
    const Vector3f a = corners[0] - point, b = corners[1] - point, c = corners[2] - point;
    const Vector3f areas(Cross(b, c).length(), Cross(a, c).length(), Cross(b, a).length());
    if (const float total = areas.x() + areas.y() + areas.z(); total > 0) return areas / total;

    const float distances[] = {a.lengthSquared(), b.lengthSquared(), c.lengthSquared()};
    Vector3f weights;
    weights[static_cast<int>(std::ranges::min_element(distances) - distances)] = 1;
    return weights;
}

/// The rotation about Z that takes a frame's Y axis back to where it was.
float GetRestoringAngle(const Xform3f& before, const Xform3f& after) {
    const Vector3f oldY = before.column(1), newY = after.column(1);
    const float angle = std::acos(std::clamp(Dot(oldY.normalized(), newY.normalized()), -1.0f, 1.0f));
    return Dot(Cross(newY, oldY), before.column(2)) <= 0 ? angle : -angle;
}

void RestoreOrientations(HairBaseSA& hair, int firstStrand, Span<const Xform3f> framesBefore) {
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms().subspan(firstStrand, framesBefore.size());
    std::vector<float> angles(frames.size());
    ParallelForEach(0, frames.size(), [&](int i) { angles[i] = GetRestoringAngle(framesBefore[i], frames[i]); });
    if (std::ranges::none_of(angles, [](float angle) { return std::abs(angle) > NegligibleAngle; })) return;

    hair.SetUseStrandRotations(true);
    hair.SetStrandRotationsImpl(firstStrand, frames.size(), angles.data(), IHair::PerStrand);
    hair.InvalidateSurfaceTransforms();
}

/// A strand that grows on another takes its frame from its base's points in the base's own space, and those points
/// have only just been put into the base's new frame: frames made before that would lay the side strand elsewhere
/// as soon as any later step makes the frames again. Each round makes the frames from the points as they now are and
/// puts the points back where they were, which settles one more generation of side strands, until no frame changes.
void SettleStrandsOnStrands(IHair& hair, const IPolygonMeshSA* mesh, int firstVertex, Span<const Vector3f> points) {
    constexpr int MostGenerations = 10;
    std::vector<Xform3f> frames(hair.ReadStrandToObjectTransforms().begin(), hair.ReadStrandToObjectTransforms().end());
    for (int round = 0; round < MostGenerations; ++round) {
        hair.InvalidateGeometryCache();
        hair.ValidateStrandToObjectTransforms(mesh, true);
        const Span<const Xform3f> settled = hair.ReadStrandToObjectTransforms();
        if (std::ranges::equal(settled, frames)) return;
        frames.assign(settled.begin(), settled.end());
        hair.SetVertices(firstVertex, points.size(), points.data(), IHair::Object);
    }
}

}  // namespace

void InternalHairGrounder::UpdateSurfaceDependencies(IHair& hair, const IPolygonMeshSA* mesh,
                                                     const UpdateSurfaceDependenciesParams& params) {
    const int first = params.firstStrandIndex, strandCount = hair.GetStrandCount();
    if (!mesh || mesh->GetTriangleCount() == 0 || !hair.HasSurfaceDependency() || first >= strandCount) return;
    if (!QV_VERIFY(first >= 0)) return;
    if (!params.applyToRoot.empty() && std::ssize(params.applyToRoot) != strandCount)
        QV_THROW(Logic, "params.applyToRoot.empty() || int( params.applyToRoot.size() ) == strandCount");

    const int count = strandCount - first;
    std::vector<MeshSurfacePosition> roots(count, {NoRootFace, {}});
    std::vector<Vector3f> rootPoints(count);
    hair.GetSurfaceDependencies(first, count, roots.data());
    hair.GetRootPositionsInObjectSpace(first, count, rootPoints.data());
    const auto isChosen = [&](int i) {
        return !IsRootedOnStrand(roots[i]) && (params.applyToRoot.empty() || params.applyToRoot[i]);
    };

    // Roots that an operator has moved lie close to the surface, where a fixed tolerance would choose between faces
    // by a length of its own and not by one of the hair's: a groom grown at another scale would find other faces.
    const Geometry::PointDistanceMesh surface(*mesh, Xform3f::Identity(), true,
                                              Geometry::PointDistanceMesh::Tolerance::Relative);
    ParallelForEach(0, count, [&](int i) {
        if (!isChosen(i) || !rootPoints[i].IsFinite()) return;
        Vector3f closest;
        surface.GetDistance(rootPoints[i], closest, roots[i].faceIndex);
        roots[i].barycentricCoordinate =
            GetBarycentricCoordinate(mesh->GetTriangleVertices(roots[i].faceIndex), closest);
    });
    SetSurfaceDependenciesPreservingStrandPoints(hair, roots, first, mesh, params.updateStrandRotations);

    if (!params.moveRootsToSurface) return;
    hair.WriteVertices();
    ParallelForEach(0, count, [&](int i) {
        const Vector3f origin;
        if (isChosen(i) && hair.GetStrandPointCount(first + i) > 0)
            hair.SetStrandPoints(first + i, 0, 1, &origin, IHair::Strand);
    });
}

void InternalHairGrounder::SetSurfaceDependenciesPreservingStrandPoints(IHair& hair,
                                                                        Span<const MeshSurfacePosition> positions,
                                                                        int firstStrandIndex,
                                                                        const IPolygonMeshSA* mesh,
                                                                        bool updateStrandRotations) {
    auto& base = dynamic_cast<HairBaseSA&>(hair);
    const int firstVertex = hair.GetStrandFirstVertexIndex(firstStrandIndex);
    if (firstVertex < 0 || firstVertex > hair.GetVertexCount()) return;

    const int vertexCount = hair.GetVertexCount() - firstVertex;
    auto points = Core::Array<Vector3f>::Uninitialized(vertexCount);
    if (!hair.GetVertices(firstVertex, vertexCount, points.data(), IHair::Object)) return;

    std::vector<Xform3f> framesBefore;
    if (updateStrandRotations && hair.HasStrandToObjectTransforms()) {
        framesBefore.resize(positions.size());
        hair.GetStrandToObjectTransforms(firstStrandIndex, positions.size(), framesBefore.data());
    }

    hair.SetSurfaceDependencies(firstStrandIndex, positions.size(), positions.data());
    base.UpdateStrandTransformationsFromDistributionMesh(mesh, firstStrandIndex, positions.size(), true, true);
    if (!framesBefore.empty()) RestoreOrientations(base, firstStrandIndex, framesBefore);
    hair.ValidateStrandToObjectTransforms(mesh, true);
    hair.SetVertices(firstVertex, vertexCount, points.data(), IHair::Object);
    if (hair.HasStrandToObjectTransforms() &&
        std::ranges::any_of(positions, [](const MeshSurfacePosition& root) { return IsRootedOnStrand(root); }))
        SettleStrandsOnStrands(hair, mesh, firstVertex, points);
}

}  // namespace Quorvel::Plumara
