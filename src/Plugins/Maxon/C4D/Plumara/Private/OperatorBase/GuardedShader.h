#pragma once

#include "Platform/Host/Shaders/ShaderData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedNode.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A shader class as the host and its renderers get to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedShader final : public GuardedNode<Data> {
    using GuardedNode<Data>::Guard;

public:
    INITRENDERRESULT InitRender(BaseShader* shader, const InitRenderStruct& render) override {
        return Guard(__func__, INITRENDERRESULT::UNKNOWNERROR, [&] { return Data::InitRender(shader, render); });
    }
    void FreeRender(BaseShader* shader) override {
        Guard(__func__, [&] { Data::FreeRender(shader); });
    }
    Vector Output(BaseShader* shader, const ChannelData* where) override {
        return Guard(__func__, Vector(), [&] { return Data::Output(shader, where); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
