#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Editing/BaseDrawView.h"
#include "Plumara/Private/Editing/View/IView3d.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A host viewport as the brushes see it. A tool keeps one and points it at the view that the cursor is in.
class C4DView3d : public Quorvel::Plumara::IView3d, public BaseDrawView {
public:
    C4DView3d() = default;
    explicit C4DView3d(BaseDraw* view) { SetBaseDraw(view); }

    void SetImplementation(BaseDraw* view) { SetBaseDraw(view); }
    BaseDraw* GetImplementation() const { return view_; }

    unsigned GetWidth() const override { return static_cast<unsigned>(width_); }
    unsigned GetHeight() const override { return static_cast<unsigned>(height_); }
    float GetFieldOfView() const override { return static_cast<float>(fieldOfView_); }
    bool IsPerspectiveView() const override { return isPerspective_; }
    Geometry::Xform3f GetViewToWorldTransform() const override;
    Geometry::Matrix4f GetProjectionMatrix() const override;
    bool IsNegativeZCoordinateAllowed() const override { return false; }
    /// The zero vector without a view.
    Geometry::Vector3f GetViewCoordinate(const Geometry::Vector2f& screen, float depth) const override;
    /// Casts through the host's picking, which places the mesh by the matrix of its own object, so `objectToWorld` is
    /// not needed. False without a view, and for a mesh that is not one of the host's.
    bool HitTest(const Geometry::IPolygonMeshSA& mesh, const Geometry::Xform3f& objectToWorld,
                 const Geometry::Vector2f& screen, unsigned& triangle, Geometry::Vector3f& barycentric) const override;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
