#pragma once

#include "Ruvo/Quaternion.h"

namespace Quorvel::Ruvo {

/// A rotation after turning at an angular velocity for `h` seconds, to first order.
template <class T>
QuaternionT<T> IntegrateRotation(const QuaternionT<T>& rotation, const Geometry::Matrix<3, 1, T>& angularVelocity,
                                 T h) {
    return (rotation + (h / 2) * (angularVelocity * rotation)).Normalized();
}

/// The angular velocity that leads from one rotation to another in `h` seconds, to first order.
template <class T>
Geometry::Matrix<3, 1, T> GetAngularVelocityBetween(const QuaternionT<T>& from, const QuaternionT<T>& to, T h) {
    return (2 / h) * (to * from.Conjugate()).imag;
}

/// The tensor, in world space, that has these values along the axes of a rotated frame.
inline Geometry::Matrix3f GetWorldTensor(const Quaternionr& rotation, const Vector3r& principalValues) {
    const Geometry::Matrix3f axes = rotation.ToMatrix();
    Geometry::Matrix3f scaled;
    for (int k = 0; k < 3; ++k) scaled.setColumn(k, axes.column(k) * principalValues[k]);
    return scaled * axes.transposed();
}

}  // namespace Quorvel::Ruvo
