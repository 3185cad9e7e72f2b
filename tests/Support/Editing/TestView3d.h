#pragma once

#include "Plumara/Private/Editing/View/IView3d.h"

namespace Quorvel::Testing {

/// A viewport in the host's convention: view space has x to the right, y up and z into the screen, pixels run from
/// the top left corner, so the projection turns y over. `GetViewCoordinate` inverts the projection, with the depth as
/// view-space z, and `HitTest` casts the ray through a pixel at every triangle of the mesh.
class TestView3d : public Plumara::IView3d {
public:
    /// A parallel view that shows `extent` world units across its width.
    static TestView3d Parallel(unsigned width, unsigned height, const Geometry::Xform3f& viewToWorld,
                               float extent = 10);

    /// A perspective view with its eye at the translation of `viewToWorld` and the horizontal field of view in radians.
    static TestView3d Perspective(unsigned width, unsigned height, const Geometry::Xform3f& viewToWorld,
                                  float fieldOfView = 1);

    /// The view-to-world transform of an eye that looks at `target`.
    static Geometry::Xform3f LookAt(const Geometry::Vector3f& eye, const Geometry::Vector3f& target,
                                    const Geometry::Vector3f& up = {0, 1, 0});

    unsigned GetWidth() const override { return width_; }
    unsigned GetHeight() const override { return height_; }
    float GetFieldOfView() const override { return fieldOfView_; }
    bool IsPerspectiveView() const override { return perspective_; }
    Geometry::Xform3f GetViewToWorldTransform() const override { return viewToWorld_; }
    Geometry::Matrix4f GetProjectionMatrix() const override { return projection_; }
    bool IsNegativeZCoordinateAllowed() const override { return false; }
    Geometry::Vector3f GetViewCoordinate(const Geometry::Vector2f& screen, float depth) const override;
    bool HitTest(const Geometry::IPolygonMeshSA& mesh, const Geometry::Xform3f& objectToWorld,
                 const Geometry::Vector2f& screen, unsigned& triangle, Geometry::Vector3f& barycentric) const override;
    using IView3d::HitTest;

    /// The pixel of a world point; the same as `GetScreenCoordinate`.
    Geometry::Vector2f Project(const Geometry::Vector3f& worldPoint) const { return GetScreenCoordinate(worldPoint); }

private:
    TestView3d(unsigned width, unsigned height, const Geometry::Xform3f& viewToWorld, bool perspective, float scale,
               float fieldOfView);

    unsigned width_, height_;
    Geometry::Xform3f viewToWorld_;
    bool perspective_;
    /// What the projection multiplies view x and y by.
    float scaleX_, scaleY_;
    float fieldOfView_;
    Geometry::Matrix4f projection_;
};

}  // namespace Quorvel::Testing
