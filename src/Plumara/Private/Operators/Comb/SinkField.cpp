/*
 * Gives each mesh vertex a direction blended from its two nearest sinks, and turns it back into
 * object space as the mesh deforms. Compute ties each vertex to a triangle, finds its sinks and
 * stores the direction in that triangle's frame. GetObjectSpaceDirections applies the present
 * frame of the same triangle, so both go through ForEachVertexFrame with the same associations.
 * The stored arrays must fit the mesh, which Fits checks, before the directions are read.
 */
#include "Plumara/Private/Operators/Comb/SinkField.h"

#include <algorithm>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plumara {
namespace {

// Not of unit length: the vector grows with the distance to the sink. Directional is scaled by
// that distance so that it weighs like the other types when two sinks are blended.
Vector3f GetDirectionAt(const SinkField::Sink& sink, const Vector3f& point) {
    switch (sink.type) {
        case SinkType::Inward: return sink.position - point;
        case SinkType::Directional: return sink.direction * Distance(point, sink.position);
        default: return point - sink.position;
    }
}

/// Calls `visit(vertex, frame)`, in parallel, with the frame at the middle of each vertex's triangle.
template <class Visitor>
void ForEachVertexFrame(const IPolygonMeshSA& mesh, Span<const int> triangles, Visitor visit) {
    // Without triangles, the associations would name triangles that are not there.
    if (mesh.GetTriangleCount() == 0) return;
    const std::shared_ptr<void> normals = mesh.CreateVertexNormalContext();
    ParallelForEach(0, triangles.size(), [&](int vertex) {
        visit(vertex,
              GetFaceToObjectTransform(mesh, triangles[vertex], Vector3f::Filled(1 / 3.0f), nullptr, normals.get()));
    });
}

}  // namespace

void SinkField::Compute(const IPolygonMeshSA& mesh, Span<const Sink> sinks) {
    faceAssociations.assign(mesh.GetVertexCount(), 0);
    for (int triangle = 0; triangle < mesh.GetTriangleCount(); ++triangle) {
        const Geometry::Vector3i corners = mesh.GetTriangleVertexIndices(triangle);
        // The last triangle to list a vertex wins: one shared by triangles 2 and 5 gets 5, and one
        // in no triangle keeps 0.
        for (int corner = 0; corner < 3; ++corner) faceAssociations.at(corners[corner]) = triangle;
    }

    std::vector<Vector3f> positions;
    for (const Sink& sink : sinks) positions.push_back(sink.position);
    const Geometry::OwningNearestNeighborFinderCommon<3> finder(std::move(positions));

    directions.assign(faceAssociations.size(), {});
    influences.assign(faceAssociations.size(), {});
    ForEachVertexFrame(mesh, faceAssociations, [&](int vertex, const Xform3f& frame) {
        const Vector3f point = mesh.GetVertex(vertex);
        size_t nearest[2] = {};
        float distancesSquared[2] = {};
        const bool hasTwo = finder.FindClosestSettlingTies(point, 2, nearest, distancesSquared) == 2;
        const int first = static_cast<int>(nearest[0]), second = hasTwo ? static_cast<int>(nearest[1]) : first;
        // Distances of 1 and 2 give the second sink 1 / (1 + 4) = 0.2. A lone sink fills both
        // places, with a blend of 0.
        const float blend = hasTwo ? Saturate(distancesSquared[0] / (distancesSquared[0] + distancesSquared[1])) : 0;

        influences[vertex] = {{first, second}, blend};
        const Vector3f direction =
            Lerp(GetDirectionAt(sinks[first], point), GetDirectionAt(sinks[second], point), blend);
        directions[vertex] = TransformVector(Inverse(frame), direction);
    });
}

bool SinkField::Fits(const IPolygonMeshSA& mesh) const {
    const size_t vertexCount = mesh.GetVertexCount();
    const auto isOnMesh = [count = mesh.GetTriangleCount()](int triangle) { return triangle >= 0 && triangle < count; };
    return directions.size() == vertexCount && faceAssociations.size() == vertexCount &&
           influences.size() == vertexCount && std::ranges::all_of(faceAssociations, isOnMesh);
}

std::vector<Vector3f> SinkField::GetObjectSpaceDirections(const IPolygonMeshSA& mesh) const {
    std::vector<Vector3f> turned(directions.size());
    ForEachVertexFrame(mesh, faceAssociations, [&](int vertex, const Xform3f& frame) {
        turned[vertex] = TransformVector(frame, directions[vertex]);
    });
    return turned;
}

}  // namespace Quorvel::Plumara
