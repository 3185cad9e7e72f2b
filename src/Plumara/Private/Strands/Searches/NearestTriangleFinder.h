#pragma once

#include <vector>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// Finds the closest point of a mesh, for many points and from any number of threads.
///
/// A k-d tree over the centres of the triangles' bounding spheres narrows the search to the triangles that can win.
class NearestTriangleFinder {
public:
    /// Copies the mesh, moved by `meshTransform` into the space of the points that will be asked about.
    NearestTriangleFinder(const IPolygonMeshSA& mesh, const Xform3f& meshTransform = Xform3f::Identity());

    /// The closest triangle, the weights of its corners at the closest point, and the squared distance to that.
    /// When there is none, the distance is the largest float and the other results stay as they were.
    bool FindNearestTriangle(const Vector3f& point, Vector3f& barycentric, float& distanceSquared, int& triangle) const;

    /// The same among the triangles strictly nearer than a bound, which lets a search from far off end early. When
    /// there is none, the distance is the bound.
    bool FindNearestTriangleWithin(const Vector3f& point, float boundSquared, Vector3f& barycentric,
                                   float& distanceSquared, int& triangle) const;

    /// The centre, then the radius, of the smallest sphere around a triangle.
    static Geometry::Vector4f GetMinimumBoundingSphere(const Vector3f& a, const Vector3f& b, const Vector3f& c);

private:
    class Query;

    std::vector<Vector3f> vertices_;
    std::vector<Geometry::Vector3i> triangles_;
    std::vector<Vector3f> sphereCenters_;
    std::vector<float> sphereRadii_;
    float maxBoundingSphereRadius_ = 0;
    Geometry::NearestNeighbourFinderCommon<3> centerFinder_;
};

}  // namespace Quorvel::Plumara
