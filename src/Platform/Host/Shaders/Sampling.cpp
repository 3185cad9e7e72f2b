/*
 * Converts colours between linear and sRGB, gathers render settings from a document and wraps
 * texture coordinates.
 */
#include "Platform/Host/Shaders/Sampling.h"

#include "Platform/Host/Documents/BaseDocument.h"

namespace {

double LinearToSrgb(double value) {
    return value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

double SrgbToLinear(double value) {
    // Negative values take the straight part, so the power never gets a negative base. For
    // example, 0.5 becomes about 0.214.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

Vector TransformColor(const Vector& color, COLORSPACETRANSFORMATION transformation) {
    if (transformation == COLORSPACETRANSFORMATION::NONE) return color;
    const auto transform = transformation == COLORSPACETRANSFORMATION::LINEAR_TO_SRGB ? LinearToSrgb : SrgbToLinear;
    return {transform(color.x), transform(color.y), transform(color.z)};
}

InitRenderStruct::InitRenderStruct(BaseDocument* doc) : doc(doc) {
    // Without a document the defaults stay: 30 frames per second and no linear workflow.
    if (!doc) return;
    time = doc->GetTime();
    fps = doc->GetFps();
    linear_workflow = doc->GetDataInstance()->GetBool(DOCUMENT_LINEARWORKFLOW);
}

Vector InitRenderStruct::TransformColor(const Vector& color) const {
    return linear_workflow ? ::TransformColor(color, COLORSPACETRANSFORMATION::SRGB_TO_LINEAR) : color;
}

Vector ChannelData::GetTiledPoint() const {
    // 1.25 wraps to 0.25 and -0.25 to 0.75, but exactly 1 stays 1, so the far edge does not jump
    // back to the start.
    const auto wrap = [](double value) { return value >= 0 && value <= 1 ? value : value - std::floor(value); };
    return texflag & TEX_TILE ? Vector(wrap(p.x), wrap(p.y), p.z) : p;
}
