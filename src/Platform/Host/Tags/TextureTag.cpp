/*
 * Generates UVW coordinates for a mesh by projecting its points from the space of a texture.
 * Points are first moved into texture space and scaled, then each polygon's corners are projected
 * with the polygon's normal, and seams are closed where the projection wraps around.
 */
#include "Platform/Host/Tags/TextureTag.h"

#include <algorithm>
#include <numbers>

#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Nodes/BaseMaterial.h"

namespace {

constexpr double ProjectionReach = 100;

Vector ProjectFlat(double right, double up) {
    // Maps -1 to 1 onto 0 to 1 with v running downwards: right 1, up 1 gives (1, 0).
    return {0.5 + 0.5 * right, 0.5 - 0.5 * up, 0};
}

/// The share of a turn about the y axis.
double GetLongitude(const Vector& p) {
    // The arc tangent covers half a turn either way; negative shares move up by one, so -0.25
    // becomes 0.75.
    const double turn = std::atan2(p.z, p.x) / (2 * std::numbers::pi);
    return turn < 0 ? turn + 1 : turn;
}

/// Projects flat onto the side of the cube that the polygon faces.
Vector ProjectCubic(const Vector& p, const Vector& normal) {
    const Vector size(std::abs(normal.x), std::abs(normal.y), std::abs(normal.z));
    // The largest component of the normal picks the side. The comparisons are strict, so ties fall
    // through to a later axis, and a zero normal ends at the z side.
    if (size.x > size.y && size.x > size.z) return ProjectFlat(normal.x > 0 ? p.z : -p.z, p.y);
    if (size.y > size.z) return ProjectFlat(p.x, normal.y > 0 ? p.z : -p.z);
    return ProjectFlat(normal.z > 0 ? -p.x : p.x, p.y);
}

Vector Project(int projection, const Vector& p, const Vector& normal) {
    switch (projection) {
        case TEXTURETAG_PROJECTION_SPHERICAL:
            // v is the angle from the +y axis: 0 at the top, 0.5 at the equator, 1 at the bottom.
            return {GetLongitude(p), std::atan2(std::hypot(p.x, p.z), p.y) / std::numbers::pi, 0};
        case TEXTURETAG_PROJECTION_CYLINDRICAL: return {GetLongitude(p), 0.5 - 0.5 * p.y, 0};
        case TEXTURETAG_PROJECTION_FLAT: return ProjectFlat(p.x, p.y);
        default: return ProjectCubic(p, normal);
    }
}

/// Keeps a polygon that crosses the seam from stretching over the whole texture.
void CloseSeam(UVWStruct& uvw) {
    // Corners at 0.95 and 0.05 lie 0.9 apart, so the second becomes 1.05. The result can exceed 1
    // and then relies on the texture repeating.
    const double greatest = std::max({uvw.a.x, uvw.b.x, uvw.c.x, uvw.d.x});
    for (int corner = 0; corner < 4; ++corner)
        if (greatest - uvw[corner].x > 0.5) uvw[corner].x += 1;
}

}  // namespace

BaseMaterial* TextureTag::GetMaterial() const {
    return static_cast<BaseMaterial*>(GetDataInstance()->GetLink(TEXTURETAG_MATERIAL, GetDocument(), Mbase));
}

std::unique_ptr<UVWTag> GenerateUVW(const BaseObject* op, const Matrix& opMg, const TextureTag* texture,
                                    const Matrix& textureMg) {
    const PolygonObject* mesh = op ? op->As<PolygonObject>() : nullptr;
    if (!mesh || !texture) return nullptr;
    const int projection = texture->GetDataInstance()->GetInt32(TEXTURETAG_PROJECTION);
    // This and the seam test below compare by range, so they depend on the numeric order of the
    // projection constants.
    if (projection < TEXTURETAG_PROJECTION_SPHERICAL || projection > TEXTURETAG_PROJECTION_CUBIC) return nullptr;

    const Matrix objectToTexture = textureMg.GetInverse() * opMg;
    std::vector<Vector> points;
    // Converted once for all polygons; the normals are computed from these points too, so the cube
    // side is chosen in texture space.
    for (const Vector& point : mesh->GetPointR()) points.push_back(objectToTexture * point / ProjectionReach);

    auto tag = UVWTag::Alloc(mesh->GetPolygonCount());
    for (int i = 0; i < mesh->GetPolygonCount(); ++i) {
        const CPolygon& polygon = mesh->GetPolygonR()[i];
        // A skipped polygon keeps the coordinates that the new tag started with.
        if (!Host::HasValidCorners(polygon, mesh->GetPointCount())) continue;
        const Vector normal = CalcFaceNormal(points, polygon);
        UVWStruct& uvw = tag->GetDataAddressW()[i];
        for (int corner = 0; corner < 4; ++corner) uvw[corner] = Project(projection, points[polygon[corner]], normal);
        if (projection <= TEXTURETAG_PROJECTION_CYLINDRICAL) CloseSeam(uvw);
    }
    return tag;
}
