#pragma once

#include <algorithm>
#include <cmath>

namespace Quorvel::Geometry {

/// The largest coordinate that a ray handed to Embree may have in its origin or direction. Embree refuses a ray that
/// reaches past about 1.8e18 in a coordinate, and refuses it by aborting the process, so a caller lets a ray beyond
/// this meet nothing instead.
inline constexpr float RayReach = 1e18f;

/// Whether Embree takes the ray (an `RTCRay`, or anything with its origin and direction members) by its size. Rays
/// that are not finite are for the caller to turn away first.
template <class EmbreeRay>
bool IsWithinRayReach(const EmbreeRay& ray) {
    const float origin = std::max(std::max(std::abs(ray.org_x), std::abs(ray.org_y)), std::abs(ray.org_z));
    const float direction = std::max(std::max(std::abs(ray.dir_x), std::abs(ray.dir_y)), std::abs(ray.dir_z));
    return !(std::max(origin, direction) > RayReach);
}

}  // namespace Quorvel::Geometry
