/*
 * Draws rectangles and arrows from the view's lines and triangles. The flat arrow is worked out in
 * screen space, where its head has a size in pixels, and each point is turned back into world
 * space for drawing; `DrawArrow` only converts its ends and passes them on. The 3D arrow stays in
 * world space and converts the head's length instead.
 */
#include "Plugins/Maxon/C4D/Interface/Drawing.h"

#include <algorithm>
#include <numbers>

#include "Plugins/Maxon/C4D/HostMath.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double RadiansPerDegree = Pi / 180;
constexpr int ConeSideCount = 16;

void DrawTriangle(BaseDraw& view, const Vector& a, const Vector& b, const Vector& c, const Vector& color) {
    const Vector points[] = {a, b, c}, colors[] = {color, color, color};
    view.DrawPolygon(points, colors, false);
}

void DrawCone(BaseDraw& view, const Vector& base, const Vector& tip, double radius, const Vector& color) {
    const Vector axis = (tip - base).GetNormalized();
    // Two directions at right angles to the axis and to each other, which span the plane of the
    // base.
    const Vector a = GetPerpendicularPoint(axis), b = Cross(a, axis);
    const auto ring = [&](int side) {
        // The remainder brings side 16 back to angle 0, so the last point equals the first exactly
        // and the ring closes without a rounding gap. Each side turns by 22.5 degrees.
        const double angle = side % ConeSideCount * (2 * Pi / ConeSideCount);
        return base + radius * (std::cos(angle) * a + std::sin(angle) * b);
    };
    for (int side = 0; side < ConeSideCount; ++side) {
        const Vector from = ring(side), to = ring(side + 1);
        DrawTriangle(view, tip, to, from, color);
        // Runs along the shared edge in the opposite direction to the triangle above, so that the
        // mantle and the base have a consistent winding.
        DrawTriangle(view, base, from, to, color);
    }
}

}  // namespace

Vector GetViewSize(const BaseDraw* view) {
    int left = 0, top = 0, right = 0, bottom = 0;
    view->GetFrame(&left, &top, &right, &bottom);
    return Vector(right - left, bottom - top, 0);
}

void DrawRectangle2D(BaseDraw* view, double x1, double y1, double x2, double y2, const Vector& color) {
    // The first corner is repeated because a line strip does not close itself.
    const Vector corners[] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}, {x1, y1, 0}};
    view->LineStripBegin();
    for (const Vector& corner : corners) view->LineStrip(corner, color);
    view->LineStripEnd();
}

void DrawArrowViewport(BaseDraw* view, const Vector& start, const Vector& end, double headAngle, double headLength) {
    const Vector tip = view->SW(end);
    view->DrawLine(view->SW(start), tip);

    const double length = std::min(headLength, 0.5 * (end - start).GetLength());
    // The arrow's direction turned by half a circle, since the head's lines run back from the tip.
    // An arrow pointing along +x with a `headAngle` of 30 gets lines at 150 and 210 degrees.
    const double backwards = std::atan2(end.y - start.y, end.x - start.x) + Pi;
    const double spread = headAngle * RadiansPerDegree;
    for (const double angle : {backwards - spread, backwards + spread})
        view->DrawLine(tip, view->SW(end + length * Vector(std::cos(angle), std::sin(angle), 0)));
}

void DrawArrow(BaseDraw* view, const Vector& start, const Vector& end, double headAngle, double headLength) {
    DrawArrowViewport(view, view->WS(start), view->WS(end), headAngle, headLength);
}

void DrawArrow3D(BaseDraw* view, const Vector& start, const Vector& end, const Vector& color, double headAngle,
                 double headLength) {
    const double worldLength = (end - start).GetLength();
    const double screenLength = (view->WS(end) - view->WS(start)).GetLength();
    const double longestHead = 0.5 * worldLength;
    // Converts pixels to world units by the arrow's own scale: 100 units that cover 200 pixels
    // turn a `headLength` of 20 into 10 units, below the limit of 50. With no length on screen
    // there is nothing to divide by, so the limit is used.
    const double head = screenLength > 0 ? std::min(headLength * worldLength / screenLength, longestHead) : longestHead;

    view->SetPen(color);
    view->DrawLine(start, end);
    DrawCone(*view, end - (end - start).GetNormalized() * head, end, std::tan(headAngle * RadiansPerDegree) * head,
             color);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
