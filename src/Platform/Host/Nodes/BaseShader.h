#pragma once

#include "Platform/Host/Nodes/TypedNode.h"
#include "Platform/Host/Shaders/Sampling.h"

/// A texture. It belongs to the node that it was inserted into, whose parameters link to it.
class BaseShader : public TypedNode<BaseShader, Xbase> {
public:
    ~BaseShader() override { FreeNodeData(); }

    /// Prepares sampling with the present parameters. Each success is paired with one `FreeRender`; several users may
    /// have the shader prepared at once.
    INITRENDERRESULT InitRender(const InitRenderStruct& settings);
    void FreeRender();

    /// Black unless the shader is prepared.
    Vector Sample(const ChannelData* where);

private:
    int renderUsers_ = 0;
};

/// Fills a bitmap with a shader's colours over the texture coordinates 0 to 1, each taken at a pixel's centre.
/// The links of `shader`, typically a clone, are resolved in the document of `original`.
INITRENDERRESULT RenderShaderPreview(BaseShader* shader, const BaseShader* original, BaseBitmap* bitmap);
