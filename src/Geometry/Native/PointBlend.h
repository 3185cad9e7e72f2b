#pragma once

#include <bit>
#include <cstdint>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// A point from `a` to `b` by `t`: `Blend` or `BlendKeepingShared`.
using PointBlend = Vector3f (*)(const Vector3f& a, const Vector3f& b, float t);

/// The point from `a` to `b` by `t`, as `Lerp` places it.
inline Vector3f Blend(const Vector3f& a, const Vector3f& b, float t) {
    return Lerp(a, b, t);
}

/// The point from `a` to `b` by `t` as `Lerp` places it, but for each coordinate that both share, which it keeps: far
/// from the origin, a blend of two equal coordinates rounds them by as much as a short segment is long.
inline Vector3f BlendKeepingShared(const Vector3f& a, const Vector3f& b, float t) {
    const Vector3f blend = Lerp(a, b, t);
    return {a.x() == b.x() ? a.x() : blend.x(), a.y() == b.y() ? a.y() : blend.y(), a.z() == b.z() ? a.z() : blend.z()};
}

/// Whether a blend is `BlendKeepingShared`, told by the template argument, as a comparison of the functions' addresses
/// is not a constant expression in every build.
template <PointBlend blend>
inline constexpr bool KeepsShared = false;
template <>
inline constexpr bool KeepsShared<BlendKeepingShared> = true;

/// Whether points blended between those of a strand from `root` to `tip`, at least `share` of its chord apart, must
/// keep each coordinate that they share, for the strand to keep its course and length. A blend rounds a coordinate by
/// up to 2^-22 of it. Where the coordinate changes along the strand, its points are no finer than that; where the root
/// and the tip share it, as on a strand in a plane of the axes, rounding it bends the strand across the new step s,
/// which adds at most 2 (2^-21.5 c / s)^2 of the length, and that is below 2^-22 while the coordinate c is within
/// 2^10 s: so it matters only far from the origin.
inline bool MustKeepShared(const Vector3f& root, const Vector3f& tip, float share) {
    // A strand whose root is the origin, as in strand space, shares 0 if anything, which a blend keeps; and most others
    // share nothing.
    const auto bits = [&](int axis) { return std::bit_cast<std::uint32_t>(root[axis]); };
    if (((bits(0) | bits(1) | bits(2)) << 1) == 0) return false;
    if (root.x() != tip.x() && root.y() != tip.y() && root.z() != tip.z()) return false;
    const float bound = 0x1p20f * share * share * (tip - root).lengthSquared();
    for (int axis = 0; axis < 3; ++axis)
        if (root[axis] == tip[axis] && root[axis] * root[axis] > bound) return true;
    return false;
}

/// `MustKeepShared` for points blended about a segment apart along a strand, or between it and a strand like it.
inline bool MustKeepSharedAlong(Span<const Vector3f> points) {
    return points.size() > 1 &&
           MustKeepShared(points.front(), points.back(), 1 / static_cast<float>(points.size() - 1));
}

}  // namespace Quorvel::Geometry
