#pragma once

#include "Platform/Host/Values/Vector.h"

namespace maxon {

/// An affine transform: an origin and three axes. The identity unless told otherwise.
template <class V>
struct Mat3 {
    V off{0, 0, 0};
    V v1{1, 0, 0};
    V v2{0, 1, 0};
    V v3{0, 0, 1};

    constexpr Mat3() = default;
    constexpr Mat3(const V& off, const V& v1, const V& v2, const V& v3) : off(off), v1(v1), v2(v2), v3(v3) {}
    template <class U>
    constexpr explicit Mat3(const Mat3<U>& other) : off(other.off), v1(other.v1), v2(other.v2), v3(other.v3) {}

    /// Transforms a direction: the origin plays no part.
    constexpr V TransformVector(const V& v) const { return v1 * v.x + v2 * v.y + v3 * v.z; }

    constexpr auto GetDeterminant() const { return Dot(v1, Cross(v2, v3)); }

    /// The inverse; the identity for a matrix that has none.
    constexpr Mat3 GetInverse() const {
        const auto determinant = GetDeterminant();
        if (determinant == 0) return {};
        const V a = Cross(v2, v3) / determinant, b = Cross(v3, v1) / determinant, c = Cross(v1, v2) / determinant;
        return {-V(Dot(a, off), Dot(b, off), Dot(c, off)), {a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}};
    }

    friend constexpr bool operator==(const Mat3&, const Mat3&) = default;
    friend constexpr V operator*(const Mat3& m, const V& point) { return m.TransformVector(point) + m.off; }
    /// The transform that applies `b` first.
    friend constexpr Mat3 operator*(const Mat3& a, const Mat3& b) {
        return {a * b.off, a.TransformVector(b.v1), a.TransformVector(b.v2), a.TransformVector(b.v3)};
    }
};

/// A projective transform, as four columns.
template <class V>
struct SqMat4 {
    V v0{1, 0, 0, 0};
    V v1{0, 1, 0, 0};
    V v2{0, 0, 1, 0};
    V v3{0, 0, 0, 1};

    friend constexpr bool operator==(const SqMat4&, const SqMat4&) = default;
};

}  // namespace maxon

using Matrix = maxon::Mat3<Vector>;
using Matrix32 = maxon::Mat3<Vector32>;
using Matrix4d = maxon::SqMat4<Vector4d>;
using Matrix4d32 = maxon::SqMat4<Vector4d32>;
static_assert(sizeof(Matrix) == 96);

Matrix MatrixMove(const Vector& offset);
Matrix MatrixScale(const Vector& factors);

/// Rotations by an angle in radians that turn Y towards Z, Z towards X, and X towards Y.
Matrix MatrixRotX(double angle);
Matrix MatrixRotY(double angle);
Matrix MatrixRotZ(double angle);

/// Heading about Y, pitch about X, bank about Z; the bank is applied first.
enum class ROTATIONORDER { HPB = 6 };

Matrix HPBToMatrix(const Vector& hpb, ROTATIONORDER order = ROTATIONORDER::HPB);

/// The angles of a matrix's rotation, whatever its scale and offset.
Vector MatrixToHPB(const Matrix& matrix, ROTATIONORDER order = ROTATIONORDER::HPB);
