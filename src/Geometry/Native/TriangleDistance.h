#pragma once

#include <limits>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// What the distance to a triangle needs of the triangle alone: worth keeping for one that many points are measured to.
template <class T>
struct TriangleDistanceTerms {
    TriangleDistanceTerms(const Matrix<3, 1, T>& v0, const Matrix<3, 1, T>& v1, const Matrix<3, 1, T>& v2)
        : v0(v0),
          edge0(v1 - v0),
          edge1(v2 - v0),
          a(Dot(edge0, edge0)),
          b(Dot(edge0, edge1)),
          c(Dot(edge1, edge1)),
          det(std::abs(a * c - b * b)) {}

    Matrix<3, 1, T> v0, edge0, edge1;
    T a, b, c, det;
};

/// The squared distance from a point to a triangle, by Eberly's seven regions of the triangle's parameter plane.
///
/// `parameters` receives (s, t) of the closest point, v0 + s (v1 - v0) + t (v2 - v0). On an edge or a corner the
/// weights (1 - s - t, s, t) of the other corners are exactly 0. A triangle without area gives NaN for all three.
template <class T>
inline T GetDistanceToTriangleSquared(const Matrix<3, 1, T>& point, const TriangleDistanceTerms<T>& triangle,
                                      std::type_identity_t<Matrix<2, 1, T>>* parameters = nullptr) {
    using Parameters = Matrix<2, 1, T>;
    // Named one by one: lambdas cannot capture structured bindings in every compiler that builds this.
    const auto& v0 = triangle.v0;
    const auto& edge0 = triangle.edge0;
    const auto& edge1 = triangle.edge1;
    const T a = triangle.a, b = triangle.b, c = triangle.c, det = triangle.det;
    const Matrix<3, 1, T> offset = v0 - point;
    const T d = Dot(edge0, offset), e = Dot(edge1, offset);
    const T s = b * e - c * d, t = b * d - a * e;

    const auto fraction = [](T part, T whole) { return part <= 0 ? T(0) : (part >= whole ? T(1) : part / whole); };
    const auto onEdge01 = [&] { return Parameters(fraction(-d, a), 0); };
    const auto onEdge02 = [&] { return Parameters(0, fraction(-e, c)); };
    const auto onEdge12 = [&] {
        const T along = fraction(c + e - b - d, a - 2 * b + c);
        return Parameters(along, 1 - along);
    };
    const Parameters closest = [&] {
        if (det == 0) return Parameters::Filled(std::numeric_limits<T>::quiet_NaN());
        if (s + t <= det) {
            if (s < 0) return t < 0 && d < 0 ? onEdge01() : onEdge02();
            return t < 0 ? onEdge01() : Parameters(s / det, t / det);
        }
        if (s < 0) return c + e > b + d ? onEdge12() : onEdge02();
        if (t < 0) return a + d > b + e ? onEdge12() : onEdge01();
        return onEdge12();
    }();

    if (parameters) *parameters = closest;
    // Expanded into a quadratic in s and t, this would lose half its digits for a point near a large triangle.
    return (offset + edge0 * closest.x() + edge1 * closest.y()).lengthSquared();
}

/// The same, for a triangle measured to once.
template <class T>
inline T GetDistanceToTriangleSquared(const Matrix<3, 1, T>& point, const Matrix<3, 1, T>& v0,
                                      const Matrix<3, 1, T>& v1, const Matrix<3, 1, T>& v2,
                                      std::type_identity_t<Matrix<2, 1, T>>* parameters = nullptr) {
    return GetDistanceToTriangleSquared(point, TriangleDistanceTerms<T>(v0, v1, v2), parameters);
}

}  // namespace Quorvel::Geometry
