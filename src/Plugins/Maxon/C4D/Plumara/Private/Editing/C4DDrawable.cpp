/*
 * Draws polylines and text on a host viewport. Both kinds of polyline are first brought to host
 * pixels, 3D points through the transform and the view's world-to-screen mapping, 2D points by
 * undoing the mirroring, and then share one routine that emits the strip in the current line
 * color. Transform and color therefore have to be set before the lines that use them.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DDrawable.h"

#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector2f;
using Geometry::Vector3f;

C4DDrawable::C4DDrawable(BaseDraw* view) {
    SetBaseDraw(view);
    dimensions_ = {static_cast<float>(width_), static_cast<float>(height_)};
}

void C4DDrawable::SetTransform(const Geometry::Xform3f& transform) {
    transform_ = GetHostValue(transform);
}

// The color is kept as well as set as the pen, because each point of a line strip is passed its
// color.
void C4DDrawable::SetLineColor(const Vector3f& color) {
    lineColor_ = Vector(color.x(), color.y(), color.z());
    if (view_) view_->SetPen(lineColor_);
}

void C4DDrawable::DrawPolyline(const Vector3f* points, unsigned count, bool closed) {
    if (!view_ || !points || count < 2) return;
    std::vector<Vector> screen;
    // One place more than the points, for the first point repeated at the end of a closed line: a
    // closed triangle gives four.
    screen.reserve(count + 1);
    const auto add = [&](const Vector3f& point) {
        screen.push_back(view_->WS(transform_ * Vector(point.x(), point.y(), point.z())));
    };
    for (unsigned i = 0; i < count; ++i) add(points[i]);
    if (closed) add(points[0]);
    DrawLineStrip(screen);
}

void C4DDrawable::DrawPolyline(const Vector2f* points, unsigned count, bool closed) {
    if (!view_ || !points || count < 2) return;
    std::vector<Vector> screen;
    screen.reserve(count + 1);
    for (unsigned i = 0; i < count; ++i) screen.push_back(GetViewPos(points[i], 0));
    if (closed) screen.push_back(screen.front());
    DrawLineStrip(screen);
}

void C4DDrawable::DrawLineStrip(const std::vector<Vector>& points) {
    if (!view_) return;
    // The points are pixels by now, so the view must take them as screen coordinates and not apply
    // a world or camera matrix again.
    view_->SetMatrix_Screen();
    view_->LineStripBegin();
    for (const Vector& point : points) view_->LineStrip(point, lineColor_);
    view_->LineStripEnd();
}

void C4DDrawable::DrawText(const Vector2f& position, std::wstring_view text) {
    if (!view_ || text.empty()) return;
    view_->DrawHUDText(static_cast<int>(position.x()), static_cast<int>(position.y()), String(ToString(text)));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
