#pragma once

#include <cmath>
#include <concepts>
#include <iosfwd>
#include <limits>
#include <type_traits>
#include <utility>

namespace Quorvel::Geometry {

inline constexpr float Pi = 3.14159265358979323846f;

/// A matrix of R rows and C columns, stored column after column; a vector is a matrix of one column.
/// It holds its elements and nothing else, and arrays of it are stored in files as they lie in memory.
template <int R, int C, class T>
class Matrix {
public:
    using Scalar = T;
    using Column = Matrix<R, 1, T>;
    static constexpr int Size = R * C;

    /// All zeros.
    constexpr Matrix() = default;

    /// From every element, in storage order.
    template <class... Elements>
    requires(sizeof...(Elements) == Size && (std::is_arithmetic_v<Elements> && ...))  //
        constexpr explicit(Size == 1) Matrix(Elements... elements)
        : elements_{static_cast<T>(elements)...} {}

    /// From the same shape in another number type.
    template <class U>
    constexpr explicit Matrix(const Matrix<R, C, U>& other) : Matrix(Generate([&](int i) { return other[i]; })) {}

    /// The matrix whose element i, in storage order, is `element(i)`. Unrolled whatever the optimiser thinks of it.
    template <class Function>
    [[gnu::always_inline]] static constexpr Matrix Generate(Function element) {
        return Unroll(element, std::make_integer_sequence<int, Size>());
    }

    /// From its columns; for a transform, the X, Y and Z axes and the translation.
    template <std::same_as<Column>... Rest>
    static constexpr Matrix FromColumns(const Column& first, const Rest&... rest) {
        static_assert(1 + sizeof...(Rest) == C);
        const Column columns[] = {first, rest...};
        return Generate([&](int i) { return columns[i / R][i % R]; });
    }

    static constexpr Matrix Zero() { return {}; }

    /// Every element equal to `value`.
    static constexpr Matrix Filled(T value) {
        return Generate([=](int) { return value; });
    }

    /// Ones on the diagonal; for a transform, unit axes and no translation.
    static constexpr Matrix Identity() {
        return Generate([](int i) { return T(i / R == i % R); });
    }

    /// The frame at `position` whose Z axis is `direction`, with Y towards `up`. Only for `Xform3f`.
    /// A direction that is not of unit length records an assertion and gives the identity.
    static Matrix LookAt(const Column& position, const Column& direction, const Column& up);

    /// An element by its place in storage order.
    constexpr T& operator[](int index) { return elements_[index]; }
    constexpr const T& operator[](int index) const { return elements_[index]; }

    constexpr T& operator()(int row, int column) { return elements_[column * R + row]; }
    constexpr const T& operator()(int row, int column) const { return elements_[column * R + row]; }

    constexpr T* data() { return elements_; }
    constexpr const T* data() const { return elements_; }

    constexpr T& x() { return Coordinate<0>(*this); }
    constexpr T& y() { return Coordinate<1>(*this); }
    constexpr T& z() { return Coordinate<2>(*this); }
    constexpr T& w() { return Coordinate<3>(*this); }
    constexpr const T& x() const { return Coordinate<0>(*this); }
    constexpr const T& y() const { return Coordinate<1>(*this); }
    constexpr const T& z() const { return Coordinate<2>(*this); }
    constexpr const T& w() const { return Coordinate<3>(*this); }

    /// A column; of a transform, 0 to 2 are its axes.
    constexpr Column column(int index) const {
        return Column::Generate([&](int row) { return (*this)(row, index); });
    }
    constexpr void setColumn(int index, const Column& value) {
        for (int row = 0; row < R; ++row) (*this)(row, index) = value[row];
    }

    /// The last column, which in a transform is the translation.
    constexpr Column translation() const { return column(C - 1); }
    constexpr void setTranslation(const Column& value) { setColumn(C - 1, value); }

    constexpr Matrix<C, R, T> transposed() const {
        return Matrix<C, R, T>::Generate([&](int i) { return (*this)(i / C, i % C); });
    }

    constexpr T lengthSquared() const { return Dot(*this, *this); }
    T length() const { return std::sqrt(lengthSquared()); }

    /// The vector at unit length; the X axis when its length is zero or infinite.
    Matrix normalized() const {
        const T norm = length();
        if (norm == 0 || norm == std::numeric_limits<T>::infinity()) return Identity();
        return *this * (1 / norm);
    }

    bool HasNaNElements() const {
        for (const T element : elements_)
            if (std::isnan(element)) return true;
        return false;
    }

    /// True when no element is NaN or infinite.
    bool IsFinite() const {
        for (const T element : elements_)
            if (!std::isfinite(element)) return false;
        return true;
    }

    /// Exact comparison: a NaN element makes two matrices unequal.
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;

    friend constexpr Matrix operator+(const Matrix& a, const Matrix& b) {
        return Generate([&](int i) { return a[i] + b[i]; });
    }
    friend constexpr Matrix operator-(const Matrix& a, const Matrix& b) {
        return Generate([&](int i) { return a[i] - b[i]; });
    }
    friend constexpr Matrix operator-(const Matrix& a) {
        return Generate([&](int i) { return -a[i]; });
    }
    friend constexpr Matrix operator*(const Matrix& a, T factor) {
        return Generate([&](int i) { return a[i] * factor; });
    }
    friend constexpr Matrix operator*(T factor, const Matrix& a) { return a * factor; }
    friend constexpr Matrix operator/(const Matrix& a, T divisor) {
        return Generate([&](int i) { return a[i] / divisor; });
    }

    constexpr Matrix& operator+=(const Matrix& other) { return *this = *this + other; }
    constexpr Matrix& operator-=(const Matrix& other) { return *this = *this - other; }
    constexpr Matrix& operator*=(T factor) { return *this = *this * factor; }
    constexpr Matrix& operator/=(T divisor) { return *this = *this / divisor; }

    /// Adds `value` to every element.
    constexpr Matrix& operator+=(T value) { return *this += Filled(value); }

private:
    template <class Function, int... Indices>
    [[gnu::always_inline]] static constexpr Matrix Unroll(Function& element, std::integer_sequence<int, Indices...>) {
        return Matrix(element(Indices)...);
    }

    template <int Index, class Self>
    static constexpr auto& Coordinate(Self& self) {
        static_assert(C == 1 && Index < R, "The vector has no such coordinate");
        return self.elements_[Index];
    }

    T elements_[Size]{};
};

using Vector2f = Matrix<2, 1, float>;
using Vector3f = Matrix<3, 1, float>;
using Vector4f = Matrix<4, 1, float>;
using Vector2i = Matrix<2, 1, int>;
using Vector3i = Matrix<3, 1, int>;
using Vector4i = Matrix<4, 1, int>;
using Vector2d = Matrix<2, 1, double>;
using Vector3d = Matrix<3, 1, double>;
using Matrix2f = Matrix<2, 2, float>;
using Matrix3f = Matrix<3, 3, float>;
using Matrix4f = Matrix<4, 4, float>;
using TextureCoordinate = Vector3f;

/// An affine transform: the images of the X, Y and Z axes, then the translation.
using Xform3f = Matrix<3, 4, float>;

static_assert(sizeof(Vector3f) == 12 && sizeof(Xform3f) == 48 && std::is_trivially_copyable_v<Xform3f>);

template <>
Xform3f Xform3f::LookAt(const Vector3f& position, const Vector3f& direction, const Vector3f& up);

/// Whether unit `direction` lies along the axis `axis` (0, 1 or 2), either way, or within 1.4e-3 radians of it. A frame
/// that looks along it and is set up against that axis would take its turn from the small parts of the direction
/// across the axis, which rounding decides; the test reads those parts, which keep their precision where the part
/// along the axis rounds.
bool LiesAlongAxis(const Vector3f& direction, int axis);

/// What a frame that looks along unit `direction` is set up against where nothing else turns it: X, or Z where the
/// direction lies along X, so that its turn is that of a frame looking straight along X.
Vector3f GetDefaultUpFor(const Vector3f& direction);

/// The sum of the products of the elements, added up in storage order.
template <int R, int C, class T>
constexpr T Dot(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b) {
    T sum = a[0] * b[0];
#pragma GCC unroll 16
    for (int i = 1; i < R * C; ++i) sum += a[i] * b[i];
    return sum;
}

template <class T>
constexpr Matrix<3, 1, T> Cross(const Matrix<3, 1, T>& a, const Matrix<3, 1, T>& b) {
    return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}

template <int N, class T>
constexpr T DistanceSquared(const Matrix<N, 1, T>& a, const Matrix<N, 1, T>& b) {
    return (a - b).lengthSquared();
}

template <int N, class T>
T Distance(const Matrix<N, 1, T>& a, const Matrix<N, 1, T>& b) {
    return (a - b).length();
}

/// The product, element by element.
template <int R, int C, class T>
constexpr Matrix<R, C, T> MultiplyElements(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b) {
    return Matrix<R, C, T>::Generate([&](int i) { return a[i] * b[i]; });
}

/// The smaller of each pair of elements.
template <int R, int C, class T>
constexpr Matrix<R, C, T> MinElements(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b) {
    return Matrix<R, C, T>::Generate([&](int i) { return b[i] < a[i] ? b[i] : a[i]; });
}

/// The larger of each pair of elements.
template <int R, int C, class T>
constexpr Matrix<R, C, T> MaxElements(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b) {
    return Matrix<R, C, T>::Generate([&](int i) { return a[i] < b[i] ? b[i] : a[i]; });
}

/// Exactly `a` at t = 0 and exactly `b` at t = 1.
template <int R, int C, class T>
constexpr Matrix<R, C, T> Lerp(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b, std::type_identity_t<T> t) {
    return a * (1 - t) + b * t;
}

/// The matrix product.
template <int R, int K, int C, class T>
constexpr Matrix<R, C, T> operator*(const Matrix<R, K, T>& a, const Matrix<K, C, T>& b) {
    return Matrix<R, C, T>::Generate([&](int i) {
        T sum = a(i % R, 0) * b(0, i / R);
#pragma GCC unroll 4
        for (int k = 1; k < K; ++k) sum += a(i % R, k) * b(k, i / R);
        return sum;
    });
}

/// Transforms a direction: the axes act on it, the translation does not.
template <class T>
[[gnu::always_inline]] constexpr Matrix<3, 1, T> TransformVector(const Matrix<3, 4, T>& m, const Matrix<3, 1, T>& v) {
    return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2],  //
            m[1] * v[0] + m[4] * v[1] + m[7] * v[2],  //
            m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

/// Transforms a point.
template <class T>
[[gnu::always_inline]] constexpr Matrix<3, 1, T> operator*(const Matrix<3, 4, T>& m, const Matrix<3, 1, T>& point) {
    return TransformVector(m, point) + m.translation();
}

/// The transform that applies `b` first, then `a`.
template <class T>
constexpr Matrix<3, 4, T> operator*(const Matrix<3, 4, T>& a, const Matrix<3, 4, T>& b) {
    return Matrix<3, 4, T>::FromColumns(TransformVector(a, b.column(0)), TransformVector(a, b.column(1)),
                                        TransformVector(a, b.column(2)), a * b.translation());
}

/// The transform as a projective matrix, with the bottom row (0, 0, 0, 1).
Matrix4f ToHomogeneous(const Xform3f& transform);

/// The inverse; all zeros when the matrix is singular.
Matrix4f Inverse(const Matrix4f& matrix);

/// The inverse; all zeros when an axis has collapsed. Axes of unit length are taken to be at right angles too,
/// and without `checkScale` all axes are taken to be of unit length.
Xform3f Inverse(const Xform3f& transform, bool checkScale = true);

/// The rotation by `angle` radians about a unit axis, clockwise when the axis points at the viewer.
Matrix3f GetRotationAroundAxis(const Vector3f& axis, float angle);

/// Turns `vector` by `angle` radians about a unit axis, clockwise when the axis points at the viewer.
inline Vector3f GetVectorRotatedAroundAnother(const Vector3f& vector, const Vector3f& axis, float angle) {
    return GetRotationAroundAxis(axis, angle) * vector;
}

/// The azimuth about Z, in [0, 2 pi), and the angle from +Z, in [0, pi]. The zero vector gives (0, pi / 2).
Vector2f GetSphericalCoordinateFromCartesian(const Vector3f& vector);

/// Blends, element by element, along transforms that are spread evenly over t in [0, 1]. Throws when there are none.
Xform3f InterpolateLinear(const Xform3f* values, int count, float t);

/// Writes the elements in storage order: "[ 1 2.5 -3 ]".
template <class Char, int R, int C, class T>
std::basic_ostream<Char>& operator<<(std::basic_ostream<Char>& stream, const Matrix<R, C, T>& matrix) {
    stream << "[ ";
    for (int i = 0; i < R * C; ++i) stream << matrix[i] << ' ';
    return stream << ']';
}

}  // namespace Quorvel::Geometry
