#pragma once

#include "Plugins/HostVector.h"

namespace Quorvel::Plugins {

/// Corner weights that are spread evenly over a triangle when both numbers are spread evenly over [0, 1].
HostVector GetRandomBarycentricCoordinate(float r1, float r2);

enum SegmentPlaneIntersection : int {
    SegmentInPlane = 0,
    SegmentCrossesPlane = 1,
    SegmentMissesPlane = 2,
};

/// Writes `intersection` only when the segment crosses the plane, or ends on it.
SegmentPlaneIntersection GetSegmentPlaneIntersection(const Geometry::Vector3f& p0, const Geometry::Vector3f& p1,
                                                     const Geometry::Vector3f& planePoint,
                                                     const Geometry::Vector3f& planeNormal,
                                                     Geometry::Vector3f* intersection);

/// Optionally also gives the closest point and its corner weights. A triangle without area counts as its edges.
float GetSquaredDistanceToTriangle(const Geometry::Vector3f& point, const Geometry::Vector3f& a,
                                   const Geometry::Vector3f& b, const Geometry::Vector3f& c,
                                   Geometry::Vector3f* closestPoint = nullptr,
                                   Geometry::Vector3f* barycentric = nullptr);

}  // namespace Quorvel::Plugins
