/*
 * Brightness is multiplied in before the colour transform, which is not linear: white at
 * brightness 0.5 becomes about 0.214 in a linear workflow.
 */
#include "Platform/Host/Shaders/ColorShader.h"

namespace Host {

INITRENDERRESULT ColorShader::InitRender(BaseShader* shader, const InitRenderStruct& settings) {
    const BaseContainer& data = *shader->GetDataInstance();
    color_ = settings.TransformColor(data.GetVector(COLORSHADER_COLOR) * data.GetFloat(COLORSHADER_BRIGHTNESS));
    return INITRENDERRESULT::OK;
}

}  // namespace Host
