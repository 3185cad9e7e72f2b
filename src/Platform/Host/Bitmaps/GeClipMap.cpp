#include "Platform/Host/Bitmaps/GeClipMap.h"

#include <algorithm>
#include <limits>

void GeClipMap::SetColor(int r, int g, int b) {
    r_ = r;
    g_ = g;
    b_ = b;
}

void GeClipMap::FillRect(int x1, int y1, int x2, int y2) {
    for (int y = std::max(y1, 0); y <= std::min(y2, bitmap_.GetBh() - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, bitmap_.GetBw() - 1); ++x) bitmap_.SetPixel(x, y, r_, g_, b_);
}

void GeClipMap::FillPolygon(std::span<const GE_POINT2D> corners) {
    if (corners.empty()) return;
    const auto [top, bottom] = std::ranges::minmax(corners, {}, &GE_POINT2D::y);
    for (int y = std::max(top.y, 0); y <= std::min(bottom.y, bitmap_.GetBh() - 1); ++y) {
        double left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const GE_POINT2D &a = corners[i], &b = corners[(i + 1) % corners.size()];
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
            const double x = a.y == b.y ? a.x : std::lerp(a.x, b.x, (double(y) - a.y) / (double(b.y) - a.y));
            left = std::min(left, x);
            right = std::max(right, x);
        }
        FillRect(int(std::round(left)), y, int(std::round(right)), y);
    }
}
