#pragma once

#include <algorithm>
#include <vector>

#include "Geometry/Native/Nurbs/Binomial.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// Raises the degree of a clamped B-spline: algorithm A5.9 of The NURBS Book. It cuts off one Bezier segment after
/// another by inserting knots, raises that, and removes the inserted knots again to join it to what went before.
template <class Point>
class DegreeElevator {
    using T = typename Point::Scalar;

public:
    /// Throws unless the knots ascend, with degree + 1 equal ones at each end and at most `degree` anywhere else.
    DegreeElevator(Span<const Point> points, Span<const T> knots, int degree, int raise)
        : degree_(degree), raise_(raise), newDegree_(degree + raise) {
        QV_REQUIRE(IsClamped(points.size(), knots));
        segment_.assign(points.begin(), points.begin() + degree + 1);
        points_.push_back(points.front());
        knots_.assign(newDegree_ + 1, knots.front());

        int insertedAtStart = 0;
        for (int start = degree; start < points.size();) {
            int end = start + 1;
            while (end + 1 < knots.size() && knots[end] == knots[end + 1]) ++end;
            const int insertedAtEnd = std::max(0, degree - (end - start));
            std::vector<Point> next = CutSegment(knots, start, end, insertedAtEnd);
            AppendSegment(RaiseSegment(), knots[start], knots[end], insertedAtStart, insertedAtEnd);

            if (end >= points.size()) break;
            for (int j = insertedAtEnd; j <= degree; ++j) next[j] = points[end - degree + j];
            segment_ = std::move(next);
            insertedAtStart = insertedAtEnd;
            start = end;
        }
        knots_.insert(knots_.end(), newDegree_ + 1, knots.back());
    }

    const std::vector<Point>& GetControlPoints() const { return points_; }
    const std::vector<T>& GetKnots() const { return knots_; }

private:
    bool IsClamped(int pointCount, Span<const T> knots) const {
        if (degree_ < 0 || pointCount <= degree_ || knots.size() != pointCount + degree_ + 1) return false;
        for (int i = 1; i < knots.size(); ++i)
            if (!(knots[i - 1] <= knots[i])) return false;
        for (int i = 1; i < pointCount; ++i)
            if (knots[i] == knots[i + degree_]) return false;
        return knots.front() < knots.back() && knots[degree_] == knots.front() && knots[pointCount] == knots.back();
    }

    /// Makes `segment_` a Bezier segment by inserting the knot at its end, and gives the first points of the next.
    std::vector<Point> CutSegment(Span<const T> knots, int start, int end, int insertions) {
        std::vector<Point> next(degree_ + 1);
        const int multiplicity = end - start;
        for (int j = 1; j <= insertions; ++j) {
            for (int k = degree_; k >= multiplicity + j; --k) {
                const T alpha = (knots[end] - knots[start]) / (knots[start + k - j + 1] - knots[start]);
                segment_[k] = Lerp(segment_[k - 1], segment_[k], alpha);
            }
            next[insertions - j] = segment_.back();
        }
        return next;
    }

    std::vector<Point> RaiseSegment() const {
        std::vector<Point> raised(newDegree_ + 1);
        for (int i = 0; i <= newDegree_; ++i) {
            for (int j = std::max(0, i - raise_); j <= std::min(degree_, i); ++j)
                raised[i] +=
                    Binomial<T>(degree_, j) * Binomial<T>(raise_, i - j) / Binomial<T>(newDegree_, i) * segment_[j];
        }
        return raised;
    }

    /// Leaves out the points at both ends of the segment that go with the inserted knots.
    void AppendSegment(std::vector<Point> raised, T start, T end, int insertedAtStart, int insertedAtEnd) {
        const int firstKept = insertedAtStart / 2 + 1;
        const int lastKept = newDegree_ - (insertedAtEnd + 1) / 2;
        RemoveKnots(raised, start, end, insertedAtStart, firstKept);
        if (start != knots_.front()) knots_.insert(knots_.end(), newDegree_ - insertedAtStart, start);
        points_.insert(points_.end(), raised.begin() + firstKept, raised.begin() + lastKept + 1);
    }

    /// Mends the points on both sides of the joint at `start` for the removal of the knots inserted there.
    void RemoveKnots(std::vector<Point>& raised, T start, T end, int inserted, int firstKept) {
        const int knotCount = static_cast<int>(knots_.size());
        for (int removal = 1; removal < inserted; ++removal) {
            for (int i = knotCount - 1 - removal, j = knotCount - 1 + removal; j - i > removal; ++i, --j) {
                if (i < std::ssize(points_))
                    points_[i] = Lerp(points_[i - 1], points_[i], (end - knots_[i]) / (start - knots_[i]));
                if (const int k = j - knotCount + 1; k >= firstKept) {
                    const T knot = knots_[std::min(j - removal, knotCount - 1)];
                    raised[k] = Lerp(raised[k + 1], raised[k], (end - knot) / (end - start));
                }
            }
        }
    }

    int degree_;
    int raise_;
    int newDegree_;
    std::vector<Point> segment_;
    std::vector<Point> points_;
    std::vector<T> knots_;
};

}  // namespace Quorvel::Geometry
