/*
 * Maps a channel number to the material's member; other numbers give null.
 */
#include "Platform/Host/Shaders/Material.h"

BaseChannel* Material::GetChannel(int channel) {
    if (channel == CHANNEL_COLOR) return &color_;
    return channel == CHANNEL_LUMINANCE ? &luminance_ : nullptr;
}
