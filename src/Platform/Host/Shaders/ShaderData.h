#pragma once

#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Plugins/NodeData.h"

/// What a shader asks of a renderer.
enum class SHADERINFO { NONE = 0 };

/// The plug-in side of a shader.
class ShaderData : public NodeData {
public:
    /// Copies what `Output` needs out of the parameters. It may be called again before `FreeRender`.
    virtual INITRENDERRESULT InitRender(BaseShader*, const InitRenderStruct&) { return INITRENDERRESULT::OK; }
    virtual void FreeRender(BaseShader*) {}
    virtual Vector Output(BaseShader* shader, const ChannelData* where) = 0;
};
