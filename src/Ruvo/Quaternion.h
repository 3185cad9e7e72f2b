#pragma once

#include <cmath>

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo {

/// A quaternion, stored as x, y, z, w and aligned like its components.
template <class T>
struct QuaternionT {
    using Vector3 = Geometry::Matrix<3, 1, T>;

    Vector<T, 3> imag;
    T real = 0;

    /// All zeros, which is not the identity.
    constexpr QuaternionT() = default;
    constexpr QuaternionT(T realPart, const Vector3& imaginaryPart) : imag(imaginaryPart), real(realPart) {}

    static constexpr QuaternionT Identity() { return {1, Vector3()}; }

    constexpr T GetReal() const { return real; }
    constexpr const Vector<T, 3>& GetImaginary() const { return imag; }

    constexpr QuaternionT Conjugate() const { return {real, -imag}; }
    constexpr T SquaredNorm() const { return imag.lengthSquared() + real * real; }

    /// The quaternion at unit norm, or the quaternion itself when it has none.
    QuaternionT Normalized() const {
        const T squaredNorm = SquaredNorm();
        if (!(squaredNorm > 0)) return *this;
        const T norm = std::sqrt(squaredNorm);
        return {real / norm, imag / norm};
    }

    /// Turns a vector by this unit quaternion.
    constexpr Vector3 Rotate(const Vector3& vector) const {
        const Vector3 t = 2 * Cross(imag, vector);
        return vector + real * t + Cross(imag, t);
    }

    /// The rotation matrix of this unit quaternion.
    constexpr Geometry::Matrix<3, 3, T> ToMatrix() const {
        return Geometry::Matrix<3, 3, T>::FromColumns(Rotate({1, 0, 0}), Rotate({0, 1, 0}), Rotate({0, 0, 1}));
    }

    friend constexpr bool operator==(const QuaternionT& a, const QuaternionT& b) {
        return a.real == b.real && a.imag == b.imag;
    }
    friend constexpr QuaternionT operator-(const QuaternionT& q) { return {-q.real, -q.imag}; }
    friend constexpr QuaternionT operator+(const QuaternionT& a, const QuaternionT& b) {
        return {a.real + b.real, a.imag + b.imag};
    }
    friend constexpr QuaternionT operator-(const QuaternionT& a, const QuaternionT& b) {
        return {a.real - b.real, a.imag - b.imag};
    }
    friend constexpr QuaternionT operator*(T factor, const QuaternionT& q) {
        return {factor * q.real, factor * q.imag};
    }

    // The Hamilton product, in which a vector stands for the quaternion without a real part.

    friend constexpr QuaternionT operator*(const QuaternionT& a, const QuaternionT& b) {
        return {a.real * b.real - Dot(a.imag, b.imag), a.real * b.imag + b.real * a.imag + Cross(a.imag, b.imag)};
    }
    friend constexpr QuaternionT operator*(const Vector3& v, const QuaternionT& q) {
        return {-Dot(v, q.imag), q.real * v + Cross(v, q.imag)};
    }
    friend constexpr QuaternionT operator*(const QuaternionT& q, const Vector3& v) {
        return {-Dot(q.imag, v), q.real * v + Cross(q.imag, v)};
    }
};

using Quaternionr = QuaternionT<Real>;

}  // namespace Quorvel::Ruvo
