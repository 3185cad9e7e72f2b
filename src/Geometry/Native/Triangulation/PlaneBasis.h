#pragma once

#include <cmath>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// An orthonormal frame whose X and Y axes span the plane at right angles to a normal.
struct PlaneBasis {
    PlaneBasis(Vector3f origin, Vector3f normal)
        : origin(origin),
          xAxis(Cross(normal, std::abs(normal.y()) > std::abs(normal.x()) ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0))
                    .normalized()),
          yAxis(Cross(normal, xAxis).normalized()),
          zAxis(Cross(xAxis, yAxis)) {}

    Vector3f origin;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
};

}  // namespace Quorvel::Geometry
