/*
 * Generates a polygon sphere from an object's radius and segment count, anew only when the cache
 * check or changed data asks for it. `MakeSphere` numbers the points as the upper pole, then rings
 * of `columns` points, then the lower pole. Points, polygons and texture coordinates are all found
 * from a row and a column, so these layouts must change together.
 */
#include "Platform/Host/Modeling/SphereObject.h"

#include <algorithm>
#include <numbers>

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/UVWTag.h"

namespace Host {
namespace {

constexpr int FewestSegments = 4;
constexpr int MostSegments = 1000;

}  // namespace

VirtualObjects SphereObject::GetVirtualObjects(BaseObject* op, HierarchyHelp* help) {
    if (!op->CheckCache(help) && !op->IsDirty(DIRTYFLAGS::DATA)) return VirtualObjects::Unchanged();
    const BaseContainer& data = *op->GetDataInstance();
    auto sphere = MakeSphere(data.GetFloat(PRIM_SPHERE_RAD), data.GetInt32(PRIM_SPHERE_SUB));
    sphere->SetName(op->GetName());
    // Smoothed normals are made from the polygon object's own phong tag, so the result needs a
    // clone.
    if (const BaseTag* phong = op->GetTag(Tphong)) sphere->InsertTag(phong->GetClone());
    return sphere;
}

// The center is left as the caller set it.
void SphereObject::GetDimension(BaseObject* op, Vector*, Vector* radius) {
    *radius = Vector(op->GetDataInstance()->GetFloat(PRIM_SPHERE_RAD));
}

std::unique_ptr<PolygonObject> MakeSphere(double radius, int segments) {
    // An odd count is rounded down for the rows: 5 segments give 5 columns and 2 rows, thus 7
    // points and 10 polygons.
    const int columns = std::clamp(segments, FewestSegments, MostSegments), rows = columns / 2;
    auto sphere = PolygonObject::Alloc(2 + (rows - 1) * columns, rows * columns);
    const std::span<UVWStruct> uvws = sphere->InsertTag(UVWTag::Alloc(rows * columns))->GetDataAddressW();

    const auto pointAt = [&](int row, int column) {
        if (row == 0 || row == rows) return row == 0 ? 0 : sphere->GetPointCount() - 1;
        // The remainder closes the ring: with 8 columns, column 8 of row 1 is point 1 again.
        return 1 + (row - 1) * columns + column % columns;
    };
    // Not wrapped, so that the last column ends at u = 1 instead of running back to 0.
    const auto uvAt = [&](int row, double column) { return Vector(column / columns, double(row) / rows, 0); };

    sphere->GetPointW().front() = {0, radius, 0};
    sphere->GetPointW().back() = {0, -radius, 0};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double polar = std::numbers::pi * row / rows, azimuth = 2 * std::numbers::pi * column / columns;
            if (row > 0) {
                sphere->GetPointW()[pointAt(row, column)] =
                    radius *
                    Vector(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            }
            const int a = pointAt(row, column), b = pointAt(row, column + 1);
            const int c = pointAt(row + 1, column + 1), d = pointAt(row + 1, column);
            CPolygon& polygon = sphere->GetPolygonW()[row * columns + column];
            UVWStruct& uvw = uvws[row * columns + column];
            polygon = {a, b, c, d};
            uvw = {uvAt(row, column), uvAt(row, column + 1), uvAt(row + 1, column + 1), uvAt(row + 1, column)};
            // Here `a` and `b` are both the pole, so one is dropped; the pole's u lies midway
            // between the columns.
            if (row == 0) {
                polygon = {a, c, d};
                uvw = {uvAt(row, column + 0.5), uvw.c, uvw.d, uvw.d};
            } else if (row == rows - 1) {
                // `c` and `d` are already the same point; only their texture coordinates need
                // merging.
                uvw.c = uvw.d = uvAt(rows, column + 0.5);
            }
        }
    }
    return sphere;
}

}  // namespace Host
