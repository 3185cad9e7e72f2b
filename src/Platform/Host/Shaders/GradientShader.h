#pragma once

#include "Platform/Host/Shaders/Gradient.h"
#include "Platform/Host/Shaders/ShaderData.h"

inline constexpr int SLA_GRADIENT_TYPE = 1001;
inline constexpr int SLA_GRADIENT_GRADIENT = 1007;  ///< A `Gradient`.

inline constexpr int SLA_GRADIENT_TYPE_2D_U = 2000;
inline constexpr int SLA_GRADIENT_TYPE_2D_V = 2001;
/// From the middle of the texture to the middle of its edges.
inline constexpr int SLA_GRADIENT_TYPE_2D_CIRC = 2004;

namespace Host {

/// `Xgradient`: a gradient laid over the texture coordinates.
class GradientShader : public ShaderData {
public:
    bool Init(GeListNode* node) override;
    INITRENDERRESULT InitRender(BaseShader* shader, const InitRenderStruct& settings) override;
    Vector Output(BaseShader* shader, const ChannelData* where) override;

private:
    Gradient gradient_;
    int type_ = SLA_GRADIENT_TYPE_2D_U;
    InitRenderStruct settings_;
};

}  // namespace Host
