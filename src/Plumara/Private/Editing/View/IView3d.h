#pragma once

#include <cstdint>
#include <vector>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

class IHair;

/// A viewport as the host shows it, and the screen-space tests that pick strands under a brush.
///
/// World space is the scene's. View space is the inverse of `GetViewToWorldTransform` applied to world space. A view
/// point p reaches the screen through the projection P: with clip = P (p, 1), its pixel is
/// ((clip.x / clip.w + 1) width / 2, (clip.y / clip.w + 1) height / 2). No axis is flipped and nothing is clipped, so
/// the host's projection maps to the pixels in which its tools report the cursor.
///
/// Used on the host's interface thread only.
class IView3d {
public:
    /// What a region pick hits.
    enum HitTestRegion : std::int32_t {
        NoRegion = 0,
        /// The points within the radius of the centre, edge included.
        CircleRegion = 1,
        /// The points within radius x regionHeight pixels around the centre, edges included.
        RectangleRegion = 2,
    };

    virtual ~IView3d() = default;

    virtual unsigned GetWidth() const = 0;
    virtual unsigned GetHeight() const = 0;
    /// As the host reports it.
    virtual float GetFieldOfView() const = 0;
    virtual bool IsPerspectiveView() const = 0;
    /// Its axes are the view's axes in world space, and its translation is the eye.
    virtual Xform3f GetViewToWorldTransform() const = 0;
    /// The fourth column holds the constant terms.
    virtual Geometry::Matrix4f GetProjectionMatrix() const = 0;
    /// Whether points in front of the eye have negative view-space z.
    virtual bool IsNegativeZCoordinateAllowed() const = 0;
    /// The view-space point under a pixel at a depth along the view axis: depths 0 and 1 give two points of the
    /// pixel's ray, and equal depths give points of one plane parallel to the view plane.
    virtual Vector3f GetViewCoordinate(const Vector2f& screen, float depth) const = 0;
    /// Casts the ray through a pixel at the mesh, placed in the world by `objectToWorld`. On a hit, gives the index of
    /// the triangle hit in the mesh's triangulation and the weights of its corners at the hit.
    virtual bool HitTest(const IPolygonMeshSA& mesh, const Xform3f& objectToWorld, const Vector2f& screen,
                         unsigned& triangle, Vector3f& barycentric) const = 0;

    /// The pixel of a world point in this view.
    Vector2f GetScreenCoordinate(const Vector3f& worldPoint) const;

    /// The pixel of a view point.
    static Vector2f GetScreenCoordinate(const Vector3f& viewPoint, const Geometry::Matrix4f& projection, float width,
                                        float height);

    /// The direction in which a strand leaves the surface, turned by `rotation`: its frame's Z axis, or else its first
    /// segment that has a length, not normalised.
    static Vector3f GetStrandSurfaceNormal(const IHair& hair, const Geometry::Matrix3f& rotation, int strandIndex);

    /// Appends the strands that have a point in the region around `center`, in index order. Hidden and frozen strands
    /// are never hit. `fromRoot` tests the root, and `allPoints` the points past it; a point that repeats the root is
    /// the root. `facingOnly` passes over strands whose surface normal points against the view's Z axis.
    ///
    /// Switches the hair to object space.
    static void HitTest(const IHair& hair, const Vector2f& center, float viewWidth, float viewHeight,
                        const Geometry::Matrix4f& projection, const Xform3f& viewToWorld, const Xform3f& objectToWorld,
                        HitTestRegion region, float radius, float regionHeight, bool fromRoot, bool allPoints,
                        bool facingOnly, bool selectedOnly, std::vector<int>& strandIndices);

    /// Appends the strands whose polyline on the screen crosses or touches the stroke, in index order. `facingOnly`
    /// passes over strands whose first segment points against the view's Z axis.
    ///
    /// Switches the hair to object space.
    static void IntersectionTest(const IHair& hair, const Vector2f& strokeStart, const Vector2f& strokeEnd,
                                 float viewWidth, float viewHeight, const Geometry::Matrix4f& projection,
                                 const Xform3f& viewToWorld, const Xform3f& objectToWorld, bool facingOnly,
                                 bool selectedOnly, std::vector<int>& strandIndices);
};

}  // namespace Quorvel::Plumara
