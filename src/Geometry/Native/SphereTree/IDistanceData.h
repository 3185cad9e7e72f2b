#pragma once

#include <cstddef>
#include <memory>

#include "Geometry/Native/SphereTree/Mesh.h"

namespace Quorvel::Geometry::SphereTree {

/// The tolerance of a query: -1 stands for the fixed one. The relative error is the fixed 1 % or 0; the absolute one
/// may be given as 0 or more. A query with an absolute error of 0 finds the same faces of a mesh scaled by a power of
/// two; with both 0, it finds the nearest face, and so the same closest point on a mesh scaled by any factor, but
/// where rounding tells faces apart.
struct DistancePrecision {
    Real maxRelativeError = -1;
    Real maxAbsoluteError = -1;
};

/// Closest-point queries on the triangles of a `Mesh` or on the polygons of an `IPolygonMeshSA`.
/// Any number of threads may query at once.
template <class TMesh>
class IDistanceData {
public:
    /// Builds a tree over a mesh, which must outlive it unchanged. Throws when the mesh has no faces.
    static std::shared_ptr<IDistanceData> CreateDistanceData(const TMesh& mesh);

    virtual ~IDistanceData() = default;

    /// The distance to the mesh, too large by at most the absolute error (by default 0.001) or 1 %, whichever is more.
    /// Throws for a precision that is not accepted. Faces without area are passed over. When no face is found, as for
    /// a NaN point, it is infinite, the face is 0 and `closestPoint` is unchanged.
    virtual Real GetMeshDistance(const Vector3& point, const DistancePrecision& precision, Vector3& closestPoint,
                                 std::size_t& faceIndex) const = 0;
};

}  // namespace Quorvel::Geometry::SphereTree
