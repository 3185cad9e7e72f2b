#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

#include <array>
#include <cmath>

namespace Quorvel::Plumara {

using TextureTriangle = std::array<Vector3f, 3>;

/// The area in the plane of u and v, reckoned in `Real`.
template <class Real = float>
Real GetAreaInUv(const TextureTriangle& corners) {
    const auto uv = [&](int corner, int axis) { return static_cast<Real>(corners[corner][axis]); };
    const Real ua = uv(0, 0), va = uv(0, 1), ub = uv(1, 0), vb = uv(1, 1), uc = uv(2, 0), vc = uv(2, 1);
    return std::abs(ua * (vb - vc) + ub * (vc - va) + uc * (va - vb)) / 2;
}

}  // namespace Quorvel::Plumara
