#pragma once

// Simple shapes in a viewport, drawn in its present matrix. The head of an arrow has the half-angle `headAngle`, in
// degrees, and is `headLength` pixels long at any zoom, but never longer than half the arrow.

#include "Platform/Host/View/BaseDraw.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// From the first pixel to the last, so one less than the number of pixels.
Vector GetViewSize(const BaseDraw* view);

void DrawRectangle2D(BaseDraw* view, double x1, double y1, double x2, double y2, const Vector& color);

/// Three lines in the present pen, between screen points.
void DrawArrowViewport(BaseDraw* view, const Vector& start, const Vector& end, double headAngle, double headLength);

/// The same between world points.
void DrawArrow(BaseDraw* view, const Vector& start, const Vector& end, double headAngle, double headLength);

/// A line with a solid cone, between world points.
void DrawArrow3D(BaseDraw* view, const Vector& start, const Vector& end, const Vector& color, double headAngle,
                 double headLength);

}  // namespace Quorvel::Plugins::Maxon::C4D
