#pragma once

// Quaternions four at a time. Every operation is that of `Quaternionr`, term for term and in the same order, so that
// each lane gets the very bits that it would get alone.

#include <array>
#include <cstddef>
#include <type_traits>

#include "Ruvo/Quaternion.h"
#include "Ruvo/solver/Constraints/Lanes.h"

namespace Quorvel::Ruvo::PBD {

static_assert(std::is_standard_layout_v<Quaternionr> && sizeof(Quaternionr) == 4 * sizeof(Real) &&
                  offsetof(Quaternionr, real) == 3 * sizeof(Real),
              "a quaternion is read and written as its four floats x, y, z, w");

/// One quaternion a lane.
struct LaneQuaternion {
    LaneVector imag;
    Lanes real;

    /// The quaternions at these places, one a lane.
    static LaneQuaternion Load(const std::array<const Quaternionr*, LaneCount>& quaternions) {
#ifdef __SSE2__
        const auto row = [&](int lane) { return _mm_loadu_ps(quaternions[lane]->imag.data()); };
        __m128 x = row(0), y = row(1), z = row(2), w = row(3);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        return {{Lanes(x), Lanes(y), Lanes(z)}, Lanes(w)};
#else
        const auto axis = [&](auto part) {
            return Lanes{part(*quaternions[0]), part(*quaternions[1]), part(*quaternions[2]), part(*quaternions[3])};
        };
        return {{axis([](const Quaternionr& q) { return q.imag.x(); }),
                 axis([](const Quaternionr& q) { return q.imag.y(); }),
                 axis([](const Quaternionr& q) { return q.imag.z(); })},
                axis([](const Quaternionr& q) { return q.real; })};
#endif
    }

    /// Writes the quaternions of the lanes in `lanes` to their places.
    void Store(LaneMask lanes, const std::array<Quaternionr*, LaneCount>& quaternions) const {
#ifdef __SSE2__
        __m128 x = __m128(imag.x), y = __m128(imag.y), z = __m128(imag.z), w = __m128(real);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 rows[LaneCount] = {x, y, z, w};
#pragma GCC unroll 4
        for (int lane = 0; lane < LaneCount; ++lane)
            if (lanes[lane]) _mm_storeu_ps(quaternions[lane]->imag.data(), rows[lane]);
#else
        for (int lane = 0; lane < LaneCount; ++lane)
            if (lanes[lane]) *quaternions[lane] = {real[lane], imag[lane]};
#endif
    }

    Lanes SquaredNorm() const {
        return Dot(imag, imag) + real * real;
    }
    LaneQuaternion Conjugate() const {
        return {-imag, real};
    }

    /// `a` in the lanes of `mask`, `b` in the others.
    friend LaneQuaternion Select(LaneMask mask, const LaneQuaternion& a, const LaneQuaternion& b) {
        return {{mask ? a.imag.x : b.imag.x, mask ? a.imag.y : b.imag.y, mask ? a.imag.z : b.imag.z},
                mask ? a.real : b.real};
    }

    friend LaneQuaternion operator-(const LaneQuaternion& q) {
        return {-q.imag, -q.real};
    }
    friend LaneQuaternion operator+(const LaneQuaternion& a, const LaneQuaternion& b) {
        return {a.imag + b.imag, a.real + b.real};
    }
    friend LaneQuaternion operator-(const LaneQuaternion& a, const LaneQuaternion& b) {
        return {a.imag - b.imag, a.real - b.real};
    }
    friend LaneQuaternion operator*(Lanes factor, const LaneQuaternion& q) {
        return {factor * q.imag, factor * q.real};
    }

    // The Hamilton product, in which a vector stands for the quaternion without a real part.

    friend LaneQuaternion operator*(const LaneQuaternion& a, const LaneQuaternion& b) {
        return {a.real * b.imag + b.real * a.imag + Cross(a.imag, b.imag), a.real * b.real - Dot(a.imag, b.imag)};
    }
    friend LaneQuaternion operator*(const LaneVector& v, const LaneQuaternion& q) {
        return {q.real * v + Cross(v, q.imag), -Dot(v, q.imag)};
    }
    friend LaneQuaternion operator*(const LaneQuaternion& q, const LaneVector& v) {
        return {q.real * v + Cross(q.imag, v), -Dot(q.imag, v)};
    }
};

}  // namespace Quorvel::Ruvo::PBD
