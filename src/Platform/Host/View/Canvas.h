#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "Platform/Host/Values/Vector.h"

namespace Host {

/// A place on a canvas. Sample (i, j) lies at x = i, y = j.
struct CanvasPoint {
    float x = 0, y = 0;
    /// Greater is nearer to the viewer. It varies linearly across the canvas.
    float nearness = 0;
};

/// Some consecutive rows of a picture's samples, each with the nearest colour that was drawn on it.
class Canvas {
public:
    static constexpr float Background = std::numeric_limits<float>::lowest();
    /// The nearness of what is drawn over the scene.
    static constexpr float Overlay = 1e30f;

    struct Sample {
        Vector32 color;
        float nearness = Background;
    };

    Canvas(int width, int top, int rowCount)
        : width_(width), top_(top), bottom_(top + rowCount - 1), samples_(std::size_t(width) * rowCount) {}

    Sample& At(int x, int y) { return samples_[std::size_t(y - top_) * width_ + x]; }

    /// The points are finite. Widths are in samples.
    void DrawSegment(CanvasPoint a, CanvasPoint b, Vector32 colorA, Vector32 colorB, float width);
    void DrawDisc(const CanvasPoint& center, const Vector32& color, float width);

    /// Calls `paint(sample, weights, nearness)` for each sample at which the triangle is not hidden.
    template <class Paint>
    void FillTriangle(const std::array<CanvasPoint, 3>& corners, Paint paint);

private:
    /// The whole numbers from `low` to `high`, as far as they lie from `first` to `last`.
    static std::pair<int, int> Cover(double low, double high, int first, int last) {
        return {int(std::ceil(std::clamp<double>(low, first, last + 1))),
                int(std::floor(std::clamp<double>(high, first - 1, last)))};
    }

    void Plot(int x, int y, const Vector32& color, float nearness) {
        if (Sample& sample = At(x, y); nearness >= sample.nearness) sample = {color, nearness};
    }

    int width_;
    int top_;
    int bottom_;
    std::vector<Sample> samples_;
};

template <class Paint>
void Canvas::FillTriangle(const std::array<CanvasPoint, 3>& corners, Paint paint) {
    const auto& [a, b, c] = corners;
    // Swapping the ends negates this exactly, so no sample slips between two triangles.
    const auto edge = [](const CanvasPoint& p, const CanvasPoint& q, double x, double y) {
        return (p.x - x) * (q.y - y) - (p.y - y) * (q.x - x);
    };
    const double area = edge(a, b, c.x, c.y);
    if (area == 0) return;

    const auto [left, right] = Cover(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), 0, width_ - 1);
    const auto [top, bottom] = Cover(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), top_, bottom_);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const Vector weights = Vector(edge(b, c, x, y), edge(c, a, x, y), edge(a, b, x, y)) * (1 / area);
            if (weights.x < 0 || weights.y < 0 || weights.z < 0) continue;
            const auto nearness = float(Dot(weights, Vector(a.nearness, b.nearness, c.nearness)));
            if (Sample& sample = At(x, y); nearness >= sample.nearness) paint(sample, Vector32(weights), nearness);
        }
    }
}

}  // namespace Host
