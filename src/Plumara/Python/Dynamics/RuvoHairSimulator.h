#pragma once

#include <string>
#include <vector>

#include "Geometry/Native/SurfacePosition.h"
#include "Plumara/Private/Operators/Motion/HairSimulatorBase.h"
#include "Plumara/Python/Dynamics/PolygonMeshWrapper.h"

namespace Quorvel::Plumara {

using Vector4f = Geometry::Matrix<4, 1, float>;

/// What a dynamics script works on: the hair, in the strands' space, the object's or the world's; the meshes of the
/// scene as solver meshes that move through the substeps of a frame; and the force fields.
///
/// The owner sets the hair, the transform and the meshes before each frame; the script then reads and writes the
/// points. No locks: it is used on the thread that evaluates the script.
class RuvoHairSimulator : public HairSimulatorBase {
public:
    enum CoordinateSpace : int { Strand = 0, Object = 1, World = 2 };

    int GetStrandCount() const;
    /// -1 when the hair cannot tell.
    int GetStrandPointCount(int strand) const;
    int GetFirstVertexIndex(int strand) const;
    /// 0 without a hair.
    int GetVertexCount() const;
    bool IsUsingPerStrandRotationAngles() const;
    float GetPerStrandRotationAngle(int strand) const;
    /// Where the strand frame's X axis points in the world.
    Vector3f GetStrandLatticeOffset(int strand) const;
    /// The rotation (x, y, z, w) from +Z to the strand's first segment in the world, or to its frame's Z axis.
    Vector4f GetStrandOrientationQuaternion(int strand) const;
    bool HasStrandGroups() const;
    int GetStrandGroup(int strand) const;
    bool HasExternalForces() const { return !forceFields.empty(); }
    bool KeepsSurfaceDependency() const;
    MeshSurfacePosition GetSurfaceDependency(unsigned strand) const;
    /// (0, 0, 0) when the hair has no such point.
    Vector3f GetStrandPoint(int strand, int point, CoordinateSpace space) const;
    void SetStrandPoint(int strand, int point, const Vector3f& value, CoordinateSpace space);

    /// The object's transform; `reset` is for the owner's bookkeeping only.
    void SetTransform(const Xform3f& objectToWorld, bool reset);
    const Xform3f& GetObjectToWorldTransform() const { return objectToWorld_; }
    void SetSubstepCount(int count);
    void SelectSubstep(int index);
    int GetSubstepCount() const { return substepCount_; }
    int GetSelectedSubstep() const { return selectedSubstep_; }

    /// New solver meshes: the distribution mesh first, then the collision meshes.
    void ResetMeshes();
    /// Moves the solver meshes on to the meshes' present state; false when the meshes are not those of
    /// `ResetMeshes`.
    bool UpdateMeshes();
    std::vector<PolygonMeshWrapper>& GetMeshWrappers() { return meshWrappers_; }
    /// Drops the meshes, the transform and the hair.
    void Clear();

    // What scripts call, with the simulator first.

    /// The strand's points in the world; a strand that the hair does not know throws `std::length_error`.
    std::vector<Vector3f> GetStrandPointsInWorldCoordinates(unsigned strand);
    /// The points first to end - 1 of each strand, one strand after the other, in the world.
    std::vector<Vector3f> GetStrandsPointsInWorldCoordinates(Span<const int> strands, int first, int end);
    /// Writes world points to first up to end - 1, as many as are given and the strand has. A point that is not finite
    /// throws `std::invalid_argument`, as `SetStrandPoint` does, and nothing is written.
    void SetStrandPointsInWorldCoordinates(unsigned strand, int first, int end, Span<const Vector3f> points);
    std::vector<Vector3f> GetExternalForces(const std::vector<Vector3f>& positions,
                                            const std::vector<Vector3f>& velocities, double step, double time) const;
    std::vector<Vector3f> GetExternalForces(const std::vector<Vector3f>& positions,
                                            const std::vector<Vector3f>& velocities, const std::vector<float>& masses,
                                            double step, double time) const;

    /// "strand S, point P is (x, y, z)" for the first point of the hair that is not finite; empty when all are.
    std::string DescribePointThatIsNotFinite() const;

private:
    IHair& Hair() const;
    Xform3f GetStrandToObjectTransform(int strand) const;
    /// Brings the strand frames up to date against the hair's distribution mesh, when the hair has one.
    void ValidateStrandTransforms() const;

    std::vector<PolygonMeshWrapper> meshWrappers_;
    Xform3f objectToWorld_ = Xform3f::Identity();
    Xform3f worldToObject_ = Xform3f::Identity();
    int substepCount_ = 0;
    int selectedSubstep_ = 0;
};

}  // namespace Quorvel::Plumara
