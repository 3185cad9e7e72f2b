#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Geometry/Native/SphereTree/IDistanceData.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

class IPolygonMeshSA;

/// Finds the point of a mesh closest to a given one, within 0.001 or 1 % of the distance, whichever is more; or, with
/// `Tolerance::Relative`, within 1 % alone, which finds the same faces on a mesh scaled by a power of two, at the cost
/// of a few more faces tried for points within a tenth of a unit of the surface; or, with `Tolerance::Exact`, the
/// closest point itself, the same on a mesh scaled by any factor, at the cost of more faces tried.
///
/// `transform` places the mesh in the caller's space. The constructors throw for a mesh without triangles or with a
/// triangle that names no vertex. Any number of threads may query at once.
class PointDistanceMesh {
public:
    enum class Tolerance { Fixed, Relative, Exact };

    /// With `useTriangles`, over a copy of the mesh's triangles. Otherwise over its polygons, which is slower, and for
    /// which the mesh must outlive this object unchanged.
    PointDistanceMesh(const IPolygonMeshSA& mesh, const Xform3f& transform, bool useTriangles,
                      Tolerance tolerance = Tolerance::Fixed);

    /// Over a copy of the given triangles.
    PointDistanceMesh(Span<const Vector3f> vertices, const std::vector<std::array<unsigned, 3>>& triangles,
                      const Xform3f& transform, Tolerance tolerance = Tolerance::Fixed);

    /// The distance, measured in the mesh's own space, with the closest point and its triangle or polygon.
    /// When nothing is found, as for a NaN point, the distance is infinite and the face is 0.
    float GetDistance(const Vector3f& point, Vector3f& closestPoint, int& faceIndex) const;

private:
    template <class Triangles>
    void BuildOverTriangles(std::vector<Vector3f> vertices, const Triangles& triangles);

    std::shared_ptr<const SphereTree::Mesh> mesh_;
    // Exactly one of the two is set.
    std::shared_ptr<const SphereTree::IDistanceData<SphereTree::Mesh>> triangleDistanceData_;
    std::shared_ptr<const SphereTree::IDistanceData<IPolygonMeshSA>> polygonDistanceData_;
    Xform3f transform_;
    Xform3f inverseTransform_;
    SphereTree::DistancePrecision precision_;
};

}  // namespace Quorvel::Geometry
