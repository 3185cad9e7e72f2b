#pragma once

#include <cmath>

#include "Geometry/Native/Matrix.h"
#include "Geometry/Native/Rounding.h"

namespace Quorvel::Ruvo {

using Real = float;

/// The vector that the solver computes with.
using Vector3r = Geometry::Matrix<3, 1, Real>;

/// The vector of the solver's interface. It is a geometry vector in all but name, and converts to and from one; being a
/// type of its own lets the solver's scripting module wrap it apart from the hair engine's.
template <class T, int N>
class Vector : public Geometry::Matrix<N, 1, T> {
public:
    using Geometry::Matrix<N, 1, T>::Matrix;

    /// All zeros.
    constexpr Vector() = default;
    constexpr Vector(const Geometry::Matrix<N, 1, T>& value) : Geometry::Matrix<N, 1, T>(value) {}
};

/// The vector at unit length, or the vector itself when it has no length.
inline Vector3r NormalizedOrZero(const Vector3r& vector) {
    const Real lengthSquared = vector.lengthSquared();
    return lengthSquared > 0 ? vector / std::sqrt(lengthSquared) : vector;
}

using Geometry::GetFarthestCoordinate;

/// How far apart rounding alone may set two points, or how much it may make of a difference of two vectors, whose
/// coordinates reach `farthestCoordinate`: eight float steps there.
inline Real GetRoundingAt(Real farthestCoordinate) {
    return Geometry::GetRoundingAt(farthestCoordinate, 8);
}

/// Between a mass and its inverse, either way: 0 stands for a body that does not move, and stays 0.
constexpr Real InverseOrZero(Real value) {
    return value == 0 ? 0 : 1 / value;
}

}  // namespace Quorvel::Ruvo
