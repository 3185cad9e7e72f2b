#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The point from `a` to `b` by `t` as `Lerp` places it, but for each coordinate that both share, which it keeps: far
/// from the origin, a blend of two equal coordinates rounds them by as much as a short segment is long.
inline Vector3f BlendKeepingShared(const Vector3f& a, const Vector3f& b, float t) {
    const Vector3f blend = Lerp(a, b, t);
    return {a.x() == b.x() ? a.x() : blend.x(), a.y() == b.y() ? a.y() : blend.y(), a.z() == b.z() ? a.z() : blend.z()};
}

}  // namespace Quorvel::Plumara
