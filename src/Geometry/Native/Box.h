#pragma once

#include <cmath>
#include <limits>

#include "Geometry/Native/Matrix.h"
#include "Geometry/Native/Ray.h"
#include "NativeTools/Assert.h"

namespace Quorvel::Geometry {

/// A closed, axis-aligned box. It is empty when its minimum exceeds its maximum on any axis; a flat box is not empty.
template <int N, class T>
class Box {
public:
    using Point = Matrix<N, 1, T>;

    /// The empty box.
    constexpr Box() = default;

    /// From its corners, taken as they are given.
    constexpr Box(const Point& minimum, const Point& maximum) : min_(minimum), max_(maximum) {}

    /// Around `middle`, with `extent` either its full size or the distance to its sides.
    constexpr Box(const Point& middle, const Point& extent, bool isFullSize) {
        const Point half = isFullSize ? extent / 2 : extent;
        min_ = middle - half;
        max_ = middle + half;
    }

    /// The box that becomes the first point or box added to it.
    static constexpr Box Empty() { return {}; }
    constexpr void setEmpty() { *this = Empty(); }

    constexpr bool isEmpty() const {
        for (int k = 0; k < N; ++k)
            if (min_[k] > max_[k]) return true;
        return false;
    }

    constexpr Point& pmin() { return min_; }
    constexpr Point& pmax() { return max_; }
    constexpr const Point& pmin() const { return min_; }
    constexpr const Point& pmax() const { return max_; }

    friend constexpr bool operator==(const Box&, const Box&) = default;

    /// Grows to hold a point. NaN coordinates are passed over.
    constexpr Box& operator+=(const Point& point) {
        return *this = {MinElements(min_, point), MaxElements(max_, point)};
    }

    /// Grows to hold another box.
    constexpr Box& operator+=(const Box& other) {
        if (other.isEmpty()) return *this;
        return *this = {MinElements(min_, other.min_), MaxElements(max_, other.max_)};
    }

    /// Shrinks to the part shared with another box.
    constexpr Box& operator*=(const Box& other) {
        if (other.isEmpty()) return *this = Empty();
        return *this = {MaxElements(min_, other.min_), MinElements(max_, other.max_)};
    }

    constexpr int numCorners() const { return 1 << N; }

    /// A corner. The bits of `corner` choose the maximum on each axis, the lowest bit on the last axis.
    constexpr Point operator[](int corner) const {
        return Point::Generate([&](int k) { return (corner >> (N - 1 - k)) & 1 ? max_[k] : min_[k]; });
    }

    constexpr Point center() const { return (min_ + max_) / 2; }

    /// Moves the box so that its centre is `point`.
    constexpr void center(const Point& point) { move(point - center()); }

    constexpr void move(const Point& offset) { *this = {min_ + offset, max_ + offset}; }

    /// Moves the box so that its minimum corner is `point`.
    constexpr void moveTo(const Point& point) { *this = {point, point + dim()}; }

    /// The centre, then the radius, of the sphere through the corners.
    Matrix<N + 1, 1, T> GetBoundingSphere() const {
        const Point middle = center();
        const T radius = static_cast<T>(std::sqrt(DistanceSquared(middle, min_)));
        return Matrix<N + 1, 1, T>::Generate([&](int k) { return k < N ? middle[k] : radius; });
    }

    constexpr bool contains(const Point& point) const {
        for (int k = 0; k < N; ++k)
            if (!(min_[k] <= point[k] && point[k] <= max_[k])) return false;
        return true;
    }
    constexpr bool contains(const Box& other) const { return contains(other.min_) && contains(other.max_); }

    /// Moves every side outward by `amount`.
    constexpr void enlarge(T amount) { *this = {min_ - Point::Filled(amount), max_ + Point::Filled(amount)}; }

    /// Moves each side outward by its own amount: first the N lower sides, then the N upper ones.
    constexpr void enlarge(const Matrix<2 * N, 1, T>& amounts) {
        for (int k = 0; k < N; ++k) {
            min_[k] -= amounts[k];
            max_[k] += amounts[N + k];
        }
    }

    /// Cuts the box at `value` on an axis. An axis that the box lacks gives two copies.
    constexpr void split(unsigned axis, T value, Box& lower, Box& upper) const {
        upper = lower = *this;
        if (axis < N) lower.max_[axis] = upper.min_[axis] = value;
    }

    /// The extents.
    constexpr Point dim() const { return max_ - min_; }

    /// The extent on one axis; 0, with an assertion, on an axis that the box lacks.
    T dim(unsigned coord) const { return QV_VERIFY(coord < N) ? max_[coord] - min_[coord] : T(0); }

    /// Sets the extent on one axis, around its middle.
    constexpr void dim(unsigned coord, T extent) {
        const T middle = min_[coord] + (max_[coord] - min_[coord]) / 2;
        min_[coord] = middle - extent / 2;
        max_[coord] = middle + extent / 2;
    }

    T width() const { return dim(0); }
    T height() const { return dim(1); }
    T depth() const { return dim(2); }

    /// The product of the extents; 0 for an empty box.
    constexpr T volume() const {
        if (isEmpty()) return 0;
        T product = 1;
        for (int k = 0; k < N; ++k) product *= max_[k] - min_[k];
        return product;
    }

    /// The first axis of smallest extent.
    constexpr int minCoord() const { return LargestAxis(-dim()); }

    /// The first axis of largest extent.
    constexpr int maxCoord() const { return LargestAxis(dim()); }

    /// Whether the ray is inside the box anywhere between its parameters `f0` and `f1`, and from where on.
    bool intersects(const Ray<N, T>& ray, T f0, T f1, T* entry = nullptr) const {
        if (!QV_VERIFY(f0 <= f1) || isEmpty()) return false;
        for (int k = 0; k < N; ++k) {
            T enter = (min_[k] - ray.origin()[k]) * ray.inverseDirection()[k];
            T leave = (max_[k] - ray.origin()[k]) * ray.inverseDirection()[k];
            if (ray.inverseDirection()[k] < 0) std::swap(enter, leave);
            // A ray that runs within a side gives NaN here, which narrows nothing.
            if (enter > f0) f0 = enter;
            if (leave < f1) f1 = leave;
            if (f0 > f1) return false;
        }
        if (entry) *entry = f0;
        return true;
    }

    // The tests below look at x and y alone, whatever N is.

    /// The sides of the box that a point lies beyond.
    enum OutCode { BelowX = 1, AboveX = 2, BelowY = 4, AboveY = 8 };

    constexpr int ComputeOutCode(const Point& point) const {
        return (point.x() < min_.x() ? BelowX : (point.x() > max_.x() ? AboveX : 0)) |
               (point.y() < min_.y() ? BelowY : (point.y() > max_.y() ? AboveY : 0));
    }

    /// Whether the boxes overlap or touch in x and y.
    constexpr bool overlaps(const Box& other) const {
        static_assert(N >= 2);
        for (int k = 0; k < 2; ++k) {
            if (min_[k] < other.min_[k] && other.min_[k] > max_[k]) return false;
            if (min_[k] > other.max_[k] && max_[k] > other.max_[k]) return false;
        }
        return true;
    }

    /// A quick rejection of a segment: false only when both ends lie beyond the same side.
    constexpr bool intersects(const Point& start, const Point& end) const {
        return (ComputeOutCode(start) & ComputeOutCode(end)) == 0;
    }

    /// A quick rejection of a triangle: false only when all its corners lie beyond the same side.
    constexpr bool overlaps(const Point& a, const Point& b, const Point& c) const {
        return (ComputeOutCode(a) & ComputeOutCode(b) & ComputeOutCode(c)) == 0;
    }

    /// For either winding. A point on an edge may fall either way.
    static constexpr bool IsPointInsideTriangle(const Point& point, const Point& a, const Point& b, const Point& c) {
        const auto isLeftOf = [&](const Point& from, const Point& to) {
            const Point edge = to - from, offset = point - from;
            return edge.x() * offset.y() - edge.y() * offset.x() > 0;
        };
        const bool side = isLeftOf(a, b);
        return isLeftOf(a, c) != side && isLeftOf(b, c) == side;
    }

private:
    static constexpr int LargestAxis(const Point& values) {
        int axis = 0;
        for (int k = 1; k < N; ++k)
            if (values[k] > values[axis]) axis = k;
        return axis;
    }

    Point min_ = Point::Filled(std::numeric_limits<T>::max());
    Point max_ = Point::Filled(-std::numeric_limits<T>::max());
};

using Box2f = Box<2, float>;
using Box3f = Box<3, float>;

static_assert(sizeof(Box3f) == 24);

/// The box of the eight transformed corners.
template <class T>
constexpr Box<3, T> operator*(const Matrix<3, 4, T>& transform, const Box<3, T>& box) {
    Box<3, T> result;
    if (box.isEmpty()) return result;
    for (int corner = 0; corner < box.numCorners(); ++corner) result += transform * box[corner];
    return result;
}

/// The box of a range of points.
template <class Points>
constexpr Box3f GetBoundsOfPoints(const Points& points) {
    Box3f bounds;
    for (const Vector3f& point : points) bounds += point;
    return bounds;
}

}  // namespace Quorvel::Geometry
