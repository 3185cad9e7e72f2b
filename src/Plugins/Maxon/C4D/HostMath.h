#pragma once

#include "Platform/Host/Values/Matrix.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The transform of `b` relative to `a`.
inline Matrix GetMatrixDifference(const Matrix& a, const Matrix& b) {
    return a.GetInverse() * b;
}

/// The rotation alone, without scale or offset.
inline Matrix GetRotationMatrix(const Matrix& matrix) {
    return HPBToMatrix(MatrixToHPB(matrix));
}

/// The normal of a triangle, as long as twice its area.
template <class T>
maxon::Vec3<T> CalculateNormal(const maxon::Vec3<T>& p0, const maxon::Vec3<T>& p1, const maxon::Vec3<T>& p2) {
    return Cross(p1 - p0, p2 - p0);
}

/// The projection of a point onto an infinite line; `linePoint` when the line has no direction.
inline Vector GetClosestPointOnLine(const Vector& linePoint, const Vector& lineDirection, const Vector& point) {
    const double lengthSquared = lineDirection.GetSquaredLength();
    if (lengthSquared == 0) return linePoint;
    return linePoint + lineDirection * (Dot(point - linePoint, lineDirection) / lengthSquared);
}

/// The direction crossed with the axis along which it is shortest; not normalised.
inline Vector GetPerpendicularPoint(const Vector& direction) {
    const double x = std::abs(direction.x), y = std::abs(direction.y), z = std::abs(direction.z);
    if (x > z && y > z) return Cross(direction, Vector(0, 0, 1));
    return Cross(direction, x > y ? Vector(0, 1, 0) : Vector(1, 0, 0));
}

}  // namespace Quorvel::Plugins::Maxon::C4D
