#pragma once

#include <vector>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

enum class CoordinateType { X = 0, Y = 1, Z = 2 };

/// A parametric curve, and the searches along it that need nothing but its points. Built for <3, float>.
///
/// A search takes `sep` samples on each side of the best parameter so far and then halves its window, at most
/// `maxIter` times. It stays between `um` and `uM`; a negative bound stands for that end of the curve.
template <int N, class T>
class ParaCurve {
public:
    using Vector = Matrix<N, 1, T>;
    /// The coordinates times the weight, then the weight.
    using HomogeneousPoint = Matrix<N + 1, 1, T>;

    virtual ~ParaCurve() = default;

    virtual HomogeneousPoint operator()(T u) const = 0;
    /// The same, for a caller that knows the knot span of `u`.
    virtual HomogeneousPoint hpointAt(T u, int span) const = 0;
    /// The homogeneous point and its derivatives up to order `d`.
    virtual void deriveAtH(T u, unsigned d, std::vector<HomogeneousPoint>& ders) const = 0;
    /// The point and its derivatives up to order `d`.
    virtual void deriveAt(T u, unsigned d, std::vector<Vector>& ders) const = 0;
    virtual T minKnot() const = 0;
    virtual T maxKnot() const = 0;

    /// The point at `u`, divided by its weight; the origin where the weight is 0.
    Vector pointAt(T u) const;

    /// Moves `guess` to the parameter nearest to `p` and gives the squared distance. The first window reaches `s` to
    /// each side, or over the whole range if that is negative. A squared distance or a step of `error` is good enough.
    virtual T minDist2(const Vector& p, T& guess, T error, T s, int sep, unsigned maxIter, T um, T uM) const;

    /// As `minDist2`, for the point whose one coordinate is nearest to `value`.
    virtual Vector minDistX(T value, T& guess, T error, T s, int sep, unsigned maxIter, T um, T uM) const;
    virtual Vector minDistY(T value, T& guess, T error, T s, int sep, unsigned maxIter, T um, T uM) const;
    virtual Vector minDistZ(T value, T& guess, T error, T s, int sep, unsigned maxIter, T um, T uM) const;

    /// The largest value of a coordinate, or the smallest if `findMin` is not 0, to within `minDu` of its parameter.
    virtual T extremum(int findMin, CoordinateType coord, T minDu, int sep, unsigned maxIter, T um, T uM) const;

protected:
    ParaCurve() = default;
    ParaCurve(const ParaCurve&) = default;
    ParaCurve& operator=(const ParaCurve&) = default;
};

}  // namespace Quorvel::Geometry
