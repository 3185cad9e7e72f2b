/*
 * Finds a material's texture shader through a link parameter and keeps a stack of what has been
 * prepared. Sampling and freeing use the newest stack entry and not the parameter, so relinking
 * the texture in between does not free or sample a shader that was never prepared.
 */
#include "Platform/Host/Shaders/BaseChannel.h"

namespace {

BaseShader* GetTarget(const BaseLink* link) {
    BaseList2D* target = link ? link->ForceGetLink() : nullptr;
    return target ? target->As<BaseShader>() : nullptr;
}

}  // namespace

BaseShader* BaseChannel::GetShader() const {
    return GetTarget(material_.GetDataInstance()->GetBaseLink(shaderParameter_));
}

INITRENDERRESULT BaseChannel::InitTexture(const InitRenderStruct& settings) {
    BaseShader* shader = GetShader();
    const INITRENDERRESULT result = shader ? shader->InitRender(settings) : INITRENDERRESULT::OK;
    // Without a texture an empty link is pushed, so that `FreeTexture` still has an entry to pop.
    // A failure pushes nothing and needs no freeing.
    if (result == INITRENDERRESULT::OK) prepared_.emplace_back(shader);
    return result;
}

void BaseChannel::FreeTexture() {
    if (prepared_.empty()) return;
    if (BaseShader* shader = GetTarget(&prepared_.back())) shader->FreeRender();
    prepared_.pop_back();
}

Vector BaseChannel::Sample(const Vector& uvw, const Vector& delta, const Vector& normal, double seconds,
                           int textureFlags) const {
    BaseShader* shader = prepared_.empty() ? nullptr : GetTarget(&prepared_.back());
    const ChannelData where{.p = uvw, .n = normal, .d = delta, .t = seconds, .texflag = textureFlags};
    return shader ? shader->Sample(&where) : Vector();
}
