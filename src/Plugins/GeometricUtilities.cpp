#include "Plugins/GeometricUtilities.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Geometry/Native/TriangleDistance.h"

namespace Quorvel::Plugins {

using Geometry::Vector2f;
using Geometry::Vector3f;

namespace {

constexpr float ParallelTolerance = 1e-5f;

/// How far along a segment, from 0 to 1, its closest point lies.
float GetClosestFraction(const Vector3f& point, const Vector3f& start, const Vector3f& end) {
    const Vector3f direction = end - start;
    const float lengthSquared = direction.lengthSquared();
    return lengthSquared > 0 ? std::clamp(Dot(point - start, direction) / lengthSquared, 0.0f, 1.0f) : 0;
}

/// The point of a triangle at which its second and third corners have these weights.
Vector3f GetTrianglePoint(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector2f& parameters) {
    return a + (b - a) * parameters.x() + (c - a) * parameters.y();
}

Vector2f GetClosestEdgeParameters(const Vector3f& point, const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    const float alongBC = GetClosestFraction(point, b, c);
    const Vector2f candidates[] = {Vector2f(GetClosestFraction(point, a, b), 0),
                                   Vector2f(0, GetClosestFraction(point, a, c)), Vector2f(1 - alongBC, alongBC)};
    const auto isNearer = [&](const Vector2f& first, const Vector2f& second) {
        return (GetTrianglePoint(a, b, c, first) - point).lengthSquared() <
               (GetTrianglePoint(a, b, c, second) - point).lengthSquared();
    };
    // The first of the nearest.
    return *std::min_element(std::begin(candidates), std::end(candidates), isNearer);
}

}  // namespace

HostVector GetRandomBarycentricCoordinate(float r1, float r2) {
    const float root = std::sqrt(r1);
    const float a = 1 - root, b = root * r2;
    return {a, b, 1 - (a + b)};
}

SegmentPlaneIntersection GetSegmentPlaneIntersection(const Vector3f& p0, const Vector3f& p1, const Vector3f& planePoint,
                                                     const Vector3f& planeNormal, Vector3f* intersection) {
    const Vector3f direction = p1 - p0;
    const float rise = Dot(direction, planeNormal), height = Dot(p0 - planePoint, planeNormal);
    if (std::abs(rise) < ParallelTolerance) return height == 0 ? SegmentInPlane : SegmentMissesPlane;

    const float t = -height / rise;
    if (!(t >= 0 && t <= 1)) return SegmentMissesPlane;
    if (intersection) *intersection = p0 + direction * t;
    return SegmentCrossesPlane;
}

float GetSquaredDistanceToTriangle(const Vector3f& point, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                                   Vector3f* closestPoint, Vector3f* barycentric) {
    Vector2f parameters;
    const float distance = Geometry::GetDistanceToTriangleSquared(point, a, b, c, &parameters);

    // Rounding can leave a flat triangle a sliver of area, whose regions are arbitrary; its edges are always right.
    const Vector2f onEdge = GetClosestEdgeParameters(point, a, b, c);
    const float edgeDistance = (GetTrianglePoint(a, b, c, onEdge) - point).lengthSquared();
    const bool isEdgeCloser = !(distance <= edgeDistance);
    if (isEdgeCloser) parameters = onEdge;

    if (closestPoint) *closestPoint = GetTrianglePoint(a, b, c, parameters);
    if (barycentric) *barycentric = {1 - parameters.x() - parameters.y(), parameters.x(), parameters.y()};
    return isEdgeCloser ? edgeDistance : distance;
}

}  // namespace Quorvel::Plugins
