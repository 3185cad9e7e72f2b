#pragma once

// Brings in Eigen: include it from source files only.

#include <Eigen/Geometry>

#include "Ruvo/Quaternion.h"

namespace Quorvel::Ruvo {

/// The shortest rotation that takes one direction onto another; the identity when either is not finite.
inline Quaternionr GetShortestArc(const Vector3r& from, const Vector3r& to) {
    if (!from.IsFinite() || !to.IsFinite()) return Quaternionr::Identity();
    const auto arc = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f(from.data()), Eigen::Vector3f(to.data()));
    return {arc.w(), {arc.x(), arc.y(), arc.z()}};
}

}  // namespace Quorvel::Ruvo
