/*
 * Answers the brushes' questions about a viewport from the cached camera data, and asks the host
 * itself for unprojection and picking. Screen points come in the brushes' mirrored coordinates and
 * are turned back into host pixels before either call. Results go back in the brushes' view space,
 * whose second and third axes are opposite to the host camera's.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DView3d.h"

#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector2f;
using Geometry::Vector3f;

Geometry::Xform3f C4DView3d::GetViewToWorldTransform() const {
    return GetCommonValue(viewToWorld_);
}

Geometry::Matrix4f C4DView3d::GetProjectionMatrix() const {
    // The host multiplies a column by it: its vectors are the columns, the last one the constant terms.
    const auto column = [](const Vector4d& v) {
        return Geometry::Vector4f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
                                  static_cast<float>(v.w));
    };
    return Geometry::Matrix4f::FromColumns(column(projection_.v0), column(projection_.v1), column(projection_.v2),
                                           column(projection_.v3));
}

Vector3f C4DView3d::GetViewCoordinate(const Vector2f& screen, float depth) const {
    if (!view_) return Vector3f::Zero();
    // The pixel and depth give a world point, which the inverse matrix then takes into the
    // brushes' view space. Since the third axis is negated there, a world point 5 units along the
    // camera's third axis gets z = -5.
    const Vector world = view_->SW(GetViewPos(screen, depth));
    const Vector view = viewToWorld_.GetInverse() * world;
    return {static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.z)};
}

// The triangle and weights are written only on a hit; on false the caller's values are untouched.
bool C4DView3d::HitTest(const Geometry::IPolygonMeshSA& mesh, const Geometry::Xform3f&, const Vector2f& screen,
                        unsigned& triangle, Vector3f& barycentric) const {
    if (!view_) return false;
    const auto* hostMesh = dynamic_cast<const PolygonMeshC4D*>(&mesh);
    if (!hostMesh) return false;
    const Vector2f pixel = GetViewPos(screen.x(), screen.y());
    int hitTriangle = 0;
    Vector weights;
    // Picking works on whole pixels, so the fraction is cut off: 10.7 tests pixel 10.
    if (!GetMeshIntersection(view_->GetDocument(), view_, hostMesh->GetHandle(), static_cast<int>(pixel.x()),
                             static_cast<int>(pixel.y()), hitTriangle, weights, false))
        return false;
    triangle = static_cast<unsigned>(hitTriangle);
    barycentric = {static_cast<float>(weights.x), static_cast<float>(weights.y), static_cast<float>(weights.z)};
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
