#pragma once

#include "Platform/Host/Bitmaps/BaseBitmap.h"

struct GE_POINT2D {
    int x = 0, y = 0;
};

/// Paints flat shapes into a bitmap, clipped to it.
class GeClipMap {
public:
    bool Init(int width, int height, int depth = 32) { return bitmap_.Init(width, height, depth); }

    /// The colour of the shapes that follow, from 0 to 255.
    void SetColor(int r, int g, int b);
    /// Both corners are included.
    void FillRect(int x1, int y1, int x2, int y2);
    /// Fills a convex polygon, its outline included, so that neighbours leave no gap.
    void FillPolygon(std::span<const GE_POINT2D> corners);

    const BaseBitmap* GetBitmap() const { return &bitmap_; }

private:
    BaseBitmap bitmap_;
    int r_ = 0, g_ = 0, b_ = 0;
};
