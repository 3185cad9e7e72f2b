/*
 * Gives the small vector types that positions, directions and colours are computed with, as plain
 * values that own no memory. The compound assignments and the normalization go through the binary
 * operators, so a change to one of those reaches them too. The aliases at the end fix the element
 * type: double, or float for the `32` forms.
 */
#pragma once

#include <cmath>

namespace maxon {

/// A point, direction or colour.
template <class T>
struct Vec3 {
    T x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(T x, T y, T z) : x(x), y(y), z(z) {}
    // Explicit, so that a number does not become a vector unasked, as in `v + 1`.
    constexpr explicit Vec3(T all) : x(all), y(all), z(all) {}
    // Explicit because going from double to float can lose digits.
    template <class U>
    constexpr explicit Vec3(const Vec3<U>& other) : x(T(other.x)), y(T(other.y)), z(T(other.z)) {}

    // Any index other than 0 and 1 selects z.
    constexpr T& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr const T& operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }

    constexpr T GetSquaredLength() const { return x * x + y * y + z * z; }
    T GetLength() const { return std::sqrt(GetSquaredLength()); }

    /// The unit vector of the same direction; zero for zero.
    Vec3 GetNormalized() const {
        // Only a length of exactly 0 is caught, where the division would give NaN.
        const T length = GetLength();
        return length == 0 ? Vec3() : *this / length;
    }

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
    friend constexpr Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    /// Component by component.
    friend constexpr Vec3 operator*(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr Vec3 operator*(const Vec3& a, T factor) { return {a.x * factor, a.y * factor, a.z * factor}; }
    friend constexpr Vec3 operator*(T factor, const Vec3& a) { return a * factor; }
    friend constexpr Vec3 operator/(const Vec3& a, T divisor) { return {a.x / divisor, a.y / divisor, a.z / divisor}; }
    constexpr Vec3& operator+=(const Vec3& other) { return *this = *this + other; }
    constexpr Vec3& operator-=(const Vec3& other) { return *this = *this - other; }
    constexpr Vec3& operator*=(T factor) { return *this = *this * factor; }
    constexpr Vec3& operator/=(T divisor) { return *this = *this / divisor; }
};

template <class T>
constexpr T Dot(const Vec3<T>& a, const Vec3<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class T>
constexpr Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b) {
    // The order matters: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and swapped arguments give its
    // negative.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// A homogeneous point, or a colour with alpha.
template <class T>
struct Vec4 {
    T x = 0, y = 0, z = 0, w = 0;

    friend constexpr bool operator==(const Vec4&, const Vec4&) = default;
};

}  // namespace maxon

using Vector = maxon::Vec3<double>;
using Vector32 = maxon::Vec3<float>;
using Vector4d = maxon::Vec4<double>;
using Vector4d32 = maxon::Vec4<float>;
// Three components without padding, so an array of vectors is a plain run of numbers.
static_assert(sizeof(Vector) == 24 && sizeof(Vector32) == 12);
