/*
 * Fills lines and discs one row or column at a time: Cover turns an exact extent into the whole
 * samples that lie on this canvas, and Plot keeps the nearest colour for each.
 */
#include "Platform/Host/View/Canvas.h"

namespace Host {

void Canvas::DrawSegment(CanvasPoint a, CanvasPoint b, Vector32 colorA, Vector32 colorB, float width) {
    // Steps along the longer axis, which is called x here, and fills across the line at each step.
    const bool isSteep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
    if (isSteep) {
        std::swap(a.x, a.y);
        std::swap(b.x, b.y);
    }
    if (b.x < a.x) {
        std::swap(a, b);
        std::swap(colorA, colorB);
    }
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // Since x is the longer axis, this happens only where both ends coincide, and then nothing is
    // drawn.
    if (dx == 0) return;
    // Half the extent across the line at a fixed x, which grows with the slope: a width of 3 with
    // dx = dy = 4 gives 0.5 * 3 * 5.66 / 4 = 2.12.
    const double reach = 0.5 * width * std::sqrt(dx * dx + dy * dy) / dx;

    const auto [first, last] = isSteep ? Cover(a.x, b.x, top_, bottom_) : Cover(a.x, b.x, 0, width_ - 1);
    for (int x = first; x <= last; ++x) {
        const double t = (x - a.x) / dx, y = a.y + dy * t;
        const auto [low, high] =
            isSteep ? Cover(y - reach, y + reach, 0, width_ - 1) : Cover(y - reach, y + reach, top_, bottom_);
        const Vector32 color = colorA + (colorB - colorA) * float(t);
        const float nearness = a.nearness + (b.nearness - a.nearness) * float(t);
        for (int across = low; across <= high; ++across)
            Plot(isSteep ? across : x, isSteep ? x : across, color, nearness);
    }
}

void Canvas::DrawDisc(const CanvasPoint& center, const Vector32& color, float width) {
    const float radius = width / 2;
    const auto [top, bottom] = Cover(center.y - radius, center.y + radius, top_, bottom_);
    for (int y = top; y <= bottom; ++y) {
        // Rounding can put an edge row just outside the radius, and the root of a negative number
        // would be NaN.
        const float reach = std::sqrt(std::max(0.0f, radius * radius - (y - center.y) * (y - center.y)));
        const auto [left, right] = Cover(center.x - reach, center.x + reach, 0, width_ - 1);
        for (int x = left; x <= right; ++x) Plot(x, y, color, center.nearness);
    }
}

}  // namespace Host
