#pragma once

// The tests follow Müller and Chentanez, "Solid Simulation with Oriented Particles" (2011).

#include <optional>

#include "Ruvo/Quaternion.h"

namespace Quorvel::Ruvo {

struct Ellipsoid {
    Vector3r centre;
    Quaternionr rotation;
    Vector3r radii;
};

/// Where an ellipsoid meets another body.
struct EllipsoidContact {
    Vector3r point;      ///< On the ellipsoid.
    Vector3r direction;  ///< Towards the other body.
    Real separation;     ///< Along the direction; negative when they overlap.

    Vector3r GetOtherPoint() const { return point + direction * separation; }
};

/// The contact of `a` with `b`, measured along the line of their centres. A flat ellipsoid has none.
std::optional<EllipsoidContact> EllipsoidPairCollisionTest(const Ellipsoid& a, const Ellipsoid& b, Real tolerance);

/// The contact with a plane, whose distance counts alike on both its sides.
std::optional<EllipsoidContact> EllipsoidPlaneCollisionTest(const Ellipsoid& ellipsoid, const Vector3r& planePoint,
                                                            const Vector3r& planeNormal, Real tolerance);

}  // namespace Quorvel::Ruvo
