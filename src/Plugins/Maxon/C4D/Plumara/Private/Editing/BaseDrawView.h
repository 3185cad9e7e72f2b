#pragma once

#include "Platform/Host/Values/Matrix.h"
#include "Platform/Host/Values/Vector.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

class BaseDraw;

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What the brushes need of one viewport, read once when the view is set rather than on every query.
///
/// The brushes' view coordinates are the host's pixels, mirrored in both axes in a perspective view: the brushes
/// project through the host's projection with the view's second and third axes turned round, which mirrors the image.
class BaseDrawView {
public:
    BaseDrawView() = default;

    /// Reads the view again; null forgets it and empties the cache, but for the view-to-world matrix.
    void SetBaseDraw(BaseDraw* view);

    /// A host pixel in the brushes' view coordinates.
    Geometry::Vector2f GetViewPos(double x, double y) const;
    /// The same, with a depth as z.
    Vector GetViewPos(const Geometry::Vector2f& point, double depth) const;
    Vector GetViewPos(const Geometry::Vector3f& point) const;

protected:
    BaseDraw* view_ = nullptr;
    int width_ = 0, height_ = 0;
    bool isPerspective_ = false;
    double fieldOfView_ = 0;
    Matrix cameraToWorld_, worldToCamera_;
    /// The camera matrix with its second and third axes negated.
    Matrix viewToWorld_;
    Matrix4d projection_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
