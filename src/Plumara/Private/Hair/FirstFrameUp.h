#pragma once

// What the first frame of a strand is set up against. Header-only, and through the hair's virtual operations alone: the
// renderer's translator, which does not link the engine, starts its ribbons where the hair's frames start.

#include <vector>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {

/// The step along a strand's first segment that has a length, from at least two points: points that repeat the root
/// have none. Zero where every point repeats it.
inline Vector3f GetFirstStep(Span<const Vector3f> points) {
    int end = 1;
    while (end + 1 < points.size() && points[end] == points[0]) ++end;
    return points[end] - points[0];
}

/// The up direction of the first frame of a strand that has a frame of its own, in that frame, from its points there:
/// the Y axis, or the Z axis where the strand starts along Y.
inline Vector3f GetUpInOwnFrame(Span<const Vector3f> points) {
    return points.size() < 2 ? Vector3f(0, 0, 1) : GetUpDirectionFor(GetDirectionOrXAxis(GetFirstStep(points)));
}

/// The up direction of the first frame of a strand without a frame of its own: along the edge of its root's triangle
/// from the second corner to the first, or Z where it has no root on `mesh`, which may be null.
inline Vector3f GetUpOnRoot(const IHair& hair, int strand, const IPolygonMeshSA* mesh) {
    MeshSurfacePosition root;
    if (!mesh || !hair.HasSurfaceDependency() || !hair.GetSurfaceDependencies(strand, 1, &root) ||
        !IsRootedOnMesh(root, mesh->GetTriangleCount())) {
        return {0, 0, 1};
    }
    const auto corners = mesh->GetTriangleVertices(root.faceIndex);
    return GetDirectionOrXAxis(corners[0] - corners[1]);
}

/// The up direction of a strand's first frame, in its strand space: `GetUpInOwnFrame` for a hair with strand frames,
/// else `GetUpOnRoot`.
inline Vector3f GetFirstFrameUp(const IHair& hair, int strand, const IPolygonMeshSA* mesh) {
    if (!hair.HasStrandToObjectTransforms()) return GetUpOnRoot(hair, strand, mesh);
    // The whole strand is read only where its root is repeated.
    Vector3f start[2];
    if (!hair.GetStrandPoints(strand, 0, 2, start, IHair::Strand)) return GetUpInOwnFrame({});
    int count = 0;
    if (start[1] != start[0] || !hair.GetStrandPointCounts(strand, 1, &count) || count <= 2)
        return GetUpInOwnFrame(Span<const Vector3f>(start, 2));
    std::vector<Vector3f> points(count);
    if (!hair.GetStrandPoints(strand, 0, count, points.data(), IHair::Strand))
        return GetUpInOwnFrame(Span<const Vector3f>(start, 2));
    return GetUpInOwnFrame(points);
}

}  // namespace Quorvel::Plumara
