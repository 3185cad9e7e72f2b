#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"

#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::ControlPoint;
using Geometry::Interpolation;
using KnotInterpolation = CustomSplineKnotInterpolation;

void RampAttributeFunction::Set(GeListNode* node, const DescID& id) {
    node_ = node;
    parameterId_ = id;
    GeData holder;
    Bind(GetNodeSplineData(node, id, holder));
}

bool RampAttributeFunction::GetControlPoints(std::vector<ControlPoint>& points) const {
    if (!GetSpline()) return false;
    points.clear();
    for (const CustomSplineKnot& knot : GetSpline()->GetKnots()) {
        const bool isLinear = knot.interpolation == KnotInterpolation::Linear;
        points.push_back({static_cast<float>(knot.position.x), static_cast<float>(knot.position.y),
                          static_cast<int>(points.size()), isLinear ? Interpolation::Linear : Interpolation::Cubic});
    }
    return true;
}

bool RampAttributeFunction::SetControlPoints(const std::vector<ControlPoint>& points) const {
    std::vector<double> xs, ys;
    std::vector<KnotInterpolation> interpolations;
    for (const ControlPoint& point : points) {
        xs.push_back(point.position);
        ys.push_back(point.value);
        const bool isLinear = point.interpolation == Interpolation::Linear;
        interpolations.push_back(isLinear ? KnotInterpolation::Linear : KnotInterpolation::Cubic);
    }
    return SetPositions(static_cast<unsigned>(points.size()), xs.data(), ys.data(), interpolations.data());
}

bool RampAttributeFunction::SetPositions(unsigned count, const double* xs, const double* ys,
                                         const KnotInterpolation* interpolations) const {
    return SetNodeSplinePositions(node_, parameterId_, count, xs, ys, interpolations);
}

std::vector<float> RampAttributeFunction::GetDataAsVector() const {
    std::vector<ControlPoint> points;
    GetControlPoints(points);
    std::vector<float> data;
    for (const ControlPoint& point : points) data.insert(data.end(), {point.position, point.value});
    return data;
}

void RampAttributeFunction::SetData(Span<const float> data) {
    std::vector<ControlPoint> points(data.size() / 2);
    for (int i = 0; i < std::ssize(points); ++i) points[i] = {data[2 * i], data[2 * i + 1]};
    SetControlPoints(points);
}

bool RampAttributeFunction::InitializeFlat(float value) const {
    return SetControlPoints({{0, value}, {1, value}});
}

bool RampAttributeFunction::SetThreeKnots(double root, double tip) const {
    const double xs[] = {0, 0.5, 1}, ys[] = {root, 0.45, tip};
    return SetPositions(3, xs, ys);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
