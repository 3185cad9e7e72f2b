#pragma once

#include <optional>

#include "Geometry/Native/ProximityModel.h"
#include "Plugins/HostMesh.h"

namespace Quorvel::Plugins {

/// Where a distance query starts its search: the triangle of a mesh that the mesh's last query ended on.
struct CollisionMeshContext {
    /// None before any query, or for a mesh that answers none.
    static constexpr int NoTriangle = -1;
    int lastTriangle = NoTriangle;
};

/// Triangles, placed in the world, that answer whether they touch another such mesh, whether they come closer to it
/// than a tolerance, and how far apart the two are. Results are in world space.
///
/// `Init` opens an empty model, which `InitFromData` or `InitFromMesh` fill and close; a built mesh ignores further
/// filling until `Init` starts a new one. Queries answer neutrally, and write nothing, unless both meshes are built
/// and have triangles. A distance query remembers where it ended on each mesh, so a mesh is queried from one thread at
/// a time.
class CollisionMesh {
public:
    using Vector3f = Geometry::Vector3f;
    using Xform3f = Geometry::Xform3f;

    /// A query's result when nothing is found: all bits set.
    static constexpr unsigned NoTriangle = ~0u;

    /// Opens a new, empty model in place of any earlier one.
    void Init();
    /// Drops the model; the mesh then answers no query until `Init`.
    void Free() { model_.reset(); }
    bool IsBuilt() const { return built_ && model_; }

    /// Triangle i, for i below `triangleCount`, is made of the vertices that indices 3i to 3i + 2 name, and keeps i
    /// as its id. None at all still closes the model. False, with nothing built, when the indices are too few or one
    /// names no vertex; true, doing nothing, when already built or not opened.
    bool InitFromData(Span<const Vector3f> vertices, Span<const int> indices, int triangleCount);

    /// The triangles of an open host mesh, with their indices as ids. False, with nothing built, for a mesh without
    /// triangles; true, doing nothing, when already built or not opened.
    bool InitFromMesh(HostTriangleMeshAccessHandle mesh);

    /// Whether the meshes touch, with the ids of one pair of touching triangles; both are `NoTriangle` when they do
    /// not. Without a model on either side: false, and the ids are not touched.
    bool Collide(const CollisionMesh& other, unsigned& triangle, unsigned& otherTriangle) const;

    /// Whether the meshes come closer than `tolerance`; if so, the closest points and their distance are written to
    /// the outputs that are not null.
    bool DistTolerance(const CollisionMesh& other, float tolerance, Vector3f* point, Vector3f* otherPoint,
                       float* distance) const;

    /// Gives the context the triangle where this mesh's last distance query ended; none without a model to ask.
    void InitializeContext(CollisionMeshContext& context) const;

    /// The distance between the meshes, at most 1 % plus 0.001 too large, and 0 when they touch. The search starts
    /// from the triangles of the two contexts. The outputs that are not null get whether they are apart, the closest
    /// points and the ids of the closest triangles, where each mesh's next context will start. 0, writing nothing,
    /// without a model on either side.
    float GetDistance(const CollisionMesh& other, CollisionMeshContext context, CollisionMeshContext otherContext,
                      bool* separated, Vector3f* point, Vector3f* otherPoint, int* triangle, int* otherTriangle) const;

    /// Where the mesh's own coordinates lie in the world. Queries take it to be rigid.
    Xform3f placement = Xform3f::Identity();

private:
    /// The model that queries use, or null when there is nothing to ask.
    const Geometry::ProximityModel* GetQueryModel() const;
    bool Close(Span<const Vector3f> vertices, Span<const int> indices);

    bool built_ = false;
    std::optional<Geometry::ProximityModel> model_;
    /// The closest triangle of the last distance query, which `InitializeContext` hands out.
    mutable int lastTriangle_ = CollisionMeshContext::NoTriangle;
};

}  // namespace Quorvel::Plugins
