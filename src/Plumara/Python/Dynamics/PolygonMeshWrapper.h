#pragma once

#include <memory>
#include <vector>

#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Ruvo/PolygonMeshHandle.h"

namespace Quorvel::Geometry {
class IPolygonMesh;
}

namespace Quorvel::Plumara {

struct AnimatedPolygonMesh;

/// A mesh of the scene as a collision mesh of the solver: its vertices in its own frame with its scale applied, and its
/// pose apart, between the previous frame and this one in any number of substeps. Copies share the solver's mesh.
struct PolygonMeshWrapper {
    using Vertex = Ruvo_Vector3;

    /// Makes a new solver mesh; throws when the library cannot.
    PolygonMeshWrapper();

    Ruvo::PolygonMeshHandle handle;
    // The pose: translation, scale of each axis, and rotation.
    Vertex position;
    Vertex scale;
    Vertex rotationQImag;
    float rotationQReal = 0;
    /// In the mesh's own space, as of the last geometry update. They are kept unscaled, so that each substep can
    /// apply the scale of its own pose: the solver's mesh holds them times `scale`.
    std::vector<Vertex> vertices;
    int substepCount = 0;
    std::vector<std::vector<Vertex>> substepVertices;
    std::vector<Vertex> previousVertices;
    Xform3f transform = Xform3f::Identity();
    Xform3f previousTransform = Xform3f::Identity();
    std::vector<Xform3f> substepTransforms;

    /// The previous transform becomes the current one, or the new one too when `reset` is set.
    void SetTransform(const Xform3f& newTransform, bool reset);
    /// New vertices, and new triangles when the vertex count changed.
    void UpdateGeometry(const Geometry::IPolygonMesh& mesh);
    /// New vertices in the mesh's own space.
    void SetVertices(std::vector<Vertex> newVertices);
    void SetSubstepCount(int count);
    /// Puts the pose and the solver's mesh at a substep; an index outside them does nothing.
    void SelectSubstep(int index);
    void InterpolateVertices();
    void Clear();
    /// Forgets the past: the previous state is the mesh as it is now.
    void Reset(const std::shared_ptr<AnimatedPolygonMesh>& mesh);
    /// Follows the mesh by what of it is animated.
    void Update(const std::shared_ptr<AnimatedPolygonMesh>& mesh);

private:
    /// Hands the vertices, times the scale of the pose, to the solver's mesh.
    void Upload(const std::vector<Vertex>& unscaled);
};

/// The translation, scale and rotation (x, y, z, w) of a transform. An axis of no length counts as unrotated.
struct Pose {
    Ruvo_Vector3 position;
    Ruvo_Vector3 scale;
    Geometry::Matrix<4, 1, float> rotation;
};
Pose DecomposePose(const Xform3f& transform);

/// The rotation (x, y, z, w) of the orthonormal matrix whose columns are `x`, `y` and `z`.
Geometry::Matrix<4, 1, float> RotationToQuaternion(const Vector3f& x, const Vector3f& y, const Vector3f& z);

/// Substep k of n lies (k + 1) / n of the way from `previous` to `current`.
template <class Value>
void Interpolate(const Value& previous, const Value& current, std::vector<Value>& substeps) {
    const int count = static_cast<int>(substeps.size());
    for (int k = 0; k < count; ++k) {
        const float t = static_cast<float>(k + 1) / static_cast<float>(count);
        substeps[k] = previous + (current - previous) * t;
    }
}

/// `Interpolate` over vertex lists of one length; lists of different lengths leave the substeps empty.
void InterpolateVector(const std::vector<Ruvo_Vector3>& previous, const std::vector<Ruvo_Vector3>& current,
                       std::vector<std::vector<Ruvo_Vector3>>& substeps);

}  // namespace Quorvel::Plumara
