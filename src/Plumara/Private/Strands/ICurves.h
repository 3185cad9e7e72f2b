#pragma once

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Plumara {

/// A set of curves from outside the engine, each read at a parameter t in [0, 1].
/// With `normalized`, equal steps of t are equal lengths along the curve; without it, t is the curve's own parameter.
class ICurves {
public:
    virtual int GetCurveCount() const = 0;
    virtual Geometry::Vector3f GetPoint(int curve, float t, bool normalized) const = 0;
    virtual Geometry::Vector3f GetDirection(int curve, float t, bool normalized) const = 0;

    virtual ~ICurves() = default;
};

}  // namespace Quorvel::Plumara
