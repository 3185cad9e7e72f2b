#pragma once

#include <fmt/core.h>

#include "Geometry/Native/Matrix.h"

/// Lets a matrix stand in a "{}" placeholder, in the form that `operator<<` writes.
template <int R, int C, class T>
struct fmt::formatter<Quorvel::Geometry::Matrix<R, C, T>> {
    constexpr auto parse(format_parse_context& context) { return context.begin(); }

    auto format(const Quorvel::Geometry::Matrix<R, C, T>& matrix, format_context& context) const {
        auto out = fmt::format_to(context.out(), "[ ");
        for (int i = 0; i < R * C; ++i) out = fmt::format_to(out, "{:g} ", static_cast<double>(matrix[i]));
        return fmt::format_to(out, "]");
    }
};
