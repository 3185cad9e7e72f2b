/*
 * Builds surface frames, a topology hash and bulk lookups out of the per-polygon and per-triangle
 * accessors that a mesh class supplies. Triangle positions pass through LookUpOnTriangles and
 * polygon positions through GetFaceValue; both take a small function that fetches or blends the
 * values of one face, while the shared loop checks positions and places results. Those loops run
 * in parallel and write each result to its own index, so the accessors they call must stand being
 * called from several threads at once.
 */
#include "Geometry/Native/PolygonMeshBase.h"

#include "NativeTools/HashCombine.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Geometry {
namespace {

constexpr int MaxCornerCount = 4;

using NormalsContext = IPolygonMeshSA::GetPolygonVertexNormalsContext;

Xform3f MakeFrame(const Vector3f& point, const Vector3f& normal, const Vector3f& hint, const float* normalOffset) {
    Xform3f frame = Xform3f::LookAt(point, normal, hint);
    // An axis that comes out as exactly zero is replaced by the matching unit axis, so that no
    // column of the frame is zero. The replacement is not made perpendicular to the other two.
    for (int axis = 0; axis < 3; ++axis)
        if (frame.column(axis) == Vector3f::Zero()) frame.setColumn(axis, Xform3f::Identity().column(axis));
    // Both callers pass a normalized normal, which makes the offset a distance along it; null
    // leaves the origin on the surface.
    if (normalOffset) frame.setTranslation(frame.translation() + normal * *normalOffset);
    return frame;
}

/// The corner count of a polygon that can carry surface positions. Throws for any other.
int RequireTriangleOrQuad(const IPolygonMeshSA& mesh, int polygon) {
    // A negative index counts as zero corners and so throws without the mesh being asked. An index
    // past the last polygon is not caught here; GetFaceValue rules it out beforehand.
    const int count = polygon < 0 ? 0 : mesh.GetPolygonVertexCount(polygon);
    if (count != 3 && count != 4) QV_THROW(Logic, "");
    return count;
}

void GetCornerPositions(const IPolygonMeshSA& mesh, int polygon, int count, Vector3f* corners) {
    int indices[MaxCornerCount];
    mesh.GetPolygonVertexIndices(polygon, 0, count, indices);
    for (int k = 0; k < count; ++k) mesh.GetVertices(indices[k], 1, &corners[k]);
}

template <class ValueAt>
std::vector<Vector3f> LookUpOnTriangles(const IPolygonMeshSA& mesh, Span<const MeshSurfacePosition> positions,
                                        bool skipInvalid, ValueAt valueAt) {
    const int triangleCount = mesh.GetTriangleCount();
    const auto isValid = [&](int i) { return 0 <= positions[i].faceIndex && positions[i].faceIndex < triangleCount; };
    std::vector<Vector3f> values(positions.size());
    ParallelForEach(0, positions.size(), [&](int i) {
        if (isValid(i)) values[i] = valueAt(positions[i]);
    });
    // Closing the gaps waits until all values are there, since each place depends on how many
    // valid positions came before. For valid, invalid, valid the values a, 0, c become a, c; kept
    // never passes i, so nothing is overwritten before it is read.
    if (skipInvalid) {
        int kept = 0;
        for (int i = 0; i < positions.size(); ++i)
            if (isValid(i)) values[kept++] = values[i];
        values.resize(kept);
    }
    return values;
}

/// Interpolates what `valuesOfFace(polygon, cornerCount, values)` gives. Each range of the loop has its own copy of
/// the function, which may therefore carry scratch space.
template <class ValuesOfFace>
void GetFaceValue(const IPolygonMeshSA& mesh, Span<const SurfacePosition> positions, Vector3f* out,
                  const ValuesOfFace& valuesOfFace) {
    const int polygonCount = mesh.GetPolygonCount();
    ParallelFor(0, positions.size(), [&](int first, int last) {
        ValuesOfFace fetch = valuesOfFace;
        Vector3f corners[MaxCornerCount];
        for (int i = first; i < last; ++i) {
            const SurfacePosition& position = positions[i];
            // This test comes before the corner count is asked for, so a position without a
            // polygon is skipped and only an existing polygon of the wrong size throws.
            if (position.coordinate.y() < 0 || position.faceIndex < 0 || position.faceIndex >= polygonCount) continue;
            const int count = RequireTriangleOrQuad(mesh, position.faceIndex);
            fetch(position.faceIndex, count, corners);
            out[i] = position.Interpolate(corners, count);
        }
    });
}

}  // namespace

Xform3f PolygonMeshBase::GetSurfaceTransformation(const MeshSurfacePosition& position, const float* normalOffset,
                                                  bool useEdgeDirection) const {
    const std::array<Vector3f, 3> corners = GetTriangleVertices(position.faceIndex);
    Vector3f normals[3];
    GetTriangleVertexNormals(position.faceIndex, 0, 3, normals);
    // A blend of differing unit normals is shorter than one, so it is normalized again before it
    // serves as an axis and as the direction of the offset.
    const Vector3f normal = position.Interpolate(normals).normalized();
    const Vector3f hint = useEdgeDirection ? (corners[1] - corners[0]).normalized() : GetDefaultUpFor(normal);
    return MakeFrame(position.Interpolate(corners.data()), normal, hint, normalOffset);
}

Xform3f PolygonMeshBase::GetSurfaceTransformation(const SurfacePosition& position, const float* normalOffset,
                                                  bool useEdgeDirection,
                                                  GetSurfaceTransformationContext& context) const {
    const int count = RequireTriangleOrQuad(*this, position.faceIndex);
    Vector3f corners[MaxCornerCount], normals[MaxCornerCount];
    GetCornerPositions(*this, position.faceIndex, count, corners);
    GetPolygonVertexNormals(position.faceIndex, 0, count, normals, context.normalsContext);
    // Normals, not positions as on a triangle: strands are stored relative to this frame, so it must not change.
    const Vector3f normal = position.Interpolate(normals, count).normalized();
    const Vector3f hint = useEdgeDirection ? (normals[1] - normals[0]).normalized() : GetDefaultUpFor(normal);
    return MakeFrame(position.Interpolate(corners, count), normal, hint, normalOffset);
}

std::vector<int> PolygonMeshBase::GetFlatVertexIndices() const {
    const int polygonCount = GetPolygonCount();
    std::vector<int> indices;
    // Exact for quads and too much for triangles; larger polygons only make the vector grow. That
    // may move the storage, which is why the target pointer below is taken after each resize.
    indices.reserve(std::size_t(polygonCount) * MaxCornerCount);
    for (int polygon = 0; polygon < polygonCount; ++polygon) {
        const int count = GetPolygonVertexCount(polygon);
        const std::size_t start = indices.size();
        indices.resize(start + count);
        GetPolygonVertexIndices(polygon, 0, count, indices.data() + start);
    }
    return indices;
}

std::int64_t PolygonMeshBase::GetTopologyHash() const {
    std::uint64_t hash = 0;
    // Only corner indices go in, so moving vertices leaves the hash as it is.
    for (const int index : GetFlatVertexIndices()) HashCombine(hash, index);
    // Keeps the low 32 bits and extends their sign: low bits of 0xFFFFFFFF give -1. A mesh without
    // corners gives 0.
    return static_cast<std::int32_t>(hash);
}

void PolygonMeshBase::GetVertices(int first, int count, Vector3d* out) const {
    for (int i = 0; i < count; ++i) {
        Vector3f position;
        GetVertices(first + i, 1, &position);
        out[i] = Vector3d(position);
    }
}

std::vector<Vector3f> PolygonMeshBase::GetVertices(Span<const MeshSurfacePosition> positions, bool skipInvalid) const {
    return LookUpOnTriangles(*this, positions, skipInvalid, [&](const MeshSurfacePosition& position) {
        return position.Interpolate(GetTriangleVertices(position.faceIndex).data());
    });
}

std::vector<Vector3f> PolygonMeshBase::GetTextureCoordinates(Span<const MeshSurfacePosition> positions, int channel,
                                                             bool skipInvalid) const {
    return LookUpOnTriangles(*this, positions, skipInvalid, [&](const MeshSurfacePosition& position) {
        return position.Interpolate(GetTriangleTextureCoordinates(channel, position.faceIndex).data());
    });
}

std::vector<Vector3f> PolygonMeshBase::GetVertexNormals(Span<const MeshSurfacePosition> positions,
                                                        bool skipInvalid) const {
    return LookUpOnTriangles(*this, positions, skipInvalid, [&](const MeshSurfacePosition& position) {
        return GetVertexNormal(position.faceIndex, position.barycentricCoordinate, true);
    });
}

void PolygonMeshBase::GetVertices(Span<const SurfacePosition> positions, Vector3f* out) const {
    GetFaceValue(*this, positions, out,
                 [&](int polygon, int count, Vector3f* values) { GetCornerPositions(*this, polygon, count, values); });
}

void PolygonMeshBase::GetTextureCoordinates(Span<const SurfacePosition> positions, int channel, Vector3f* out) const {
    GetFaceValue(*this, positions, out, [&](int polygon, int count, Vector3f* values) {
        int indices[MaxCornerCount];
        // A corner has a texture index of its own, apart from its vertex index, so faces that
        // share a vertex can differ in texture there.
        GetPolygonTextureCoordinateIndices(channel, polygon, 0, count, indices);
        for (int k = 0; k < count; ++k) GetTextureCoordinates(channel, indices[k], 1, &values[k]);
    });
}

void PolygonMeshBase::GetVertexNormals(Span<const SurfacePosition> positions, Vector3f* out) const {
    GetFaceValue(*this, positions, out,
                 [this, context = NormalsContext()](int polygon, int count, Vector3f* values) mutable {
                     // The context stays with this copy of the function from one polygon to the
                     // next, and mutable lets the call change it.
                     GetPolygonVertexNormals(polygon, 0, count, values, context);
                 });
}

}  // namespace Quorvel::Geometry
