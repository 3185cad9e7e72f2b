/*
 * Carries a scene mesh into the solver and moves it in substeps from its previous state to its
 * current one. `Reset` or `Update` takes in the mesh, `SetSubstepCount` then computes the states
 * between, and `SelectSubstep` makes one of them the current pose and uploads its vertices. The
 * order matters: the substeps are computed from the transforms and vertices held at that moment,
 * and each upload multiplies by the `scale` held then, so the pose has to be set before the
 * vertices.
 */
#include "Plumara/Python/Dynamics/PolygonMeshWrapper.h"

#include <cmath>
#include <utility>

#include "Geometry/Native/IPolygonMesh.h"
#include "Plumara/Private/Operators/Motion/AnimatedPolygonMesh.h"

namespace Quorvel::Plumara {

namespace {

Vector3f UnitAxis(const Xform3f& transform, int axis) {
    const Vector3f column = transform.column(axis);
    const float length = column.length();
    // A collapsed or non-finite axis would put NaN into the rotation when divided by its length;
    // the coordinate axis stands in for it.
    if (length > 0 && std::isfinite(length)) return column / length;
    Vector3f unit;
    unit[axis] = 1;
    return unit;
}

}  // namespace

// Each branch takes the root for a component that is well away from zero and divides the others by
// it, which keeps the division stable. The identity has trace 3, so s = 0.25 and w = 0.25 / 0.25 =
// 1. A half turn about x has the diagonal 1, -1, -1 and trace -1; the second branch gives s = 2 *
// sqrt(4) = 4 and x = 1, where the first would take the root of 0.
Geometry::Matrix<4, 1, float> RotationToQuaternion(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
    // r(i, j) is component i of column j.
    const float r00 = x[0], r10 = x[1], r20 = x[2];
    const float r01 = y[0], r11 = y[1], r21 = y[2];
    const float r02 = z[0], r12 = z[1], r22 = z[2];
    const float trace = r00 + r11 + r22;
    if (trace > 0) {
        const float s = 0.5f / std::sqrt(trace + 1);
        return {(r21 - r12) * s, (r02 - r20) * s, (r10 - r01) * s, 0.25f / s};
    }
    if (r00 > r11 && r00 > r22) {
        const float s = 2 * std::sqrt(1 + r00 - r11 - r22);
        return {s / 4, (r01 + r10) / s, (r02 + r20) / s, (r21 - r12) / s};
    }
    if (r11 > r22) {
        const float s = 2 * std::sqrt(1 + r11 - r00 - r22);
        return {(r01 + r10) / s, s / 4, (r12 + r21) / s, (r02 - r20) / s};
    }
    const float s = 2 * std::sqrt(1 + r22 - r00 - r11);
    return {(r02 + r20) / s, (r12 + r21) / s, s / 4, (r10 - r01) / s};
}

Pose DecomposePose(const Xform3f& transform) {
    Pose pose;
    pose.position = Ruvo_Vector3(transform.translation());
    // A column is the image of one axis, so its length is the scale along it: columns (2, 0, 0),
    // (0, 3, 0) and (0, 0, 1) give the scale (2, 3, 1) and no rotation.
    pose.scale = {transform.column(0).length(), transform.column(1).length(), transform.column(2).length()};
    pose.rotation = RotationToQuaternion(UnitAxis(transform, 0), UnitAxis(transform, 1), UnitAxis(transform, 2));
    return pose;
}

void InterpolateVector(const std::vector<Ruvo_Vector3>& previous, const std::vector<Ruvo_Vector3>& current,
                       std::vector<std::vector<Ruvo_Vector3>>& substeps) {
    const int count = static_cast<int>(substeps.size());
    if (count == 0 || previous.size() != current.size()) return;
    for (int k = 0; k < count; ++k) {
        // With four substeps t is 0.25, 0.5, 0.75 and 1: the last one is the current state, and
        // the previous state itself is not among them.
        const float t = static_cast<float>(k + 1) / static_cast<float>(count);
        std::vector<Ruvo_Vector3>& list = substeps[k];
        list.resize(current.size());
        for (size_t v = 0; v < current.size(); ++v) list[v] = previous[v] + (current[v] - previous[v]) * t;
    }
}

PolygonMeshWrapper::PolygonMeshWrapper() = default;

// Each call without `reset` moves the history on by one step, so a second call within a frame
// would lose the transform that the frame started from. With `reset` both transforms are equal and
// the substeps stand still.
void PolygonMeshWrapper::SetTransform(const Xform3f& newTransform, bool reset) {
    previousTransform = reset ? newTransform : transform;
    transform = newTransform;
    const Pose pose = DecomposePose(transform);
    position = pose.position;
    scale = pose.scale;
    rotationQImag = {pose.rotation[0], pose.rotation[1], pose.rotation[2]};
    rotationQReal = pose.rotation[3];
}

void PolygonMeshWrapper::Upload(const std::vector<Vertex>& unscaled) {
    std::vector<Vertex> scaled(unscaled.size());
    for (size_t v = 0; v < unscaled.size(); ++v) scaled[v] = Vertex(Geometry::MultiplyElements(unscaled[v], scale));
    handle.SetVertices(scaled);
}

void PolygonMeshWrapper::SetVertices(std::vector<Vertex> newVertices) {
    // `vertices` now holds the older list, which the next line replaces, so each call moves the
    // vertex history on by one step.
    std::swap(previousVertices, vertices);
    vertices = std::move(newVertices);
    Upload(vertices);
    // No interpolation across a change of topology.
    if (previousVertices.size() != vertices.size()) previousVertices = vertices;
}

void PolygonMeshWrapper::UpdateGeometry(const Geometry::IPolygonMesh& mesh) {
    const unsigned count = mesh.GetVertexCount();
    std::vector<int> indices;
    // Must be compared before `SetVertices`, which hands the solver the new vertices and with them
    // the new count. A mesh with an unchanged count keeps the triangles that the solver already
    // has.
    const bool newTopology = static_cast<int>(count) != handle.GetVertexCount();
    if (newTopology) {
        std::vector<Geometry::Vector3i> triangles;
        mesh.GetTriangles(triangles);
        indices.reserve(3 * triangles.size());
        for (const Geometry::Vector3i& triangle : triangles)
            indices.insert(indices.end(), triangle.data(), triangle.data() + 3);
    }
    std::vector<Vertex> newVertices(count);
    for (unsigned v = 0; v < count; ++v) newVertices[v] = Vertex(mesh.GetVertex(v));
    // Vertices first: the solver drops a mesh's triangles when its vertex count changes.
    SetVertices(std::move(newVertices));
    if (newTopology) handle.SetTriangles(indices);
}

void PolygonMeshWrapper::SetSubstepCount(int count) {
    substepCount = std::max(count, 0);
    // `Interpolate` fills as many substeps as the list holds, so the list gets its size first. A
    // negative count has become 0 and leaves no substeps.
    substepTransforms.assign(substepCount, transform);
    Interpolate(previousTransform, transform, substepTransforms);
    InterpolateVertices();
}

void PolygonMeshWrapper::InterpolateVertices() {
    // Emptying every list first matters when the vertex counts differ: `InterpolateVector` then
    // returns without writing, and `SelectSubstep` takes an empty list as a sign to use
    // `vertices`.
    substepVertices.assign(substepCount, {});
    InterpolateVector(previousVertices, vertices, substepVertices);
}

// Changes the pose and the solver's mesh but not the transforms or `vertices`, from which the
// substeps are made, so substeps can be selected in any order and repeatedly.
void PolygonMeshWrapper::SelectSubstep(int index) {
    if (index < 0 || index >= static_cast<int>(substepTransforms.size())) return;
    const Pose pose = DecomposePose(substepTransforms[index]);
    position = pose.position;
    scale = pose.scale;
    rotationQImag = {pose.rotation[0], pose.rotation[1], pose.rotation[2]};
    rotationQReal = pose.rotation[3];
    const std::vector<Vertex>& unscaled =
        index < static_cast<int>(substepVertices.size()) && !substepVertices[index].empty() ? substepVertices[index]
                                                                                            : vertices;
    // Uploaded even when the vertices do not move, because the scale of this substep may differ
    // from that of the last upload.
    Upload(unscaled);
}

// Drops the substeps and the previous vertices, but keeps the pose, the transforms, `vertices` and
// the solver's mesh.
void PolygonMeshWrapper::Clear() {
    substepCount = 0;
    substepTransforms.clear();
    substepVertices.clear();
    previousVertices.clear();
}

void PolygonMeshWrapper::Reset(const std::shared_ptr<AnimatedPolygonMesh>& mesh) {
    Clear();
    if (!mesh) return;
    // The pose goes first here too, since `UpdateGeometry` uploads at the scale that it sets. A
    // null mesh does not get this far and is left with cleared substeps.
    SetTransform(mesh->transform, true);
    UpdateGeometry(*mesh);
}

void PolygonMeshWrapper::Update(const std::shared_ptr<AnimatedPolygonMesh>& mesh) {
    if (!mesh) return;
    // The pose first, so that the solver's mesh gets the new geometry at the new scale.
    if (mesh->animation != AnimatedPolygonMesh::Static) SetTransform(mesh->transform, false);
    // A mesh of which only the pose is animated gets no upload here; a change of its scale reaches
    // the solver's vertices with the next `SelectSubstep`.
    if (mesh->animation == AnimatedPolygonMesh::GeometryAnimated) UpdateGeometry(*mesh);
}

}  // namespace Quorvel::Plumara
