#pragma once

#include <string_view>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Core {

/// The host's drawing surface, on which tools draw their outlines over a view.
///
/// Polylines and texts take the colour last set. Editors are not destroyed through this interface.
class IDrawable {
public:
    /// The transform to world space of the 3-D polylines that follow.
    virtual void SetTransform(const Geometry::Xform3f& transform) = 0;
    /// Red, green and blue in [0, 1], for the lines and texts that follow.
    virtual void SetLineColor(const Geometry::Vector3f& color) = 0;
    /// A closed polyline also joins its last point to its first.
    virtual void DrawPolyline(const Geometry::Vector3f* points, unsigned count, bool closed) = 0;
    /// A polyline in pixels.
    virtual void DrawPolyline(const Geometry::Vector2f* points, unsigned count, bool closed) = 0;
    virtual void DrawText(const Geometry::Vector2f& position, std::wstring_view text) = 0;
    /// The size of the drawing area in pixels.
    virtual Geometry::Vector2f GetDimensions() const = 0;

protected:
    ~IDrawable() = default;
};

}  // namespace Quorvel::Core
