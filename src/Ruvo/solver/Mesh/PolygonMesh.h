#pragma once

#include <memory>
#include <vector>

#include "Geometry/Native/Box.h"
#include "NativeTools/Lazy.h"
#include "Ruvo/RuvoTypes.h"
#include "Ruvo/solver/Mesh/IndexedFaceMesh.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModel.h"

namespace Quorvel::Ruvo {

/// What a point finds on a mesh, in the mesh's frame. A new one is the result of a test that failed.
struct CollisionTestResult {
    Vector3r point;     ///< The closest one of the mesh.
    Vector3r velocity;  ///< Of the surface there.
    Vector3r normal;    ///< On an inner edge the mean of two face normals, and so shorter than 1.
    Real distance = 0;  ///< Negative behind the surface.
    bool isColliding = false;
};

/// The solver's triangle collision mesh, in a frame of its own. It is always owned through shared pointers.
///
/// The const functions may be called from many threads at once, but not while the mesh changes.
/// A negative count counts as 0 everywhere.
class PolygonMesh : public Ruvo_PolygonMesh, public std::enable_shared_from_this<PolygonMesh> {
public:
    using ModelFactory = std::unique_ptr<PolygonMeshCollisionModel> (*)();

    /// An empty mesh that is queried through a sphere tree.
    PolygonMesh();
    explicit PolygonMesh(ModelFactory createModel) : createModel_(createModel) {}

    static PolygonMesh& FromHandle(Ruvo_PolygonMesh* handle) { return static_cast<PolygonMesh&>(*handle); }
    static const PolygonMesh& FromHandle(const Ruvo_PolygonMesh* handle) {
        return static_cast<const PolygonMesh&>(*handle);
    }

    /// Makes the mesh own itself on a client's behalf, until `ReleaseHandle`.
    Ruvo_PolygonMesh* AcquireHandle();

    /// Destroys the mesh, unless particles still share it.
    void ReleaseHandle();

    /// With another number of vertices than before, the triangles are discarded and the vertices start at rest.
    /// Otherwise copies of a point, at exactly the same place, share their edges as the vertices now stand.
    void SetVertices(const Vector3r* vertices, int count);
    void SetVertices(const Ruvo_Vector3* vertices, int count);

    /// `SetTriangles` for faces that must all have three corners, or it logs and throws `std::runtime_error`.
    void SetFaces(const int* cornerCounts, int faceCount, const int* indices);

    /// Sets `count` triangles, optionally flips those that disagree with their neighbours, and warns if any still do.
    /// For an index that names no vertex it logs and throws `std::runtime_error`, and the mesh stays as it was.
    void SetTriangles(int count, const int* indices, bool fixNormals);
    void SetTriangles(int count, const unsigned* indices, bool fixNormals);

    /// `SetTriangles` without regard to the winding.
    void SetTrianglesIndices(int count, const int* indices);
    void SetTrianglesIndices(int count, const unsigned* indices);

    /// Vertices beyond those given are at rest, and velocities beyond the vertices are ignored.
    void SetVertexVelocities(std::vector<Vector3r> velocities);

    /// Derives the velocities from the motion of the vertices since the last call; zero for a `dt` of 0.
    void UpdateVertexVelocities(Real dt);

    void Clear();

    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    int GetFaceCount() const { return topology_.GetFaceCount(); }
    const std::vector<Vector3r>& GetVertices() const { return vertices_; }
    const std::vector<Vector3r>& GetVertexVelocities() const { return vertexVelocities_; }
    const IndexedFaceMesh& GetTopology() const { return topology_; }

    /// Copies at most `maxCount` vertices, and gives their number.
    int CopyVertices(Ruvo_Vector3* vertices, int maxCount) const;

    /// Copies the indices of at most `maxCount` triangles, and gives the number of indices.
    int CopyTriangles(int* indices, int maxCount) const;

    // Caches. An update does nothing until the mesh changes or `InvalidateCache` is called.

    void UpdateFaceNormals();
    void UpdateBoundingBox(Real tolerance);
    void InvalidateCache() { areFaceNormalsValid_ = isBoundingBoxValid_ = false; }

    /// Of unit length, or zero for a face so thin that rounding of its corners could give it its area. Computed on the
    /// spot when the cache is stale.
    Vector3r GetFaceNormal(int face) const;

    /// As last updated; empty for a mesh that never had vertices.
    const Geometry::Box3f& GetBoundingBox() const { return boundingBox_; }
    Geometry::Box3f GetFaceBoundingBox(int face, Real tolerance) const;

    /// Builds the collision model, once after each change. False without triangles, or if this call failed to build it.
    bool BuildBVH() const { return GetModel() != nullptr; }

    /// The test that collision detection runs: the static one. Warns and fails for a mesh without triangles.
    CollisionTestResult CollisionTest(const Vector3r& position, const Vector3r& previousPosition, Real radius) const;

    /// Whether a sphere touches the mesh, or lies inside a closed one.
    CollisionTestResult CollisionTest(const Vector3r& position, Real radius) const;

    /// Whether a sphere ran into the mesh on its way. It needs a model that can follow a motion.
    CollisionTestResult ContinuousCollisionTest(const Vector3r& position, const Vector3r& previousPosition,
                                                Real radius) const;

    /// The squared distance to a face. On an edge or a corner, the other corners' weights are exactly 0.
    Real DistancePointTriangle(const Vector3r& point, int face, Vector3r& closestPoint, Vector3r& weights) const;

    /// The face's normal within it, the mean with its neighbour's on an inner edge, and towards `point` on a border.
    /// Faces without a normal are passed over: the faces beyond them meet at their sides.
    Vector3r GetContactNormal(const Vector3r& point, const Vector3r& closestPoint, int face,
                              const Vector3r& weights) const;

    Vector3r GetContactPointVelocity(int face, const Vector3r& weights) const;

private:
    template <class Vertex>
    void AssignVertices(const Vertex* vertices, int count);

    const PolygonMeshCollisionModel* GetModel() const;
    void SetTopology(std::vector<unsigned> indices);

    /// Joins the edges of copies of a point that have come to meet, and parts those of copies that have moved apart.
    void WeldMovedVertices();
    void CheckWinding(bool fixNormals);

    /// For a closest point on a face without a normal: the mean of the faces beyond the two sides that it lies on, or
    /// towards `point` where one of them is a border.
    Vector3r GetContactNormalWithoutArea(const Vector3r& point, const Vector3r& closestPoint, int face) const;

    /// The first face with a normal across a side of `face`, which runs from that corner to the next, passing over
    /// faces without one at `closestPoint`; `NoFace` at a border.
    unsigned GetFaceAcross(int face, int side, const Vector3r& closestPoint) const;

    /// Towards `point`, unless it is within rounding of the border, where the face's own normal.
    Vector3r GetBorderNormal(const Vector3r& point, const Vector3r& closestPoint, int face,
                             const Vector3r& faceNormal) const;
    const Vector3r& GetCorner(int face, int corner) const { return vertices_[topology_.GetVertex(face, corner)]; }

    IndexedFaceMesh topology_;
    std::vector<Vector3r> vertices_;
    std::vector<Vector3r> previousVertices_;  ///< At the last velocity update.
    std::vector<Vector3r> vertexVelocities_;
    std::vector<Vector3r> faceNormals_;
    Geometry::Box3f boundingBox_;
    int facesWithoutNormalCount_ = 0;  ///< Among the cached normals.
    bool areFaceNormalsValid_ = false;
    bool isBoundingBoxValid_ = false;
    ModelFactory createModel_;
    Lazy<PolygonMeshCollisionModel> model_;
    std::shared_ptr<PolygonMesh> self_;
};

}  // namespace Quorvel::Ruvo
