#pragma once

// Arithmetic on four numbers at once. Each lane gets the very bits that it would get alone.

#include <cmath>

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo::PBD {

inline constexpr int LaneCount = 4;

using Lanes [[gnu::vector_size(LaneCount * sizeof(Real))]] = Real;

/// The result of comparing lanes; `mask ? a : b` chooses lane by lane.
using LaneMask = decltype(Lanes() < Lanes());

inline Lanes Sqrt(Lanes value) {
#ifdef __SSE__
    return __builtin_ia32_sqrtps(value);
#else
    return Lanes{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
}

/// One vector a lane.
struct LaneVector {
    Lanes x, y, z;

    Vector3r operator[](int lane) const { return {x[lane], y[lane], z[lane]}; }

    friend LaneVector operator-(const LaneVector& a) { return {-a.x, -a.y, -a.z}; }
    friend LaneVector operator-(const LaneVector& a, const LaneVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend LaneVector operator*(Lanes factor, const LaneVector& a) {
        return {factor * a.x, factor * a.y, factor * a.z};
    }
    friend Lanes Dot(const LaneVector& a, const LaneVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

}  // namespace Quorvel::Ruvo::PBD
