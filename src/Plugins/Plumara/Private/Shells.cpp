#include "Plugins/Plumara/Private/Shells.h"

#include "Core/OperatorDefinition.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plugins/HostTriangleMeshAccess.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plugins::Plumara {

namespace {

/// A shell read once, so that the loop over strands asks the host nothing.
struct ShellGeometry {
    /// The vertices of each triangle; any of them -1 when one names no vertex.
    std::vector<Geometry::Vector3i> triangles;
    std::vector<HostVector> positions, normals;
    Xform3f objectToWorld;
};

ShellGeometry ReadShell(const HostTriangleMesh& mesh, const Xform3f& objectToWorld) {
    const HostTriangleMeshAccess access(mesh);
    const HostTriangleMeshAccessHandle handle = *access.GetAccessHandle();
    ShellGeometry shell;
    shell.objectToWorld = objectToWorld;
    if (!IsBeingEdited(handle)) return shell;
    const int vertexCount = GetVertexCount(handle);
    shell.positions.resize(vertexCount);
    shell.normals.resize(vertexCount);
    for (int vertex = 0; vertex < vertexCount; ++vertex) {
        shell.positions[vertex] = GetVertex(handle, vertex);
        shell.normals[vertex] = GetVertexNormalDirection(handle, vertex);
    }
    shell.triangles.resize(std::max(GetTriangleFaceCount(handle), 0));
    for (int triangle = 0; triangle < int(shell.triangles.size()); ++triangle) {
        for (int corner = 0; corner < 3; ++corner) {
            const int vertex = GetFaceVertex(handle, triangle, corner);
            shell.triangles[triangle][corner] = vertex >= 0 && vertex < vertexCount ? vertex : -1;
        }
    }
    return shell;
}

/// The point of a shell and its normal at a surface position, in the shell's space; false when it is not on the shell.
bool GetShellPoint(const ShellGeometry& shell, const MeshSurfacePosition& root, Vector3f& point, Vector3f& normal) {
    if (root.faceIndex < 0 || root.faceIndex >= int(shell.triangles.size())) return false;
    const Geometry::Vector3i corners = shell.triangles[root.faceIndex];
    if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0) return false;
    const HostVector weights = GetHostValue(root.barycentricCoordinate);
    point = GetCommonValue(BlendCorners(weights, [&](int corner) { return shell.positions[corners[corner]]; }));
    normal = Quorvel::Plumara::GetDirectionOrXAxis(
        GetCommonValue(BlendCorners(weights, [&](int corner) { return shell.normals[corners[corner]]; })));
    return true;
}

/// Lays a strand from its root, which `points` starts with, through the place of the root on each shell in turn. A
/// shell without that place repeats the point before; with `cutPenetrating`, a strand whose next step runs against the
/// shell's normal stops at the point before it.
void PassThroughShells(Span<Vector3f> points, Span<const ShellGeometry> shells, const MeshSurfacePosition& root,
                       const Xform3f& worldToStrand, bool cutPenetrating) {
    for (int k = 1; k < points.size(); ++k) {
        const ShellGeometry& shell = shells[k - 1];
        Vector3f shellPoint, shellNormal;
        if (!GetShellPoint(shell, root, shellPoint, shellNormal)) {
            points[k] = points[k - 1];
            continue;
        }
        const Xform3f shellToStrand = worldToStrand * shell.objectToWorld;
        const Vector3f candidate = shellToStrand * shellPoint;
        const Vector3f direction = Quorvel::Plumara::GetDirectionOrXAxis(candidate - points[k - 1]);
        if (cutPenetrating && Dot(direction, TransformVector(shellToStrand, shellNormal)) < 0) {
            for (int rest = k; rest < points.size(); ++rest) points[rest] = points[k - 1];
            return;
        }
        points[k] = candidate;
    }
}

}  // namespace

const Core::OperatorDefinition& Shells::GetOperatorDefinition() {
    static const Core::OperatorDefinition definition(OperatorName, Quorvel::Plumara::OperatorType::Shells,
                                                     {{CutPenetrParameterName, Core::ParameterType::Bool, false}});
    return definition;
}

void Shells::AddShellMesh(std::shared_ptr<const HostTriangleMesh> mesh, const Xform3f& objectToWorld) {
    shellMeshes_.push_back({std::move(mesh), objectToWorld});
}

void Shells::Compute() {
    if (shellMeshes_.empty() || !output_.HasSurfaceDependency()) return;
    QV_PROFILE_FUNCTION();
    std::vector<ShellGeometry> shells;
    for (const ShellMesh& shell : shellMeshes_) shells.push_back(ReadShell(*shell.mesh, shell.objectToWorld));

    const int pointCount = int(shells.size()) + 1;
    const int strandCount = output_.GetStrandCount();
    std::vector<MeshSurfacePosition> roots(strandCount, MeshSurfacePosition{-1, {}});
    if (!output_.GetSurfaceDependencies(0, strandCount, roots.data())) roots.assign(strandCount, {-1, {}});
    // Both are read before the vertices are resized: the input may be the output itself.
    const Span<const Xform3f> strandToObjectSpan = output_.ReadStrandToObjectTransforms();
    const std::vector<Xform3f> strandToObject(strandToObjectSpan.begin(), strandToObjectSpan.end());
    std::vector<Vector3f> rootPoints(strandCount);
    const int inputStrandCount = std::min(input_.GetStrandCount(), strandCount);
    input_.ReadStrandToObjectTransforms();  // Converting points reads them; build them before the loop.
    ParallelForEach(0, inputStrandCount,
                    [&](int strand) { input_.GetStrandPoints(strand, 0, 1, &rootPoints[strand], IHair::Strand); });

    output_.SetVertexCount(strandCount * pointCount);
    if (!output_.HasStrandTopology()) output_.SetGlobalStrandPointCount(pointCount);
    // Every point is written anew, so there is nothing to convert.
    output_.SetCoordinateSpaceInternal(IHair::Strand);
    const Span<Vector3f> vertices = output_.WriteVertices();
    const Span<Quorvel::Plumara::StrandTopology> topologies =
        output_.HasStrandTopology() ? output_.WriteStrandTopologies() : Span<Quorvel::Plumara::StrandTopology>();

    const Xform3f worldToHair = Inverse(hairObjectToWorld_);
    ParallelForEach(0, strandCount, [&](int strand) {
        const int first = strand * pointCount;
        if (strand < topologies.size()) topologies[strand] = {first, pointCount};
        const Span<Vector3f> points = vertices.subspan(first, pointCount);
        points[0] = rootPoints[strand];

        const Xform3f worldToStrand =
            strand < int(strandToObject.size()) ? Inverse(strandToObject[strand]) * worldToHair : worldToHair;
        PassThroughShells(points, shells, roots[strand], worldToStrand, cutPenetratingStrands_);
    });
    output_.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plugins::Plumara
