#include "Geometry/Native/Matrix.h"

#include <algorithm>

#include "NativeTools/Assert.h"

namespace Quorvel::Geometry {
namespace {

bool IsScaled(const Xform3f& transform) {
    constexpr float Tolerance = 1e-5f;
    for (int axis = 0; axis < 3; ++axis)
        if (std::abs(transform.column(axis).lengthSquared() - 1) > Tolerance) return true;
    return false;
}

/// A unit vector across both `up` and `z`, or merely across `z` when the two are parallel.
Vector3f GetSideAxis(const Vector3f& up, const Vector3f& z) {
    // The sine of the angle between two unit vectors below which they are taken for parallel.
    constexpr float ParallelSine = 1e-5f;
    // How far `z` may lean off the z axis and still take the x axis as its side.
    constexpr double AlongZAxis = 0.001;
    const Vector3f side = Cross(up, z);
    if (const float length = side.length(); !(length < ParallelSine)) return side / length;
    if (std::abs(z.x()) + std::abs(z.y()) < AlongZAxis) return {1, 0, 0};
    return Vector3f(-z.y(), z.x(), 0).normalized();
}

}  // namespace

template <>
Xform3f Xform3f::LookAt(const Vector3f& position, const Vector3f& direction, const Vector3f& up) {
    // Loose enough for a direction normalized in single precision and then transformed.
    constexpr float UnitLengthSquaredTolerance = 1e-4f;
    const float lengthSquared = direction.lengthSquared();
    if (!(std::abs(lengthSquared - 1) < UnitLengthSquaredTolerance)) {
        QV_FAIL("Quorvel::NearEqual( directionLegnthSquared, T( 1 ), T( 1e-4 ) )",
                "Vector [{}, {}, {}] has length squared {}, which is not close enough to 1", double{direction.x()},
                double{direction.y()}, double{direction.z()}, double{lengthSquared});
        return Identity();
    }
    const Vector3f side = GetSideAxis(up, direction);
    return FromColumns(side, Cross(direction, side), direction, position);
}

bool LiesAlongAxis(const Vector3f& direction, int axis) {
    // Within 1e-6 of the axis in the part along it, told by the squares of the parts across it.
    constexpr double Tolerance = 1e-6;
    const double along = direction[axis], first = direction[(axis + 1) % 3], second = direction[(axis + 2) % 3];
    const double across = first * first + second * second;
    return across < Tolerance * (2 - Tolerance) * (across + along * along);
}

Vector3f GetDefaultUpFor(const Vector3f& direction) {
    return LiesAlongAxis(direction, 0) ? Vector3f(0, 0, 1) : Vector3f(1, 0, 0);
}

Matrix4f ToHomogeneous(const Xform3f& transform) {
    return Matrix4f::Generate([&](int i) { return i % 4 < 3 ? transform(i % 4, i / 4) : float(i == 15); });
}

Matrix4f Inverse(const Matrix4f& m) {
    // Laplace expansion: every cofactor is a sum of 2 x 2 determinants of the upper or of the lower two rows.
    const auto upper = [&](int a, int b) { return m(0, a) * m(1, b) - m(1, a) * m(0, b); };
    const auto lower = [&](int a, int b) { return m(2, a) * m(3, b) - m(3, a) * m(2, b); };
    const float determinant = upper(0, 1) * lower(2, 3) - upper(0, 2) * lower(1, 3) + upper(0, 3) * lower(1, 2) +
                              upper(1, 2) * lower(0, 3) - upper(1, 3) * lower(0, 2) + upper(2, 3) * lower(0, 1);
    if (determinant == 0) return {};

    Matrix4f adjugate;
#pragma GCC unroll 4
    for (int column = 0; column < 4; ++column) {
        const int a = column == 0 ? 1 : 0, b = column <= 1 ? 2 : 1, c = column <= 2 ? 3 : 2;
        const auto expand = [&](int row, auto& minor) {
            return m(row, a) * minor(b, c) - m(row, b) * minor(a, c) + m(row, c) * minor(a, b);
        };
        const float sign = column % 2 == 0 ? 1.0f : -1.0f;
        adjugate(column, 0) = sign * expand(1, lower);
        adjugate(column, 1) = -sign * expand(0, lower);
        adjugate(column, 2) = sign * expand(3, upper);
        adjugate(column, 3) = -sign * expand(2, upper);
    }
    return adjugate * (1 / determinant);
}

Xform3f Inverse(const Xform3f& transform, bool checkScale) {
    if (checkScale && IsScaled(transform)) {
        const Matrix4f inverse = Inverse(ToHomogeneous(transform));
        return Xform3f::Generate([&](int i) { return inverse(i % 3, i / 3); });
    }
    const Vector3f translation = transform.translation();
    return Xform3f::Generate([&](int i) {
        const int row = i % 3, column = i / 3;
        return column < 3 ? transform(column, row) : 0 - Dot(transform.column(row), translation);
    });
}

Matrix3f GetRotationAroundAxis(const Vector3f& axis, float angle) {
    // Rodrigues' formula, with k the cross-product matrix of the reversed axis.
    const Matrix3f k(0, -axis.z(), axis.y(), axis.z(), 0, -axis.x(), -axis.y(), axis.x(), 0);
    return Matrix3f::Identity() + std::sin(angle) * k + (1 - std::cos(angle)) * (k * k);
}

Vector2f GetSphericalCoordinateFromCartesian(const Vector3f& vector) {
    // Rounding can take a sine just past 1, where asin has no value.
    const auto arcSine = [](float sine) { return std::asin(std::clamp(sine, -1.0f, 1.0f)); };

    const float planarLength = Vector2f(vector.x(), vector.y()).length();
    const Vector3f planar = vector * (planarLength == 0 ? 0 : 1 / planarLength);
    float azimuth = arcSine(planar.y());
    if (planar.x() < 0) {
        azimuth = Pi - azimuth;
    } else if (planar.y() < 0) {
        azimuth = static_cast<float>(azimuth + 2.0 * Pi);
    }

    const float length = vector.length();
    const float cosine = length == 0 ? 0 : vector.z() / length;
    const float polar = arcSine(std::sqrt(std::max(1 - cosine * cosine, 0.0f)));
    return {azimuth, cosine < 0 ? Pi - polar : polar};
}

Xform3f InterpolateLinear(const Xform3f* values, int count, float t) {
    QV_REQUIRE(count > 0);
    // A parameter this near an end takes that end's value, so that rounding never reads past the last one.
    constexpr float NearStart = 1e-5f;
    constexpr float NearEnd = 0.99999f;
    if (count == 1 || !(t > NearStart)) return values[0];
    if (t >= NearEnd) return values[count - 1];
    const float position = static_cast<float>(count - 1) * t;
    const int index = static_cast<int>(position);
    return Lerp(values[index], values[index + 1], position - static_cast<float>(index));
}

}  // namespace Quorvel::Geometry
