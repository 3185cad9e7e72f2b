#pragma once

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// Fills one weight a corner: those of `point` in the first triangle of the polygon's fan that holds it, 0 for the
/// other corners. A lone triangle is used wherever the point lies; otherwise a point outside gets no weight at all.
/// For float points in two and three dimensions.
template <int N, class T>
void GetBarycentricCoordinateFromCartesian(const Matrix<N, 1, T>* polygon, unsigned count, const Matrix<N, 1, T>& point,
                                           T* weights);

/// The even-odd test. Edges within `tolerance` of horizontal or of vertical count as exactly that.
bool IsPointInsidePolygon(Span<const Vector2f> polygon, const Vector2f& point, float tolerance = 0);

}  // namespace Quorvel::Geometry
