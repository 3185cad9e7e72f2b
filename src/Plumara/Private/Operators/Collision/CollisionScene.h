#pragma once

#include <memory>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Operators/Collision/PolygonMeshWithTransform.h"

struct RTCSceneTy;

namespace Quorvel::Plumara {

/// The triangles of some meshes, one mesh after another in the hair's space, and an Embree scene of them.
class CollisionScene {
public:
    /// Rays need Embree's tree of the triangles; a search with a tree of its own needs only the triangles.
    enum class RayTree { Build, Skip };

    /// Copies the meshes, none of which may be null.
    explicit CollisionScene(Span<const PolygonMeshWithTransform> meshes, RayTree rayTree = RayTree::Build);

    Span<const Vector3f> GetVertices() const { return vertices_; }
    Span<const Geometry::Vector3i> GetTriangles() const { return triangles_; }

    /// The first triangle of a mesh, and one past its last.
    std::pair<int, int> GetTriangleRange(int mesh) const { return {firstTriangles_[mesh], firstTriangles_[mesh + 1]}; }

    /// One geometry, whose primitives are the triangles; null when the tree was skipped. Any number of threads may
    /// query it.
    RTCSceneTy* GetScene() const { return scene_.get(); }

private:
    std::vector<Vector3f> vertices_;
    std::vector<Geometry::Vector3i> triangles_;
    std::vector<int> firstTriangles_{0};
    std::shared_ptr<RTCSceneTy> scene_;
};

}  // namespace Quorvel::Plumara
