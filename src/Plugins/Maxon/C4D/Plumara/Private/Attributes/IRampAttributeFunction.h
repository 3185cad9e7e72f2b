#pragma once

#include "Platform/Host/Values/GeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/Ramps/IRamp.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A ramp of a node as a ramp of the engine. It evaluates the knots as they were when it was bound, from any number of
/// threads, and is 1 everywhere while it is unbound.
class IRampAttributeFunction : public Quorvel::Plumara::RampFunction, public Quorvel::Plumara::IRamp {
public:
    float Evaluate(float x) const override { return spline_ ? static_cast<float>(spline_->GetPoint(x).y) : 1; }

protected:
    /// Takes a copy; null unbinds.
    void Bind(const SplineData* spline) { spline_ = spline ? std::make_shared<SplineData>(*spline) : nullptr; }
    const SplineData* GetSpline() const { return spline_.get(); }

private:
    std::shared_ptr<const SplineData> spline_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
