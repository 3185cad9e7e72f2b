/*
 * Bakes the per-point values of a tag into a square image laid out by UV, then answers samples by
 * looking up one texel. Preparing paints each polygon as one or two triangles into a grid of
 * optional colours, fills gaps beside the paint from their neighbours and stores the result.
 * Sampling reads only that image and the invert flag, so edits to the mesh or tag need a new
 * `InitRender`.
 */
#include "Platform/Host/Shaders/VertexMapShader.h"

#include <algorithm>
#include <optional>

#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Modeling/TriangleHit.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Tags/VertexColorTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"

namespace Host {
namespace {

constexpr int Resolution = 512;

/// Texels that no triangle covers are empty.
using Painting = std::vector<std::optional<Vector32>>;

int ToTexel(double coordinate) {
    // 0.5 gives texel 256 and 1 gives 511 instead of 512; negative coordinates and NaN give 0. The
    // result is therefore a valid row or column for any input.
    return coordinate > 0 ? int(std::min(coordinate * Resolution, Resolution - 1.0)) : 0;
}

/// One for each of `count` points; black for those that the tag lacks.
std::vector<Vector32> GetPointColors(const BaseTag& tag, int count) {
    std::vector<Vector32> colors;
    if (const auto* weights = tag.As<VertexMapTag>())
        for (const float weight : weights->GetDataAddressR()) colors.emplace_back(weight);
    if (const auto* rgba = tag.As<VertexColorTag>())
        for (const Vector4d32& color : rgba->GetDataAddressR()) colors.emplace_back(color.x, color.y, color.z);
    // Pads a short tag with black and cuts a long one, so each valid point index can be looked up.
    colors.resize(count);
    return colors;
}

void PaintTriangle(std::array<Vector, 3> uvs, const std::array<Vector32, 3>& colors, Painting& texels) {
    // The triangle must lie in the plane z = 0, where the texel centres are tested.
    for (Vector& uv : uvs) uv.z = 0;
    const auto [left, right] = std::minmax({uvs[0].x, uvs[1].x, uvs[2].x});
    const auto [top, bottom] = std::minmax({uvs[0].y, uvs[1].y, uvs[2].y});
    // Only the triangle's bounding box is scanned, and the clamping in `ToTexel` keeps it within
    // the image.
    for (int y = ToTexel(top); y <= ToTexel(bottom); ++y) {
        for (int x = ToTexel(left); x <= ToTexel(right); ++x) {
            const auto hit =
                IntersectPlane(Vector(x + 0.5, y + 0.5, 0) / Resolution, {0, 0, 1}, uvs[0], uvs[1], uvs[2]);
            if (!hit || !hit->IsInside()) continue;
            const Vector32 weights(hit->weights);
            // Blends the corner colours by the hit's weights. Where triangles overlap, the later
            // one wins.
            texels[y * Resolution + x] = colors[0] * weights.x + colors[1] * weights.y + colors[2] * weights.z;
        }
    }
}

/// A point at the rim of a UV island may fall into a texel whose centre lies outside, so the paint bleeds by one texel.
Vector32 GetBledColor(const Painting& texels, int x, int y) {
    // Reads the unbled painting, so filled texels never feed others and the paint spreads by
    // exactly one texel.
    if (const auto& own = texels[y * Resolution + x]) return *own;
    Vector32 sum;
    int count = 0;
    for (int row = std::max(y - 1, 0); row <= std::min(y + 1, Resolution - 1); ++row) {
        for (int column = std::max(x - 1, 0); column <= std::min(x + 1, Resolution - 1); ++column) {
            if (const auto& neighbor = texels[row * Resolution + column]) {
                sum += *neighbor;
                ++count;
            }
        }
    }
    // The mean of the painted neighbours: one white and one black give mid grey. With none, the
    // sum is still black.
    return count > 0 ? sum / float(count) : sum;
}

}  // namespace

INITRENDERRESULT VertexMapShader::InitRender(BaseShader* shader, const InitRenderStruct& settings) {
    const BaseContainer& data = *shader->GetDataInstance();
    const auto* tag = static_cast<const BaseTag*>(data.GetLink(SLA_DIRTY_VMAP_OBJECT, settings.doc, Tbase));
    const PolygonObject* mesh = tag && tag->GetObject() ? tag->GetObject()->As<PolygonObject>() : nullptr;
    const auto* uvwTag = static_cast<const UVWTag*>(mesh ? mesh->GetTag(Tuvw) : nullptr);
    isInverted_ = tag && tag->GetType() == Tvertexmap && data.GetBool(SLA_DIRTY_VMAP_INVERT);
    // The image is appended to further down, so a repeated call without this would keep showing
    // the old one.
    texels_.clear();
    if (!uvwTag) return INITRENDERRESULT::OK;

    const std::vector<Vector32> colors = GetPointColors(*tag, mesh->GetPointCount());
    Painting painting(Resolution * Resolution);
    // The mesh and its UVW tag may differ in length; only polygons that both have are painted.
    for (int i = 0; i < std::min(mesh->GetPolygonCount(), uvwTag->GetDataCount()); ++i) {
        const CPolygon& p = mesh->GetPolygonR()[i];
        const UVWStruct& uvw = uvwTag->GetDataAddressR()[i];
        // The corners index `colors` without a check of their own.
        if (!HasValidCorners(p, mesh->GetPointCount())) continue;
        PaintTriangle({uvw.a, uvw.b, uvw.c}, {colors[p.a], colors[p.b], colors[p.c]}, painting);
        // A quad is split along its a-c diagonal, which both triangles share.
        if (!p.IsTriangle()) PaintTriangle({uvw.a, uvw.c, uvw.d}, {colors[p.a], colors[p.c], colors[p.d]}, painting);
    }
    for (int y = 0; y < Resolution; ++y)
        for (int x = 0; x < Resolution; ++x) texels_.push_back(GetBledColor(painting, x, y));
    return INITRENDERRESULT::OK;
}

Vector VertexMapShader::Output(BaseShader*, const ChannelData* where) {
    const Vector uv = where->GetTiledPoint();
    // Without tiling, coordinates outside 0 to 1 take the nearest edge texel.
    const Vector color = texels_.empty() ? Vector() : Vector(texels_[ToTexel(uv.y) * Resolution + ToTexel(uv.x)]);
    return isInverted_ ? Vector(1) - color : color;
}

}  // namespace Host
