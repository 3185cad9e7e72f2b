/*
 * Prepares one channel of a material for rendering, then samples it and mixes texture with colour
 * as the settings say. The constructor reads those settings once, so a later change to the
 * material's colour or mixing needs a new sampler. Samples are taken at the document's current
 * time, and the destructor gives back what the constructor prepared.
 */
#include "Plugins/Maxon/C4D/Scene/MaterialChannelSampler.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Shaders/Material.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"

namespace Quorvel::Plugins::Maxon::C4D {

MaterialChannelSampler::MaterialChannelSampler(BaseDocument* doc, BaseMaterial* material, int channel)
    : doc_(doc), channel_(material ? material->GetChannel(channel) : nullptr) {
    if (!channel_) return;
    textureInitialized_ = channel_->InitTexture(InitRenderStruct(doc)) == INITRENDERRESULT::OK;
    hasTexture_ = channel_->GetShader() != nullptr;
    // The other channels keep `NoMixing`, which leads `Sample` to its default case.
    if (channel != CHANNEL_COLOR) return;
    color_ = GetNodeVector(material, MATERIAL_COLOR_COLOR) * GetNodeFloat(material, MATERIAL_COLOR_BRIGHTNESS);
    mixStrength_ = GetNodeFloat(material, MATERIAL_COLOR_TEXTURESTRENGTH);
    mixMode_ = GetNodeInt32(material, MATERIAL_COLOR_TEXTUREMIXING);
}

MaterialChannelSampler::~MaterialChannelSampler() {
    // Pairs with a successful `InitTexture` only; the flag also implies that the channel is not
    // null.
    if (textureInitialized_) channel_->FreeTexture();
}

Vector MaterialChannelSampler::Sample(const Vector& uvw) const {
    if (!textureInitialized_) return {};
    if (!hasTexture_) return color_;

    constexpr Vector Delta(1, 1, 1), Normal(0, 1, 0);
    const Vector texture = channel_->Sample(uvw, Delta, Normal, doc_ ? doc_->GetTime().Get() : 0, TEX_TILE);
    // Adding colour 0.4 and texture 0.2 at strength 0.25 gives 0.25 * 0.6 + 0.75 * 0.4 = 0.45.
    const auto blend = [&](const Vector& mixed) { return mixStrength_ * mixed + (1 - mixStrength_) * color_; };
    switch (mixMode_) {
        case MATERIAL_TEXTUREMIXING_ADD: return blend(color_ + texture);
        case MATERIAL_TEXTUREMIXING_SUBTRACT: return blend(texture - color_);
        case MATERIAL_TEXTUREMIXING_MULTIPLY: return blend(color_ * texture);
        default: return texture;
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D
