/*
 * Keeps count of the users that have a shader prepared, and passes preparation, sampling and
 * release on to its `ShaderData`. A successful `InitRender` raises the count, `Sample` needs it
 * above zero, and the `FreeRender` that brings it to zero releases the plug-in's resources. The
 * preview follows the same sequence for a whole bitmap.
 */
#include "Platform/Host/Nodes/BaseShader.h"

#include "Platform/Host/Application/BaseThread.h"
#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Shaders/ShaderData.h"

INITRENDERRESULT BaseShader::InitRender(const InitRenderStruct& settings) {
    if (settings.thread && settings.thread->TestBreak()) return INITRENDERRESULT::USERBREAK;
    auto* data = GetNodeData<ShaderData>();
    // Runs for later users too, while the shader is already prepared, so a plug-in must cope with
    // repeated calls before its one `FreeRender`.
    const INITRENDERRESULT result = data ? data->InitRender(this, settings) : INITRENDERRESULT::UNKNOWNERROR;
    if (result == INITRENDERRESULT::OK) ++renderUsers_;
    return result;
}

void BaseShader::FreeRender() {
    // After two successes the first call lowers the count to 1 and returns, and the second reaches
    // 0 and releases. A further call changes nothing.
    if (renderUsers_ == 0 || --renderUsers_ > 0) return;
    if (auto* data = GetNodeData<ShaderData>()) data->FreeRender(this);
}

Vector BaseShader::Sample(const ChannelData* where) {
    auto* data = GetNodeData<ShaderData>();
    return data && where && renderUsers_ > 0 ? data->Output(this, where) : Vector();
}

INITRENDERRESULT RenderShaderPreview(BaseShader* shader, const BaseShader* original, BaseBitmap* bitmap) {
    if (!shader || !bitmap) return INITRENDERRESULT::UNKNOWNERROR;
    InitRenderStruct settings((original ? original : shader)->GetDocument());
    // A preview is for looking at.
    settings.linear_workflow = false;
    // A failed preparation was not counted, so it needs no `FreeRender`.
    if (const INITRENDERRESULT result = shader->InitRender(settings); result != INITRENDERRESULT::OK) return result;

    // Not null, because `InitRender` succeeds only with a `ShaderData`.
    ShaderData& data = *shader->GetNodeData<ShaderData>();
    // `d` is the size of a pixel. At a width of 200 it is 0.005 across, so the samples run from
    // 0.0025 to 0.9975.
    ChannelData where{
        .n = {0, 0, -1}, .d = {1.0 / bitmap->GetBw(), 1.0 / bitmap->GetBh(), 0}, .t = settings.time.Get()};
    for (int y = 0; y < bitmap->GetBh(); ++y) {
        for (int x = 0; x < bitmap->GetBw(); ++x) {
            where.p = Vector(x + 0.5, y + 0.5, 0) * where.d;
            bitmap->SetColor(x, y, data.Output(shader, &where));
        }
    }
    shader->FreeRender();
    return INITRENDERRESULT::OK;
}
