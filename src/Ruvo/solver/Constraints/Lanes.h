#pragma once

// Arithmetic on four numbers at once. Each lane gets the very bits that it would get alone.

#include <array>
#include <cmath>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo::PBD {

inline constexpr int LaneCount = 4;
static_assert(std::is_same_v<Real, float>,
              "the lanes are four floats, as the conversions to and from double take them");

using Lanes [[gnu::vector_size(LaneCount * sizeof(Real))]] = Real;

/// The result of comparing lanes; `mask ? a : b` chooses lane by lane.
using LaneMask = decltype(Lanes() < Lanes());

/// The same number in every lane.
constexpr Lanes Splat(Real value) {
    return Lanes{value, value, value, value};
}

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
    friend LaneVector operator+(const LaneVector& a, const LaneVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend LaneVector operator-(const LaneVector& a, const LaneVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend LaneVector operator*(Lanes factor, const LaneVector& a) {
        return {factor * a.x, factor * a.y, factor * a.z};
    }
    friend LaneVector operator/(const LaneVector& a, Lanes divisor) {
        return {a.x / divisor, a.y / divisor, a.z / divisor};
    }
    friend Lanes Dot(const LaneVector& a, const LaneVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    friend LaneVector Cross(const LaneVector& a, const LaneVector& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

/// The differences `to - from` of points kept in double, one a lane, each taken in double and then rounded to the
/// lanes' precision.
inline LaneVector NarrowDifferences(const std::array<const double*, LaneCount>& from,
                                    const std::array<const double*, LaneCount>& to) {
#ifdef __SSE2__
    const auto xy = [&](int lane) {
        return _mm_cvtpd_ps(_mm_sub_pd(_mm_loadu_pd(to[lane]), _mm_loadu_pd(from[lane])));
    };
    const auto z = [&](int lane) { return _mm_sub_sd(_mm_load_sd(to[lane] + 2), _mm_load_sd(from[lane] + 2)); };
    const __m128 ab = _mm_movelh_ps(xy(0), xy(1)), cd = _mm_movelh_ps(xy(2), xy(3));
    const __m128 zab = _mm_cvtpd_ps(_mm_unpacklo_pd(z(0), z(1))), zcd = _mm_cvtpd_ps(_mm_unpacklo_pd(z(2), z(3)));
    return {Lanes(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0))),
            Lanes(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1))), Lanes(_mm_movelh_ps(zab, zcd))};
#else
    const auto axis = [&](int k) {
        return Lanes{static_cast<Real>(to[0][k] - from[0][k]), static_cast<Real>(to[1][k] - from[1][k]),
                     static_cast<Real>(to[2][k] - from[2][k]), static_cast<Real>(to[3][k] - from[3][k])};
    };
    return {axis(0), axis(1), axis(2)};
#endif
}

/// The lanes of a vector, each widened to double, to be added to points kept in double.
class WideLanes {
public:
    explicit WideLanes(const LaneVector& vector) {
#ifdef __SSE2__
        const auto halves = [](Lanes lanes, __m128d& low, __m128d& high) {
            const __m128 value = __m128(lanes);
            low = _mm_cvtps_pd(value);
            high = _mm_cvtps_pd(_mm_movehl_ps(value, value));
        };
        __m128d x01, x23, y01, y23;
        halves(vector.x, x01, x23);
        halves(vector.y, y01, y23);
        halves(vector.z, z_[0], z_[2]);
        xy_[0] = _mm_unpacklo_pd(x01, y01);
        xy_[1] = _mm_unpackhi_pd(x01, y01);
        xy_[2] = _mm_unpacklo_pd(x23, y23);
        xy_[3] = _mm_unpackhi_pd(x23, y23);
        z_[1] = _mm_unpackhi_pd(z_[0], z_[0]);
        z_[3] = _mm_unpackhi_pd(z_[2], z_[2]);
#else
        vector_ = vector;
#endif
    }

    /// Adds a lane's vector to a point.
    void AddTo(int lane, double* point) const {
#ifdef __SSE2__
        _mm_storeu_pd(point, _mm_add_pd(_mm_loadu_pd(point), xy_[lane]));
        _mm_store_sd(point + 2, _mm_add_sd(_mm_load_sd(point + 2), z_[lane]));
#else
        point[0] += vector_.x[lane], point[1] += vector_.y[lane], point[2] += vector_.z[lane];
#endif
    }

private:
#ifdef __SSE2__
    __m128d xy_[LaneCount], z_[LaneCount];
#else
    LaneVector vector_;
#endif
};

}  // namespace Quorvel::Ruvo::PBD
