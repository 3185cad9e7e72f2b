#include "Geometry/Native/LineStrip.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cmath>

#include "Geometry/Native/Nurbs/NurbsCurve.h"
#include "Geometry/Native/PointBlend.h"

namespace Quorvel::Geometry {
namespace {

constexpr float Tolerance = 1e-5f;
constexpr unsigned SmoothingDegree = 3;
/// A strand of up to this many points is copied without the heap.
constexpr std::size_t InlinePointCount = 128;

/// Walks the segments of two or more points towards positions given as shares of the length, never backwards.
template <int N, class T>
class SegmentCursor {
public:
    using Vector = Matrix<N, 1, T>;

    explicit SegmentCursor(Span<const Vector> points) : points_(points) {
        for (int end = 1; end < points.size(); ++end) totalLength_ += GetLength(end);
        share_ = GetLength(end_) / totalLength_;
    }

    /// With the length of each segment at the index of its end, for a walk that seeks often.
    SegmentCursor(Span<const Vector> points, Span<const T> lengths) : points_(points), lengths_(lengths.data()) {
        for (int end = 1; end < points.size(); ++end) totalLength_ += GetLength(end);
        share_ = GetLength(end_) / totalLength_;
    }

    /// Moves on to the first segment that holds `position`. One that rounding puts past the end is in the last.
    /// False when the length is zero or not finite.
    bool Seek(T position) {
        while (position > start_ + share_ + Tolerance && end_ + 1 < points_.size()) {
            start_ += share_;
            share_ = GetLength(++end_) / totalLength_;
        }
        return totalLength_ > 0 && std::isfinite(totalLength_);
    }

    Vector GetPoint(T position) const {
        return GetPoint(position, [](const Vector& a, const Vector& b, T t) { return Lerp(a, b, t); });
    }
    /// The point by the blend given.
    template <class Blender>
    Vector GetPoint(T position, Blender blend) const {
        return blend(points_[end_ - 1], points_[end_], share_ < Tolerance ? 0 : (position - start_) / share_);
    }
    int GetNearerEnd(T position) const { return position > start_ + share_ / 2 ? end_ : end_ - 1; }
    Vector GetDirection() const { return (points_[end_] - points_[end_ - 1]) / GetLength(end_); }

private:
    T GetLength(int end) const { return lengths_ ? lengths_[end] : Distance(points_[end], points_[end - 1]); }

    Span<const Vector> points_;
    const T* lengths_ = nullptr;
    T totalLength_ = 0;
    int end_ = 1;
    T start_ = 0;
    T share_ = 0;
};

/// Whether two neighbours stand apart by no more than a share of the points' reach from the first, along every axis:
/// a strip and its scaled copy have the same.
template <int N, class T>
bool HasCoincidingNeighbours(Span<const Matrix<N, 1, T>> points, bool inAbsoluteUnits) {
    T reach = 0;
    for (const auto& point : points)
        for (int axis = 0; axis < N; ++axis) reach = std::max(reach, std::abs(point[axis] - points.front()[axis]));
    const T tolerance = inAbsoluteUnits ? Tolerance : Tolerance * reach;
    return std::adjacent_find(points.begin(), points.end(), [&](const auto& a, const auto& b) {
               for (int axis = 0; axis < N; ++axis)
                   if (!(std::abs(a[axis] - b[axis]) <= tolerance)) return false;
               return true;
           }) != points.end();
}

}  // namespace

template <int N, class T>
LineStrip<N, T>& LineStrip<N, T>::SimplifyByMinimumDistance(T distance) {
    const std::size_t knotCount = points_.size();
    QV_REQUIRE(knotCount > 0);
    std::size_t keptCount = 1;
    Vector previous = points_[0];
    for (std::size_t i = 1; i < knotCount; ++i) {
        const Vector current = points_[i];
        if (distance <= Distance(current, previous)) points_[keptCount++] = current;
        previous = current;
    }
    points_.resize(keptCount);
    return *this;
}

template <int N, class T>
LineStrip<N, T>& LineStrip<N, T>::SmoothRunningAverage(T amount) {
    const std::size_t knotCount = points_.size();
    QV_REQUIRE(knotCount > 1);
    Vector previous = points_[0];
    for (std::size_t i = 1; i + 1 < knotCount; ++i) {
        const Vector current = points_[i];
        points_[i] = current + amount * (Lerp(previous, points_[i + 1], T(0.5)) - current);
        previous = current;
    }
    return *this;
}

template <int N, class T>
LineStrip<N, T>& LineStrip<N, T>::ResampleByLength(unsigned count) {
    const boost::container::small_vector<Vector, InlinePointCount> source(points_.begin(), points_.end());
    points_.assign(count, source.empty() ? Vector::Zero() : source.back());
    if (count < 2 || source.size() < 2) return *this;

    boost::container::small_vector<T, InlinePointCount> lengths(source.size());
    for (std::size_t end = 1; end < source.size(); ++end) lengths[end] = Distance(source[end], source[end - 1]);
    SegmentCursor<N, T> cursor(source, lengths);
    const auto place = [&](auto blend) {
        for (unsigned i = 0; i < count; ++i) {
            const T position = static_cast<T>(i) / static_cast<T>(count - 1);
            if (cursor.Seek(position)) points_[i] = cursor.GetPoint(position, blend);
        }
    };
    // The new points are at least their share of the chord apart.
    if (MustKeepShared(source.front(), source.back(), 1 / static_cast<T>(count - 1)))
        place([](const Vector& a, const Vector& b, T t) { return BlendKeepingShared(a, b, t); });
    else
        place([](const Vector& a, const Vector& b, T t) { return Lerp(a, b, t); });
    return *this;
}

template <int N, class T>
LineStrip<N, T>& LineStrip<N, T>::smooth(T amount, bool inAbsoluteUnits) {
    const int count = static_cast<int>(points_.size());
    if (count <= 2 || HasCoincidingNeighbours<N, T>(points_, inAbsoluteUnits)) return *this;

    const T keptShare = amount > 0 ? 1 - std::min(amount, T(1)) : 1;
    const auto controlPointCount =
        std::max(static_cast<unsigned>(keptShare * static_cast<T>(count)), SmoothingDegree + 1);
    // Fitted about the first point, so that rounding goes by the strip's own size rather than by its distance from the
    // origin: a strip and its copy scaled, or moved, then fit alike, and a coordinate that all points share stays as it
    // is.
    const Vector origin = inAbsoluteUnits ? Vector::Zero() : points_.front();
    boost::container::small_vector<Vector, InlinePointCount> offsets;
    for (const Vector& point : points_) offsets.push_back(point - origin);
    thread_local NurbsCurve<N, T> curve;  // Kept for its storage alone.
    curve.SetVanishingInAbsoluteUnits(inAbsoluteUnits);
    if (!curve.leastSquares(offsets, SmoothingDegree, controlPointCount)) return *this;

    boost::container::small_vector<Vector, InlinePointCount> fitted;
    for (int i = 1; i + 1 < count; ++i) {
        const Vector point = curve.pointAt(static_cast<T>(i) / static_cast<T>(count - 1));
        fitted.push_back(inAbsoluteUnits ? point : origin + point);
        if (!fitted.back().IsFinite()) return *this;
    }
    std::copy(fitted.begin(), fitted.end(), points_.begin() + 1);
    return *this;
}

template <int N, class T>
Matrix<N, 1, T> LineStrip<N, T>::PointAlong(Span<const Vector> points, T t, unsigned* index, Vector* direction) {
    if (points.size() < 2) return Vector::Zero();
    const T position = t > 0 ? std::min(t, T(1)) : 0;
    SegmentCursor<N, T> cursor(points);
    if (!cursor.Seek(position)) return points.front();
    if (index) *index = cursor.GetNearerEnd(position);
    if (direction) *direction = cursor.GetDirection();
    return cursor.GetPoint(position);
}

template class LineStrip<3, float>;

}  // namespace Quorvel::Geometry
