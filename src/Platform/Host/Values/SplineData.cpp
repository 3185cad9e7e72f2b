/*
 * Holds spline knots and a range, and evaluates the knots through a curve derived from them. Each
 * change of the knots rebuilds that curve. Only knots and range are stored; reading rebuilds the
 * curve through `SetKnots`.
 */
#include "Platform/Host/Values/SplineData.h"

#include <algorithm>

#include "Geometry/Native/Interpolation.h"
#include "Platform/Host/Values/HyperFile.h"

namespace Geometry = Quorvel::Geometry;

// These records are stored as raw memory, so their sizes are part of the stored form.
static_assert(sizeof(CustomSplineKnot) == 80 && sizeof(CustomSplineRange) == 48);

struct SplineData::Curve {
    std::vector<Geometry::ControlPoint> points;
};

Vector SplineData::GetPoint(double x) const {
    if (!curve_ || std::isnan(x)) return {x, 0, 0};
    return {x, Geometry::EvaluateAsProfileCurve(curve_->points, float(x)), 0};
}

const CustomSplineKnot* SplineData::GetKnot(int index) const {
    return index >= 0 && index < GetKnotCount() ? &knots_[index] : nullptr;
}

bool SplineData::SetKnots(std::vector<CustomSplineKnot> knots) {
    if (knots.size() > std::size_t(MostKnots)) return false;
    knots_ = std::move(knots);
    UpdateCurve();
    return true;
}

// Replaces all knots with default ones; former knots are not kept.
bool SplineData::MakePointBuffer(int count) {
    if (count < 0 || count > MostKnots) return false;
    SetKnots(std::vector<CustomSplineKnot>(count));
    return true;
}

bool SplineData::SetKnot(int index, const CustomSplineKnot& knot) {
    if (!GetKnot(index)) return false;
    knots_[index] = knot;
    UpdateCurve();
    return true;
}

void SplineData::UpdateCurve() {
    auto curve = std::make_shared<Curve>();
    for (const CustomSplineKnot& knot : knots_) {
        // NaN has no place in an order and would break the sort below.
        if (std::isnan(knot.position.x)) continue;
        const bool isLinear = knot.interpolation == CustomSplineKnotInterpolation::Linear;
        curve->points.push_back({float(knot.position.x), float(knot.position.y), int(curve->points.size()),
                                 isLinear ? Geometry::Interpolation::Linear : Geometry::Interpolation::Cubic});
    }
    // Points are numbered before sorting: knots at 0.8, NaN and 0.2 give numbers 0 and 1, which
    // end up as 1, 0. Knots at equal positions keep their order, and `knots_` itself stays
    // unsorted.
    std::ranges::stable_sort(curve->points, {}, &Geometry::ControlPoint::position);
    curve_ = std::move(curve);
}

bool SplineData::Write(HyperFile& file) const {
    return file.WriteArray(knots_) && file.WriteArray(std::vector{range_});
}

bool SplineData::Read(HyperFile& file) {
    std::vector<CustomSplineKnot> knots;
    std::vector<CustomSplineRange> range;
    // Both arrays are read before any member changes, so a failure here leaves the spline as it
    // was.
    if (!file.ReadArray(knots) || !file.ReadArray(range) || range.size() != 1) return false;
    range_ = range[0];
    const bool isWhole = knots.size() <= std::size_t(MostKnots);
    // `SetKnots` refuses an overlong list, so it is cut first. The result is still false, though
    // the spline is usable with the knots that were kept.
    if (!isWhole) knots.resize(MostKnots);
    SetKnots(std::move(knots));
    return isWhole;
}
