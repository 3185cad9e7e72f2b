#pragma once

#include "Ruvo/Quaternion.h"

namespace Quorvel::Ruvo {

/// A rotation after turning at an angular velocity for `h` seconds, to first order.
inline Quaternionr IntegrateRotation(const Quaternionr& rotation, const Vector3r& angularVelocity, Real h) {
    return (rotation + (h / 2) * (angularVelocity * rotation)).Normalized();
}

/// The angular velocity that leads from one rotation to another in `h` seconds, to first order.
inline Vector3r GetAngularVelocityBetween(const Quaternionr& from, const Quaternionr& to, Real h) {
    return (2 / h) * (to * from.Conjugate()).imag;
}

}  // namespace Quorvel::Ruvo
