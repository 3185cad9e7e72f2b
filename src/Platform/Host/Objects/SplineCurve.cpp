/*
 * Evaluates one curve of a spline. The constructor takes views of the points and tangents and
 * solves slopes for the cubic and Akima types; Evaluate then turns each span into four Bezier
 * control points. The spline must outlive the curve and keep its arrays unresized.
 */
#include "Platform/Host/Objects/SplineCurve.h"

#include <algorithm>

namespace Host {

SplineCurve::SplineCurve(const SplineObject& spline, int firstPoint, const Segment& segment)
    : type_(spline.GetInterpolationType()),
      points_(spline.GetPointR().subspan(firstPoint, segment.count)),
      count_(segment.count),
      isClosed_(segment.closed != 0) {
    // A single open point would make GetPoint mirror between -1 and 1 without end, so no slopes
    // are solved here.
    if (count_ < 2) return;
    if (!spline.GetTangentR().empty()) tangents_ = spline.GetTangentR().subspan(firstPoint, count_);
    if (type_ == SPLINETYPE::CUBIC) SolveCubicSlopes();
    if (type_ == SPLINETYPE::AKIMA)
        for (int index = 0; index < count_; ++index) slopes_.push_back(GetAkimaSlope(index));
}

std::vector<SplineCurve> SplineCurve::Split(const SplineObject& spline) {
    std::vector<SplineCurve> curves;
    int firstPoint = 0;
    for (const Segment& segment : spline.GetCurves()) {
        curves.emplace_back(spline, firstPoint, segment);
        firstPoint += segment.count;
    }
    return curves;
}

Vector SplineCurve::GetSplinePoint(double t) const {
    if (count_ < 2) return count_ == 0 ? Vector() : points_[0];
    // With 5 points on an open curve, t = 0.6 gives position 2.4, which is span 2 at u = 0.4. The
    // comparison also sends NaN to 0.
    const double position = (t > 0 ? std::min(t, 1.0) : 0) * GetSpanCount();
    // At t = 1 the position equals the span count, so the last span is taken with u = 1.
    const int span = std::min(int(position), GetSpanCount() - 1);
    return Evaluate(span, position - span);
}

Vector SplineCurve::GetPoint(int index) const {
    const int last = count_ - 1;
    if (index >= 0 && index <= last) return points_[index];
    // The second modulo brings negative indices into range: -1 of 4 points becomes 3.
    if (isClosed_) return points_[(index % count_ + count_) % count_];
    const int end = index < 0 ? 0 : last;
    // With 4 points, index 5 is point 3 doubled minus point 1. The recursion covers indices that
    // lie several curve lengths outside.
    return points_[end] * 2 - GetPoint(2 * end - index);
}

Vector SplineCurve::GetAkimaSlope(int index) const {
    const auto chord = [&](int offset) { return GetPoint(index + offset + 1) - GetPoint(index + offset); };
    // Each neighbouring chord counts by how much the curve bends on the other side, so straight runs stay straight.
    const double before = (chord(1) - chord(0)).GetLength(), after = (chord(-1) - chord(-2)).GetLength();
    // Both sides are straight, so the weights vanish and the mean avoids a division by zero.
    if (before + after == 0) return (chord(-1) + chord(0)) / 2;
    return (chord(-1) * before + chord(0) * after) / (before + after);
}

void SplineCurve::SolveCubicSlopes() {
    // A continuous second derivative means s[i-1] + 4 s[i] + s[i+1] = 3 (p[i+1] - p[i-1]). Its solution on an endless
    // curve weights the right-hand sides by powers of sqrt(3) - 2; mirrored ends give the natural spline.
    constexpr int Reach = 28;  // The weights beyond are below double precision.
    const double ratio = std::sqrt(3.0) - 2;
    for (int index = 0; index < count_; ++index) {
        Vector slope;
        // The first weights are about 0.804, -0.215 and 0.058. Points one unit apart on a line add
        // up to a slope of 1 per span.
        double weight = -3;
        for (int distance = 1; distance <= Reach; ++distance) {
            weight *= ratio;
            slope += (GetPoint(index + distance) - GetPoint(index - distance)) * weight;
        }
        slopes_.push_back(slope);
    }
}

std::array<Vector, 4> SplineCurve::GetControlPoints(int span) const {
    const int next = (span + 1) % count_;
    const Vector &a = points_[span], &b = points_[next];
    // A cubic Bezier leaves its first point at three times the distance to the next control point,
    // hence the thirds.
    if (!slopes_.empty()) return {a, a + slopes_[span] / 3, b - slopes_[next] / 3, b};
    if (type_ == SPLINETYPE::BEZIER && !tangents_.empty())
        return {a, a + tangents_[span].vr, b + tangents_[next].vl, b};
    if (type_ == SPLINETYPE::BSPLINE) {
        // At an open end the mirrored neighbour cancels out, (2a - b + 4a + b) / 6 = a, so the
        // curve still starts in its end point.
        return {(GetPoint(span - 1) + a * 4 + b) / 6, (a * 2 + b) / 3, (a + b * 2) / 3,
                (a + b * 4 + GetPoint(span + 2)) / 6};
    }
    // Bezier curves without tangents come here and run straight at even speed.
    return {a, (a * 2 + b) / 3, (a + b * 2) / 3, b};
}

Vector SplineCurve::Evaluate(int span, double u) const {
    const double v = 1 - u;
    if (type_ == SPLINETYPE::LINEAR) return GetPoint(span) * v + GetPoint(span + 1) * u;
    const auto [p0, p1, p2, p3] = GetControlPoints(span);
    return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

}  // namespace Host
