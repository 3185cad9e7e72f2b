/*
 * Keeps colour knots sorted by position and blends between neighbours; reading from a file goes
 * through `SetKnots`, so stored knots obey the same order.
 */
#include "Platform/Host/Shaders/Gradient.h"

#include <algorithm>

#include "Platform/Host/Values/HyperFile.h"

void Gradient::SetKnots(std::vector<GradientKnot> knots) {
    knots_ = std::move(knots);
    // NaN has no place in an ordering, so it must go before the sort and the binary search.
    std::erase_if(knots_, [](const GradientKnot& knot) { return std::isnan(knot.pos); });
    std::ranges::stable_sort(knots_, {}, &GradientKnot::pos);
}

Vector Gradient::CalcGradientPixel(double position) const {
    if (knots_.empty()) return {};
    const auto next = std::ranges::upper_bound(knots_, position, {}, &GradientKnot::pos);
    if (next == knots_.begin()) return next->col;
    const GradientKnot& previous = next[-1];
    if (next == knots_.end()) return previous.col;
    // Here previous.pos <= position < next->pos, so the divisor is above zero even when knots
    // share a position.
    return previous.col + (next->col - previous.col) * ((position - previous.pos) / (next->pos - previous.pos));
}

bool Gradient::Write(HyperFile& file) const {
    return file.WriteArray(knots_);
}

bool Gradient::Read(HyperFile& file) {
    std::vector<GradientKnot> knots;
    if (!file.ReadArray(knots)) return false;
    SetKnots(std::move(knots));
    return true;
}
