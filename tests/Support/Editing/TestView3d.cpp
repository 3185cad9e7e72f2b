/*
 * Maps pixels to view space and finds the triangle under a pixel. Both factories reduce their view
 * to one horizontal scale, from which the constructor derives the vertical scale and the
 * projection matrix. `GetViewCoordinate` undoes that projection, and `HitTest` builds its ray from
 * two of its results.
 */
#include "Support/Editing/TestView3d.h"

#include <cmath>
#include <limits>

#include "Geometry/Native/IPolygonMeshSA.h"

namespace Quorvel::Testing {

using Geometry::Vector2f;
using Geometry::Vector3f;
using Geometry::Xform3f;

namespace {

/// The distance along the ray to the triangle, with the weights of its corners there; none when it is missed.
bool IntersectTriangle(const Vector3f& origin, const Vector3f& direction, const std::array<Vector3f, 3>& corners,
                       float& distance, Vector3f& weights) {
    // Moeller and Trumbore.
    const Vector3f edge1 = corners[1] - corners[0], edge2 = corners[2] - corners[0];
    const Vector3f p = Cross(direction, edge2);
    const float determinant = Dot(edge1, p);
    // Zero means that the ray runs parallel to the triangle or that the triangle has no area;
    // leaving here avoids dividing by it. Either sign passes, so triangles are hit from both
    // sides.
    if (determinant == 0) return false;
    const Vector3f s = origin - corners[0];
    const float u = Dot(s, p) / determinant;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(direction, q) / determinant;
    if (u < 0 || v < 0 || u + v > 1) return false;
    distance = Dot(edge2, q) / determinant;
    weights = {1 - u - v, u, v};
    return distance >= 0;
}

}  // namespace

TestView3d::TestView3d(unsigned width, unsigned height, const Xform3f& viewToWorld, bool perspective, float scale,
                       float fieldOfView)
    : width_(width),
      height_(height),
      viewToWorld_(viewToWorld),
      perspective_(perspective),
      scaleX_(scale),
      scaleY_(scale * static_cast<float>(width) / static_cast<float>(height)),
      fieldOfView_(fieldOfView) {
    projection_(0, 0) = scaleX_;
    projection_(1, 1) = -scaleY_;
    // Depth is not used on the screen; keep it monotonic in z.
    projection_(2, 2) = 1;
    // The last row yields the divisor w: view z in perspective, so that far things shrink, and 1
    // in a parallel view.
    if (perspective_)
        projection_(3, 2) = 1;
    else
        projection_(3, 3) = 1;
}

TestView3d TestView3d::Parallel(unsigned width, unsigned height, const Xform3f& viewToWorld, float extent) {
    return TestView3d(width, height, viewToWorld, false, 2 / extent, 0);
}

TestView3d TestView3d::Perspective(unsigned width, unsigned height, const Xform3f& viewToWorld, float fieldOfView) {
    return TestView3d(width, height, viewToWorld, true, 1 / std::tan(fieldOfView / 2), fieldOfView);
}

Xform3f TestView3d::LookAt(const Vector3f& eye, const Vector3f& target, const Vector3f& up) {
    return Xform3f::LookAt(eye, (target - eye).normalized(), up);
}

Vector3f TestView3d::GetViewCoordinate(const Vector2f& screen, float depth) const {
    const float x = 2 * screen.x() / static_cast<float>(width_) - 1;
    const float y = 2 * screen.y() / static_cast<float>(height_) - 1;
    // In perspective a depth of 0 gives the eye for every pixel.
    const float w = perspective_ ? depth : 1;
    return {x * w / scaleX_, -y * w / scaleY_, depth};
}

bool TestView3d::HitTest(const Geometry::IPolygonMeshSA& mesh, const Xform3f& objectToWorld, const Vector2f& screen,
                         unsigned& triangle, Vector3f& barycentric) const {
    const Xform3f worldToObject = Inverse(objectToWorld);
    const Vector3f origin = worldToObject * (viewToWorld_ * GetViewCoordinate(screen, 0));
    // Left at its length on purpose of the comparison below: the ray gains one unit of view depth
    // for each unit of `distance`, whatever the scale of the object.
    const Vector3f direction = worldToObject * (viewToWorld_ * GetViewCoordinate(screen, 1)) - origin;
    float nearest = std::numeric_limits<float>::infinity();
    for (int k = 0; k < mesh.GetTriangleCount(); ++k) {
        float distance;
        Vector3f weights;
        // On equal distances the triangle with the lower index stays. After a miss, `triangle` and
        // `barycentric` are as the caller left them.
        if (IntersectTriangle(origin, direction, mesh.GetTriangleVertices(k), distance, weights) &&
            distance < nearest) {
            nearest = distance;
            triangle = static_cast<unsigned>(k);
            barycentric = weights;
        }
    }
    return nearest != std::numeric_limits<float>::infinity();
}

}  // namespace Quorvel::Testing
