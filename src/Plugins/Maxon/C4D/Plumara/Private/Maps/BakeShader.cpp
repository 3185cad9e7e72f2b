/*
 * Turns a gradient or vertex map shader into a bitmap. BakeShader picks the way by the shader's
 * type: a gradient is rendered by the host's preview, while a vertex map is drawn here, by filling
 * the mesh's polygons at their UVW coordinates with grey from the point values. False means that a
 * needed input is absent or the rendering failed; other types give true and leave the bitmap
 * alone.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BakeShader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Platform/Host/Bitmaps/GeClipMap.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Tags/VertexColorTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"

namespace Quorvel::Plugins {

namespace {

constexpr int GradientSize = 1024;
constexpr int VertexMapSize = 2048;
constexpr int White = 255;

bool BakeGradient(BaseShader& shader, BaseBitmap& bitmap) {
    if (!shader.GetDocument() || !bitmap.Init(GradientSize, GradientSize)) return false;
    const auto clone = shader.GetClone();
    return RenderShaderPreview(clone.get(), &shader, &bitmap) == INITRENDERRESULT::OK;
}

// Gives one value for each point, in the order of the points; a tag of neither type gives an empty
// list. A colour of (1, 0.5, 0) becomes 0.5, and its fourth component does not count.
std::vector<float> GetPointValues(const BaseTag& tag) {
    if (const auto* weights = tag.As<VertexMapTag>())
        return {weights->GetDataAddressR().begin(), weights->GetDataAddressR().end()};

    std::vector<float> greys;
    if (const auto* colors = tag.As<VertexColorTag>())
        for (const Vector4d32& color : colors->GetDataAddressR()) greys.push_back((color.x + color.y + color.z) / 3);
    return greys;
}

int ToPixel(double coordinate) {
    // Far outside the image, and far from overflowing.
    constexpr double Limit = 1 << 24;
    // Converting NaN or a double outside the range of int is undefined, so both are dealt with
    // before the cast. 1.0 gives pixel 2047, and 0.5 gives 1023.5, cut to 1023.
    return std::isnan(coordinate) ? 0 : static_cast<int>(std::clamp(coordinate * (VertexMapSize - 1), -Limit, Limit));
}

/// Paints each triangle of a mesh in texture space with one flat grey, the mean of its points' values.
class VertexMapPainter {
public:
    // Inverted painting starts from 255 with a span of -255, so that value 0 is white and 1 is
    // black.
    VertexMapPainter(std::vector<float> values, bool invert)
        : values_(std::move(values)), background_(invert ? White : 0), span_(invert ? -White : White) {
        canvas_.Init(VertexMapSize, VertexMapSize);
        canvas_.SetColor(background_, background_, background_);
        canvas_.FillRect(0, 0, VertexMapSize - 1, VertexMapSize - 1);
    }

    void Paint(const CPolygon& polygon, const UVWStruct& uvws) {
        PaintTriangle(polygon, uvws, {0, 1, 2});
        // A triangle repeats its third point as the fourth; a quad is cut along the line from a to
        // c.
        if (polygon.c != polygon.d) PaintTriangle(polygon, uvws, {2, 3, 0});
    }

    const BaseBitmap& GetBitmap() const { return *canvas_.GetBitmap(); }

private:
    void PaintTriangle(const CPolygon& polygon, const UVWStruct& uvws, const std::array<int, 3>& corners) {
        float sum = 0;
        for (const int corner : corners) {
            // A negative index turns into a huge one, so the one comparison below guards both
            // ends.
            const auto point = static_cast<std::size_t>(polygon[corner]);
            if (point >= values_.size()) break;
            sum += values_[point];
        }
        const float value = sum / 3;
        // Zero already has the colour of the background, and this form of the test also turns NaN
        // away.
        if (!(value > 0)) return;

        // A value of 0.25 gives 63.75, cut to 63; inverted it gives -63 + 255 = 192.
        const int grey = static_cast<int>(std::min(value, 1.0f) * static_cast<float>(span_)) + background_;
        std::array<GE_POINT2D, 3> outline;
        for (int i = 0; i < 3; ++i) outline[i] = {ToPixel(uvws[corners[i]].x), ToPixel(uvws[corners[i]].y)};
        canvas_.SetColor(grey, grey, grey);
        canvas_.FillPolygon(outline);
    }

    std::vector<float> values_;
    int background_, span_;
    GeClipMap canvas_;
};

bool BakeVertexMap(const BaseShader& shader, const TriangleMeshAccess* mesh, BaseBitmap& bitmap) {
    GeData holder;
    BaseTag* linked = Maxon::C4D::GetNodeLinkTag(&shader, SLA_DIRTY_VMAP_OBJECT, holder, shader.GetDocument());
    if (!linked || (linked->GetType() != Tvertexmap && linked->GetType() != Tvertexcolor)) return false;

    const BaseTag& tag = *Maxon::C4D::Plumara::GetDistributionMeshTag(linked, mesh);
    const auto* object = dynamic_cast<const PolygonObject*>(tag.GetObject());
    const auto* uvwTag = object ? dynamic_cast<const UVWTag*>(object->GetTag(Tuvw)) : nullptr;
    // The smaller count keeps the index valid for both the polygons and the UVWs.
    const int count = uvwTag ? std::min(object->GetPolygonCount(), uvwTag->GetDataCount()) : 0;
    if (count == 0) return false;

    // Only a vertex map obeys the invert switch, not a vertex colour tag.
    const bool invert = tag.GetType() == Tvertexmap && shader.GetParameter(SLA_DIRTY_VMAP_INVERT).GetBool();
    VertexMapPainter painter(GetPointValues(tag), invert);
    for (int i = 0; i < count; ++i) painter.Paint(object->GetPolygonR()[i], uvwTag->GetDataAddressR()[i]);
    // Assigned last, so a return of false above leaves the caller's bitmap unchanged.
    bitmap = painter.GetBitmap();
    return true;
}

}  // namespace

bool BakeShader(const BaseShaderWrapper& wrapper, BaseBitmap& bitmap) {
    BaseShader* shader = wrapper.GetShader();
    if (!shader) return false;
    switch (shader->GetType()) {
        case Xgradient: return BakeGradient(*shader, bitmap);
        case Xvertexmap: return BakeVertexMap(*shader, wrapper.GetMesh(), bitmap);
        default: return true;
    }
}

}  // namespace Quorvel::Plugins
