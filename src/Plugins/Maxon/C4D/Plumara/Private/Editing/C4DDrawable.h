#pragma once

#include <string_view>
#include <vector>

#include "Core/IDrawable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/BaseDrawView.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Draws the brushes' outlines and labels over a host viewport, for one draw call. Without a view it draws nothing.
class C4DDrawable : public Core::IDrawable, public BaseDrawView {
public:
    explicit C4DDrawable(BaseDraw* view);
    C4DDrawable(const C4DDrawable&) = delete;
    C4DDrawable& operator=(const C4DDrawable&) = delete;

    void SetTransform(const Geometry::Xform3f& transform) override;
    void SetLineColor(const Geometry::Vector3f& color) override;
    void DrawPolyline(const Geometry::Vector3f* points, unsigned count, bool closed) override;
    /// In the brushes' view coordinates.
    void DrawPolyline(const Geometry::Vector2f* points, unsigned count, bool closed) override;
    /// At the host pixel, not mirrored. An empty text draws nothing.
    void DrawText(const Geometry::Vector2f& position, std::wstring_view text) override;
    Geometry::Vector2f GetDimensions() const override { return dimensions_; }

    /// Points that are in host pixels already, as one line strip.
    void DrawLineStrip(const std::vector<Vector>& points);

private:
    Vector lineColor_;
    Matrix transform_;
    Geometry::Vector2f dimensions_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
