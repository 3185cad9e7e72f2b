/*
 * Adds polygons to the points and keeps both arrays and their variable tags in step. Indices may
 * be edited freely in memory; they are checked against the point count when the mesh is saved or
 * loaded.
 */
#include "Platform/Host/Objects/PolygonObject.h"

#include <algorithm>

#include "Platform/Host/Nodes/VariableTag.h"

namespace {

// A triangle passes with its repeated last index. With 8 points, indices 0 to 7 are valid; a mesh
// without polygons is valid too.
bool HasValidIndices(const PolygonObject& mesh) {
    return std::ranges::all_of(mesh.GetPolygonR(), [&](const CPolygon& polygon) {
        const auto [lowest, highest] = std::minmax({polygon.a, polygon.b, polygon.c, polygon.d});
        return lowest >= 0 && highest < mesh.GetPointCount();
    });
}

}  // namespace

std::unique_ptr<PolygonObject> PolygonObject::Alloc(int pointCount, int polygonCount) {
    auto mesh = NodeCast<PolygonObject>(BaseList2D::Alloc(Opolygon));
    return mesh->ResizeObject(pointCount, polygonCount) ? std::move(mesh) : nullptr;
}

// Both counts are checked before anything changes, so a refused call leaves the mesh as it was.
// Fewer points can leave polygons with indices past the end, which the caller has to rewrite.
bool PolygonObject::ResizeObject(int pointCount, int polygonCount) {
    if (pointCount < 0 || polygonCount < 0) return false;
    ResizePoints(pointCount);
    polygons_.resize(polygonCount);
    for (BaseTag& tag : Tags())
        if (auto* data = tag.As<VariableTag>(); data && data->GetDomain() == VariableTag::Domain::Polygons)
            data->Resize(polygonCount);
    return true;
}

void PolygonObject::CopyContents(BaseList2D& destination) const {
    PointObject::CopyContents(destination);
    static_cast<PolygonObject&>(destination).polygons_ = polygons_;
}

bool PolygonObject::WriteContents(HyperFile& file) const {
    // What could not be loaded again must not replace a good file.
    return HasValidIndices(*this) && PointObject::WriteContents(file) && file.WriteArray(polygons_);
}

bool PolygonObject::ReadContents(HyperFile& file) {
    // The index check comes last because it needs both the points and the polygons.
    return PointObject::ReadContents(file) && file.ReadArray(polygons_) && HasValidIndices(*this);
}
