#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderBase.h"

#include <cmath>
#include <optional>

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedShader.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// What the host's shader registration calls a shader that may be sampled outside a material.
constexpr int ShaderInfo = 0x30000004;
/// The grey that the logo is laid over.
constexpr double Backdrop = 20;

/// The cell of a coordinate in `count` cells from 0 to 1; the first for NaN, and the last for 1 and beyond.
int GetCell(double coordinate, int count) {
    if (!(coordinate > 0)) return 0;
    return static_cast<int>(std::min(coordinate * count, count - 1.0));
}

/// The index in the preview of a texture coordinate: its cell, rows of `PreviewWidth` cells each counted from the
/// integer parts. Coordinates outside the square may still land in it, a row on or back; none where no store could hold
/// it.
std::optional<std::size_t> GetPreviewIndex(double u, double v) {
    constexpr double width = StrandShaderBase::PreviewWidth;
    const double index = std::trunc(u * width) + width * std::trunc(v * width);
    if (!(index >= 0 && index < 0x1p52)) return std::nullopt;
    return static_cast<std::size_t>(index);
}

/// Lays the pixels that are not opaque over dark grey.
void ComposeOverBackdrop(BaseBitmap& bitmap) {
    if (!bitmap.HasAlpha()) return;
    for (int y = 0; y < bitmap.GetBh(); ++y)
        for (int x = 0; x < bitmap.GetBw(); ++x) {
            const BaseBitmap::Pixel pixel = bitmap.GetPixel(x, y);
            if (pixel.a == 255) continue;
            const double share = pixel.a / 255.0;
            const auto compose = [&](int value) { return static_cast<int>(value * share + (1 - share) * Backdrop); };
            bitmap.SetPixel(x, y, compose(pixel.r), compose(pixel.g), compose(pixel.b));
            bitmap.SetAlphaPixel(x, y, 255);
        }
}

/// Leaves `values` as they are when the parameter holds no array.
void ReadValues(const BaseShader* shader, int id, std::vector<Vector>& values) {
    GeData holder;
    if (const VectorArrayData* array = GetNodeVectorArray(shader, id, holder)) array->GetVectorOfVector(values);
}

bool RegisterStrandShader(int id, int nameId, const char* description) {
    return RegisterShaderPlugin(
        id, GeLoadString(nameId), ShaderInfo, [] { return std::make_unique<GuardedShader<StrandShaderBase>>(); },
        description);
}

}  // namespace

void StrandShaderBase::SetColors(BaseShader* shader, GeListNode* source, Span<const Vector> values,
                                 Span<const Vector> preview) {
    if (!shader) return;
    SetNodeVectorArray(shader, StrandValues, values);
    SetNodeVectorArray(shader, PreviewValues, preview);
    SetNodeLink(shader, Source, source ? static_cast<BaseList2D*>(source) : nullptr);
}

Vector StrandShaderBase::SampleFunction(Span<const Vector> values, int strand) {
    if (strand < 0 || values.empty()) return InvalidColor;
    return values[static_cast<std::size_t>(strand) % values.size()];
}

bool StrandShaderBase::Init(GeListNode* node) {
    if (!node || !node->GetDataInstance()) return false;
    node->GetDataInstance()->SetLink(Source, nullptr);
    InitializeNodeArray(node, VectorArrayData::TypeId, StrandValues);
    InitializeNodeArray(node, VectorArrayData::TypeId, PreviewValues);
    fallback_ = *AutoIcon("PlumaraLogo").GetBitmap();
    ComposeOverBackdrop(fallback_);
    return true;
}

bool StrandShaderBase::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_HAIR_GET_OBJECT_TYPE && data) {
        static_cast<HairPluginMessageData*>(data)->data = &record_;
        return true;
    }
    return ShaderData::Message(node, type, data);
}

bool StrandShaderBase::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                                    const BaseContainer* settings) {
    if (id[0].id == Source) return false;
    return ShaderData::GetDEnabling(node, id, value, flags, settings);
}

INITRENDERRESULT StrandShaderBase::InitRender(BaseShader* shader, const InitRenderStruct&) {
    ReadValues(shader, StrandValues, strandValues_);
    ReadValues(shader, PreviewValues, preview_);
    return INITRENDERRESULT::OK;
}

void StrandShaderBase::FreeRender(BaseShader*) {
    strandValues_ = {};
    preview_ = {};
}

Vector StrandShaderBase::Output(BaseShader*, const ChannelData* where) {
    const double u = where ? where->p.x : 0, v = where ? where->p.y : 0;
    if (!preview_.empty()) {
        const std::optional<std::size_t> index = GetPreviewIndex(u, v);
        return index && *index < preview_.size() ? preview_[*index] : Vector(1);
    }
    const int width = fallback_.GetBw(), height = fallback_.GetBh();
    if (width > 0 && height > 0) return fallback_.GetColor(GetCell(u, width), GetCell(v, height));
    return Vector(1);
}

Vector StrandShaderBase::SampleStrand(BaseShader*, NodeData* data, ChannelData*, HairGuides*, int strand, double) {
    const auto* shader = dynamic_cast<const StrandShaderBase*>(data);
    return shader ? SampleFunction(shader->strandValues_, strand) : InvalidColor;
}

bool RegisterStrandsShaderBase() {
    return RegisterDescription(PluginId::StrandsShaderBase, "XStrandShaderBase");
}

bool RegisterStrandRootShader() {
    return RegisterStrandShader(PluginId::StrandRootShader, StringId::StrandRootShader, "XStrandRootShader");
}

bool RegisterStrandWidthShader() {
    return RegisterStrandShader(PluginId::StrandWidthShader, StringId::StrandWidthShader, "XStrandWidthShader");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
