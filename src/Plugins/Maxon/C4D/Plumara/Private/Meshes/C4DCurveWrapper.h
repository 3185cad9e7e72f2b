#pragma once

#include <memory>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Matrix.h"
#include "Plugins/HostCurves.h"

namespace Quorvel::Plugins {

/// One segment of a host spline, as a curve to grow a guide along.
class C4DCurveWrapper {
public:
    using List = std::vector<C4DCurveWrapper>;

    /// For a spline that outlives the wrapper.
    C4DCurveWrapper(const SplineObject& spline, const Matrix& transform, int segment);
    C4DCurveWrapper(std::shared_ptr<const SplineObject> spline, const Matrix& transform, int segment);

    // These append one wrapper a segment, and give false when the object yields no spline.

    /// For a spline, a spline generator, or the host's own hair object.
    static bool FromC4DObject(BaseObject* object, List& curves, const Matrix& transform);
    /// For the object as its modifiers leave it.
    static bool FromDeformedSpline(const BaseObject* object, List& curves, const Matrix& transform);
    static bool FromNewSpline(std::unique_ptr<SplineObject> spline, List& curves, const Matrix& transform);

    /// The point at `t` in [0, 1], in the spline's own space.
    Vector Evaluate(float t) const;

    /// With the transform T and the spline's world matrix M, inverse(T) * inverse(M) * T.
    const Matrix& GetStartTransform() const { return startTransform_; }

private:
    const SplineObject* spline_;
    std::shared_ptr<const SplineObject> sharedSpline_;
    Matrix startTransform_;
    int segment_;
};

}  // namespace Quorvel::Plugins
