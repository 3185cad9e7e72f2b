#pragma once

namespace Quorvel {

/// Clamps to [0, 1]. Unlike `std::clamp` it takes NaN to 0, so the result is safe to scale and cast to an index.
constexpr float Saturate(float x) {
    return x > 0 ? (x < 1 ? x : 1) : 0;
}

/// The value without its fraction, or `fallback` when that is no int.
constexpr int TruncateOr(float value, int fallback) {
    return value >= -0x1p31f && value < 0x1p31f ? static_cast<int>(value) : fallback;
}

}  // namespace Quorvel
