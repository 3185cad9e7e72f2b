/*
 * Draws a strip's center line and root boundary in the space of the view's matrix, then an arrow
 * head in screen space. The head comes last because it switches the view's matrix, and lines drawn
 * after that would be read as pixels.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/StripDisplay.h"

#include <cmath>

#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/Maxon/C4D/Conversions.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// Joins each point to the one before it, so an empty list or a single point draws nothing.
void DrawSegments(BaseDraw& view, const std::vector<Geometry::Vector3f>& points) {
    for (size_t i = 1; i < points.size(); ++i)
        view.DrawLine(Vector(GetHostValue(points[i - 1])), Vector(GetHostValue(points[i])));
}

}  // namespace

void StripDisplay::Draw(BaseDraw* view, const Matrix& matrix, bool selected) const {
    if (!view || centerLine_.empty()) return;
    view->SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 2.0);
    view->SetPen(selected ? Vector(1, 1, 0) : Vector(1, 0, 0));
    DrawSegments(*view, centerLine_);
    if (rootBoundary_.size() >= 2) DrawSegments(*view, rootBoundary_);
    if (centerLine_.size() < 2) return;

    // The head points back along the last segment as it appears on the screen.
    const Vector tip = view->WS(matrix * Vector(GetHostValue(centerLine_.back())));
    const Vector before = view->WS(matrix * Vector(GetHostValue(centerLine_[centerLine_.size() - 2])));
    Vector back(before.x - tip.x, before.y - tip.y, 0);
    const double length = std::hypot(back.x, back.y);
    // A last segment seen end on has no direction on the screen, and the division below would be
    // by zero.
    if (length <= 0) return;
    back = back * (ArrowLength / length);
    // Each stroke is turned 0.5 radians, about 29 degrees, to its side of the segment. With back
    // at (20, 0) the strokes end about (17.6, 9.6) and (17.6, -9.6) from the tip.
    const double c = std::cos(0.5), s = std::sin(0.5);
    view->SetMatrix_Screen();
    for (const double side : {-1.0, 1.0}) {
        const Vector stroke(c * back.x - side * s * back.y, side * s * back.x + c * back.y, 0);
        view->DrawLine(Vector(tip.x, tip.y, 0), Vector(tip.x + stroke.x, tip.y + stroke.y, 0));
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
