#pragma once

// What the host-generic layer asks of the host's curves. Each host integration defines these.

#include <vector>

#include "Plugins/HostVector.h"

namespace Quorvel::Plugins {

class C4DCurveWrapper;

/// Some of the host's splines.
using HostCurves = C4DCurveWrapper;

int GetSplineCount(const HostCurves& curves);

/// The number of entries of a list of curves, and one of them: only the host layer knows their size.
int GetCurveCount(const std::vector<HostCurves>& list);
const HostCurves& GetCurve(const std::vector<HostCurves>& list, int index);

/// Its inverse places the spline's points. The identity for a spline that does not exist.
Geometry::Xform3f GetSplineStartTransform(const HostCurves& curves, int spline);

/// The point at `t` in [0, 1], in the spline's own space. `normalized` asks for equal steps along the curve, which not
/// every host can give.
HostVector EvaluateSpline(const HostCurves& curves, int spline, float t, bool normalized);
HostVector EvaluateSplineTangent(const HostCurves& curves, int spline, float t, bool normalized);

}  // namespace Quorvel::Plugins
