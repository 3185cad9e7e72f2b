#pragma once

#include <mutex>
#include <vector>

#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/PolygonMeshProjectedGrid.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// Tells, for many points at once, whether each lies inside a set of closed meshes, and how deep. Distances and
/// normals are in the space of the mesh that gave them, measured along its Y axis.
class RuvoDataGenerator {
public:
    enum GenerationMethod : int { IsInsideAny = 0, IsInsideDistanceAndNormal = 1, IsInsideEach = 2 };

    /// A mesh in its own space, and where it lies among the points.
    struct WorldSpacePolygonMesh final : Geometry::PolygonMesh {
        Xform3f meshToPointsTransform = Xform3f::Identity();
        /// The inverse, which the generator keeps up to date.
        Xform3f pointsToMeshTransform = Xform3f::Identity();
    };

    RuvoDataGenerator() = default;
    RuvoDataGenerator(const RuvoDataGenerator&) = delete;
    RuvoDataGenerator& operator=(const RuvoDataGenerator&) = delete;

    /// Borrows the meshes, which must stay unchanged until the next call.
    void SetMeshes(Span<WorldSpacePolygonMesh> meshes);
    int GetObjectCount() const { return static_cast<int>(meshes_.size()); }

    bool IsInsideAnyObject(const Vector3f& point) const;
    /// 1 for each mesh that holds the point, else 0.
    std::vector<float> IsInsideEachObject(const Vector3f& point) const;
    /// Whether the point is inside a mesh, with the distance to and normal of the nearest face of the first that holds
    /// it, or else of the last mesh that has a face above or below it.
    bool GetInsideDistanceAndNormal(const Vector3f& point, float& distance, Vector3f& normal) const;

    /// The values of each point, one point after the other: 1, the mesh count or 5 floats a point.
    std::vector<float> Evaluate(Span<const Vector3f> points, GenerationMethod method);

private:
    /// Builds what the queries search, from the meshes as they are now.
    void BuildGrids() const;
    /// Builds them unless they are built.
    void EnsureGrids() const;
    // The queries, once the grids are built.
    bool InsideAny(const Vector3f& point) const;
    void InsideEach(const Vector3f& point, float* inside) const;
    bool InsideDistanceAndNormal(const Vector3f& point, float& distance, Vector3f& normal) const;

    Span<WorldSpacePolygonMesh> meshes_;
    mutable std::mutex gridsMutex_;
    mutable bool gridsBuilt_ = false;
    mutable std::vector<Geometry::PolygonMeshProjectedGrid> grids_;
};

/// The meshes of a data-generator parameter and the generator that queries them.
class RuvoDataGeneratorContainer {
public:
    RuvoDataGeneratorContainer() = default;
    RuvoDataGeneratorContainer(const RuvoDataGeneratorContainer&) = delete;
    RuvoDataGeneratorContainer& operator=(const RuvoDataGeneratorContainer&) = delete;

    /// Replaces the meshes.
    void SetMeshes(std::vector<RuvoDataGenerator::WorldSpacePolygonMesh> meshes) {
        meshes_ = std::move(meshes);
        generator_.SetMeshes(meshes_);
    }
    const std::vector<RuvoDataGenerator::WorldSpacePolygonMesh>& GetMeshes() const { return meshes_; }
    RuvoDataGenerator& GetGenerator() { return generator_; }

private:
    std::vector<RuvoDataGenerator::WorldSpacePolygonMesh> meshes_;
    RuvoDataGenerator generator_;
};

}  // namespace Quorvel::Plumara
