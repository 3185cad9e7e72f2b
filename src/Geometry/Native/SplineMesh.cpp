/*
 * Stores splines as nested lists of knots and copies knots in and out unchanged; no curve is
 * evaluated here.
 */
#include "Geometry/Native/SplineMesh.h"

namespace Quorvel::Geometry {

OwnerPtr<IGeometry> SplineMesh::Clone() const {
    return MakeOwnerPtr<IGeometry, SplineMesh>(*this);
}

Box3f SplineMesh::GetBoundingBox() const {
    Box3f bounds;
    // Tangents are left out, so a curve may bulge beyond this box; without knots, the box stays as
    // constructed.
    for (const std::vector<Knot>& spline : splines_)
        for (const Knot& knot : spline) bounds += knot.position;
    return bounds;
}

const Vector3f& SplineMesh::GetVertex(unsigned) const {
    // Static, so that the returned reference outlives the call.
    static constexpr Vector3f dummy;
    return dummy;
}

void SplineMesh::GetKnot(unsigned spline, unsigned knot, Vector3f& in, Vector3f& position, Vector3f& out) const {
    const Knot& stored = splines_[spline][knot];
    in = stored.in;
    position = stored.position;
    out = stored.out;
}

void SplineMesh::SetKnot(unsigned spline, unsigned knot, const Vector3f& in, const Vector3f& position,
                         const Vector3f& out) {
    splines_[spline][knot] = {in, position, out};
}

}  // namespace Quorvel::Geometry
