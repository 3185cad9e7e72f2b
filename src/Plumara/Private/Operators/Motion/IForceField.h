#pragma once

#include <vector>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// A force, such as wind, in world space. Times are in seconds, and many threads may ask at once.
class IForceField {
public:
    virtual ~IForceField() = default;

    /// Appends the force on each particle.
    virtual void ComputeForces(std::vector<Vector3f>& forces, const std::vector<Vector3f>& positions,
                               const std::vector<Vector3f>& velocities, double step, double time) = 0;
    virtual void ComputeForces__deprecated(std::vector<Vector3f>& forces, const std::vector<Vector3f>& positions,
                                           const std::vector<Vector3f>& velocities, const std::vector<float>& masses,
                                           double step, double time) = 0;

    /// The force on one particle.
    virtual Vector3f ComputeForce(double time, const Vector3f& position, const Vector3f& velocity) = 0;
};

}  // namespace Quorvel::Plumara
