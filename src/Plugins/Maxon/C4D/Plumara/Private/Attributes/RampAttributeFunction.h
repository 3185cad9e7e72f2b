#pragma once

#include "Geometry/Native/Interpolation.h"
#include "Platform/Host/Values/DescID.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/IRampAttributeFunction.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A ramp parameter. The writers change the node, and what they wrote is evaluated only after the next `Set`.
class RampAttributeFunction : public IRampAttributeFunction {
public:
    /// Binds to a parameter and reads it.
    void Set(GeListNode* node, int parameterId) { Set(node, DescID(DescLevel(parameterId, SplineData::TypeId))); }
    void Set(GeListNode* node, const DescID& id);

    /// False while unbound. A knot is linear or cubic.
    bool GetControlPoints(std::vector<Geometry::ControlPoint>& points) const;
    bool SetControlPoints(const std::vector<Geometry::ControlPoint>& points) const;
    /// Without `interpolations` the knots are cubic.
    bool SetPositions(unsigned count, const double* xs, const double* ys,
                      const CustomSplineKnotInterpolation* interpolations = nullptr) const;

    std::vector<float> GetDataAsVector() const override;
    void SetData(Span<const float> data) override;

    // The shapes that new ramps start with.
    bool InitializeRampUp() const { return SetThreeKnots(0, 1); }
    bool InitializeRampDown() const { return SetThreeKnots(1, 0); }
    bool InitializeFlat(float value) const;

private:
    bool SetThreeKnots(double root, double tip) const;

    GeListNode* node_ = nullptr;
    DescID parameterId_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
