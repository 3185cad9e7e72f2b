#pragma once

#include <memory>
#include <optional>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Vector.h"

/// Where a ray met a polygon object, in the object's space.
struct GeRayColResult {
    int face_id = 0;
    /// `face_id + 1` for the triangle a, b, c; its negative for a quadrangle's second triangle a, c, d.
    int tri_id = 0;
    Vector hitpos;
    double distance = 0;
    /// The weights of a, b and c in the first triangle; of c, d and a in the second.
    Vector barrycoords;
};

/// Casts rays at a copy of one polygon object. It costs nothing until it is initialised.
class GeRayCollider {
public:
    GeRayCollider();
    ~GeRayCollider();

    /// False for anything but a polygon object. Unless forced, an object that has not changed is not read again.
    bool Init(const BaseObject* object, bool force = false);

    /// Whether the ray meets either side of a polygon within `length`. It is given in the object's space.
    bool Intersect(const Vector& origin, const Vector& direction, double length);
    /// The hit of the last ray; false when it had none.
    bool GetNearestIntersection(GeRayColResult* result) const;

private:
    struct Mesh;

    std::unique_ptr<Mesh> mesh_;
    std::optional<GeRayColResult> nearest_;
};
