/*
 * Searches a curve for the parameter nearest to a point or to a coordinate value, or for the
 * extreme of a coordinate, by sampling a window and narrowing it around the best sample. Each
 * search wraps `pointAt` in a measure for which less is better. `SearchRange` settles the bounds
 * and walks the samples; `Minimize` repeats that walk for the distance searches, while `extremum`
 * runs a loop of its own. No derivative is used, so a dip narrower than the step can be missed.
 */
#include "Geometry/Native/Nurbs/ParaCurve.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Geometry {
namespace {

/// The parameters that a search may look at.
template <class T>
struct SearchRange {
    // Only a negative bound is replaced, so 0 is a limit like any other.
    template <int N>
    SearchRange(const ParaCurve<N, T>& curve, T um, T uM)
        : min(um < 0 ? curve.minKnot() : um), max(uM < 0 ? curve.maxKnot() : uM) {}

    /// Visits the parameters within `radius` of `center`. A step too small to advance ends the pass.
    template <class Visit>
    void Sample(T center, T radius, T step, bool includeEnd, const Visit& visit) const {
        const T end = std::min(max, center + radius);
        for (T u = std::max(min, center - radius); u < end || (includeEnd && u == end); u += step) {
            visit(u);
            // In float, 1 + 1e-8 is 1 again, and without this the loop would visit the same `u`
            // for ever. A NaN step ends it too.
            if (!(u + step > u)) break;
        }
    }

    T min;
    T max;
};

/// Moves `guess` to where `measure` is least, and gives the measure there.
template <class T, class Measure>
T Minimize(const Measure& measure, const SearchRange<T>& range, T& guess, T error, T s, int sep, unsigned maxIter) {
    T best = measure(guess);
    T radius = s >= 0 ? s : range.max - range.min;
    T step = radius / static_cast<T>(sep);
    T last = 0;
    for (unsigned pass = 0; pass < maxIter && best > error; ++pass) {
        const T previous = last;
        // `Sample` takes the center by value, so the window stays where it is while the visitor
        // moves `guess`; the next pass is centered on the new one.
        range.Sample(guess, radius, step, false, [&](T u) {
            last = measure(u);
            if (last < best) {
                best = last;
                guess = u;
            }
        });
        radius /= 2;
        // With a radius of 1 and `sep` 10, the steps of successive passes are 0.1, 0.1, 0.05 and
        // 0.025.
        step = 2 * radius / static_cast<T>(sep);
        if (best == previous || error > step || !(step > 0)) break;
    }
    return best;
}

template <int N, class T>
Matrix<N, 1, T> FindNearestCoordinate(const ParaCurve<N, T>& curve, CoordinateType coord, T value, T& guess, T error,
                                      T s, int sep, unsigned maxIter, T um, T uM) {
    const auto measure = [&](T u) {
        const T difference = value - curve.pointAt(u)[static_cast<int>(coord)];
        // The measure is squared, and so is what `error` is held against: 0.01 accepts a
        // coordinate that is off by 0.1.
        return difference * difference;
    };
    Minimize(measure, SearchRange(curve, um, uM), guess, error, s, sep, maxIter);
    return curve.pointAt(guess);
}

}  // namespace

template <int N, class T>
Matrix<N, 1, T> ParaCurve<N, T>::pointAt(T u) const {
    const HomogeneousPoint point = (*this)(u);
    // For N = 3, (2, 4, 6, 2) gives (1, 2, 3).
    return point[N] == 0 ? Vector::Zero() : Vector::Generate([&](int i) { return point[i] / point[N]; });
}

template <int N, class T>
T ParaCurve<N, T>::minDist2(const Vector& p, T& guess, T error, T s, int sep, unsigned maxIter, T um, T uM) const {
    const auto measure = [&](T u) { return DistanceSquared(p, pointAt(u)); };
    return Minimize(measure, SearchRange(*this, um, uM), guess, error, s, sep, maxIter);
}

template <int N, class T>
Matrix<N, 1, T> ParaCurve<N, T>::minDistX(T value, T& guess, T error, T s, int sep, unsigned maxIter, T um,
                                          T uM) const {
    return FindNearestCoordinate(*this, CoordinateType::X, value, guess, error, s, sep, maxIter, um, uM);
}

template <int N, class T>
Matrix<N, 1, T> ParaCurve<N, T>::minDistY(T value, T& guess, T error, T s, int sep, unsigned maxIter, T um,
                                          T uM) const {
    return FindNearestCoordinate(*this, CoordinateType::Y, value, guess, error, s, sep, maxIter, um, uM);
}

template <int N, class T>
Matrix<N, 1, T> ParaCurve<N, T>::minDistZ(T value, T& guess, T error, T s, int sep, unsigned maxIter, T um,
                                          T uM) const {
    return FindNearestCoordinate(*this, CoordinateType::Z, value, guess, error, s, sep, maxIter, um, uM);
}

template <int N, class T>
T ParaCurve<N, T>::extremum(int findMin, CoordinateType coord, T minDu, int sep, unsigned maxIter, T um, T uM) const {
    const SearchRange range(*this, um, uM);
    // A maximum is sought as the least of the negated values: ends at 2 and 5 measure -2 and -5,
    // -5 wins, and the sign turns it back into 5.
    const T sign = findMin != 0 ? 1 : -1;
    const auto measure = [&](T u) { return sign * pointAt(u)[static_cast<int>(coord)]; };

    // Measured apart from the passes, the ends count even if rounded steps miss the upper one, or
    // if no pass runs because `minDu` is not positive.
    T best = std::min(measure(range.min), measure(range.max));
    T bestParameter = range.min;
    T radius = range.max - range.min;
    T step = radius / (static_cast<T>(sep) + 1);
    for (unsigned pass = 0; pass < maxIter && minDu > 0; ++pass) {
        const T center = bestParameter;
        range.Sample(center, radius, step, true, [&](T u) {
            if (const T value = measure(u); value < best) {
                best = value;
                bestParameter = u;
            }
        });
        radius /= 2;
        step = 2 * radius / static_cast<T>(sep);
        if (minDu > step || !(std::abs(bestParameter - center) > minDu)) break;
    }
    return sign * best;
}

// The members are defined in this file, so another dimension or scalar type needs its own line
// here to link.
template class ParaCurve<3, float>;

}  // namespace Quorvel::Geometry
