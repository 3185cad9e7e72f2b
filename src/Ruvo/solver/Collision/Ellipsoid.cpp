#include "Ruvo/solver/Collision/Ellipsoid.h"

#include "Ruvo/solver/Kinematics.h"

namespace Quorvel::Ruvo {
namespace {

using Geometry::Matrix3f;

/// The matrix M for which the surface is xᵀ M x = 1.
Matrix3f GetShape(const Ellipsoid& e) {
    return GetWorldTensor(e.rotation, Vector3r::Generate([&](int k) { return 1 / (e.radii[k] * e.radii[k]); }));
}

Matrix3f GetInverseShape(const Ellipsoid& e) {
    return GetWorldTensor(e.rotation, MultiplyElements(e.radii, e.radii));
}

/// The x for which m x = b, by Cramer's rule.
Vector3r Solve(const Matrix3f& m, const Vector3r& b) {
    const Vector3r u = m.column(0), v = m.column(1), w = m.column(2);
    return Vector3r(Dot(b, Cross(v, w)), Dot(b, Cross(w, u)), Dot(b, Cross(u, v))) / Dot(u, Cross(v, w));
}

std::optional<EllipsoidContact> KeepIfClose(const EllipsoidContact& contact, Real tolerance) {
    if (contact.separation <= tolerance && contact.GetOtherPoint().IsFinite()) return contact;
    return {};
}

}  // namespace

std::optional<EllipsoidContact> EllipsoidPairCollisionTest(const Ellipsoid& a, const Ellipsoid& b, Real tolerance) {
    // The extent of two shapes that are flat along the line of their centres comes of rounding, and far beyond their
    // size.
    constexpr Real MaxExtentPerSize = 1000;
    const Real size = GetFarthestCoordinate(a.radii) + GetFarthestCoordinate(b.radii);

    const Real distance = Distance(a.centre, b.centre);
    const Vector3r n = (b.centre - a.centre) / distance;
    const Matrix3f shapeA = GetShape(a), shapeB = GetShape(b);
    const Real w = Dot(n, shapeA * (GetInverseShape(b) * n));
    if (!(w >= 0)) return {};
    const Real sigma = std::sqrt(w);
    const Vector3r v = Solve(shapeA + sigma * shapeB, shapeB * n);
    const Real f = w * Dot(v, shapeA * v);
    const Real largestExtent = MaxExtentPerSize * size;
    if (!(f * largestExtent * largestExtent >= 1)) return {};

    // The distance of the centres at which the two would just touch.
    const Real extent = std::sqrt(1 / f);
    return KeepIfClose({a.centre + (extent * sigma) * v, n, distance - extent}, tolerance);
}

std::optional<EllipsoidContact> EllipsoidPlaneCollisionTest(const Ellipsoid& ellipsoid, const Vector3r& planePoint,
                                                            const Vector3r& planeNormal, Real tolerance) {
    const Vector3r support = GetInverseShape(ellipsoid) * planeNormal;
    const Real extentSquared = Dot(planeNormal, support);
    if (!(extentSquared > 0)) return {};
    const Real extent = std::sqrt(extentSquared);
    const Real separation = std::abs(Dot(planePoint - ellipsoid.centre, planeNormal)) - extent;
    return KeepIfClose({ellipsoid.centre - support / extent, -planeNormal, separation}, tolerance);
}

}  // namespace Quorvel::Ruvo
