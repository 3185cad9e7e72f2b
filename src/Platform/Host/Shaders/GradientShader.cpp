/*
 * Copies the gradient, its type and the render settings while preparing, so that sampling needs no
 * parameter lookup. Each sample turns the texture coordinate into a position, blends there, and
 * transforms the blended colour last.
 */
#include "Platform/Host/Shaders/GradientShader.h"

namespace Host {

bool GradientShader::Init(GeListNode* node) {
    node->GetDataInstance()->SetData(SLA_GRADIENT_GRADIENT, GeData(Gradient::TypeId, Gradient()));
    return true;
}

INITRENDERRESULT GradientShader::InitRender(BaseShader* shader, const InitRenderStruct& settings) {
    const BaseContainer& data = *shader->GetDataInstance();
    const auto* gradient = data.GetData(SLA_GRADIENT_GRADIENT).GetCustom<Gradient>();
    if (!gradient) return INITRENDERRESULT::ASSETMISSING;
    gradient_ = *gradient;
    type_ = data.GetInt32(SLA_GRADIENT_TYPE);
    settings_ = settings;
    return INITRENDERRESULT::OK;
}

Vector GradientShader::Output(BaseShader*, const ChannelData* where) {
    const Vector uv = where->GetTiledPoint();
    double position = type_ == SLA_GRADIENT_TYPE_2D_V ? uv.y : uv.x;
    // The middle of an edge, (1, 0.5), gives 2 * 0.5 = 1; corners give about 1.41 and take the
    // last knot's colour.
    if (type_ == SLA_GRADIENT_TYPE_2D_CIRC) position = 2 * std::hypot(uv.x - 0.5, uv.y - 0.5);
    return settings_.TransformColor(gradient_.CalcGradientPixel(position));
}

}  // namespace Host
