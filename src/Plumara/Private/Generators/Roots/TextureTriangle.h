#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

#include <array>

namespace Quorvel::Plumara {

using TextureTriangle = std::array<Vector3f, 3>;

/// The area in the plane of u and v.
inline float GetAreaInUv(const TextureTriangle& corners) {
    const auto& [a, b, c] = corners;
    return std::abs(a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y())) / 2;
}

}  // namespace Quorvel::Plumara
