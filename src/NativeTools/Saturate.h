#pragma once

namespace Quorvel {

/// Clamps to [0, 1]. Unlike `std::clamp` it takes NaN to 0, so the result is safe to scale and cast to an index.
constexpr float Saturate(float x) {
    return x > 0 ? (x < 1 ? x : 1) : 0;
}

}  // namespace Quorvel
