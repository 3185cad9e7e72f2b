#pragma once

#include "Platform/Host/Objects/PolygonObject.h"

/// The unit normal of a polygon; zero when it is degenerate, so thin that rounding of its coordinates could give it its
/// area, or names a point that does not exist.
Vector CalcFaceNormal(std::span<const Vector> points, const CPolygon& polygon);

/// Four smoothed normals a polygon, as the object's phong tag asks; none when it has no such tag.
std::vector<Vector32> CreatePhongNormals(const PolygonObject& object);

namespace Host {

/// The same for polygons that are smoothed with the neighbours within an angle, in radians, of their own normal.
std::vector<Vector32> CreateCornerNormals(const PolygonObject& object, double angleLimit);

/// The largest of a point's coordinates, without their signs.
double GetFarthestCoordinate(const Vector& point);

/// The largest area, as the length of the cross product of two sides `u` and `v` from one corner, that rounding alone
/// can give a face with none, when its coordinates reach `farthestCoordinate`.
double GetRoundingArea(const Vector& u, const Vector& v, double farthestCoordinate);

/// Whether all of a polygon's corners are among `pointCount` points.
bool HasValidCorners(const CPolygon& polygon, int pointCount);

}  // namespace Host
