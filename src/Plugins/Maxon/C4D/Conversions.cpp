#include "Plugins/Maxon/C4D/Conversions.h"

namespace Quorvel::Plugins {

Geometry::Matrix4f GetCommonValue(const Matrix4d& m) {
    return {m.v0.x, m.v1.x, m.v2.x, m.v3.x,  //
            m.v0.y, m.v1.y, m.v2.y, m.v3.y,  //
            m.v0.z, m.v1.z, m.v2.z, m.v3.z,  //
            m.v0.w, m.v1.w, m.v2.w, m.v3.w};
}

Matrix4d GetHostValue(const Geometry::Matrix4f& m) {
    const auto row = [&](int r) { return Vector4d{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    return {row(0), row(1), row(2), row(3)};
}

void GetHostBoundingBox(const Geometry::Box3f& box, Vector* center, Vector* radius) {
    if (!center || !radius) return;
    *center = GetHostValue(box.center());
    *radius = GetHostValue(box.dim() / 2);
}

}  // namespace Quorvel::Plugins
