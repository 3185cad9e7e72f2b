/*
 * Declares a shader whose result is computed once in `InitRender`; `Output` just returns it, so
 * parameter edits show only after preparing again.
 */
#pragma once

#include "Platform/Host/Shaders/ShaderData.h"

inline constexpr int COLORSHADER_COLOR = 1000;
inline constexpr int COLORSHADER_BRIGHTNESS = 1001;

namespace Host {

/// `Xcolor`: one colour everywhere.
class ColorShader : public ShaderData {
public:
    INITRENDERRESULT InitRender(BaseShader* shader, const InitRenderStruct& settings) override;
    Vector Output(BaseShader*, const ChannelData*) override { return color_; }

private:
    Vector color_;
};

}  // namespace Host
