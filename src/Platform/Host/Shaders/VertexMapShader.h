#pragma once

#include "Platform/Host/Shaders/ShaderData.h"

inline constexpr int SLA_DIRTY_VMAP_OBJECT = 1001;  ///< Links a vertex map or vertex colour tag.
inline constexpr int SLA_DIRTY_VMAP_INVERT = 1002;  ///< For vertex maps.

namespace Host {

/// `Xvertexmap`: the values of a tag, found through the first UVW tag of its object. Black where there are none.
class VertexMapShader : public ShaderData {
public:
    INITRENDERRESULT InitRender(BaseShader* shader, const InitRenderStruct& settings) override;
    void FreeRender(BaseShader*) override { texels_ = {}; }
    Vector Output(BaseShader* shader, const ChannelData* where) override;

private:
    /// The values laid out by texture coordinate, row by row.
    std::vector<Vector32> texels_;
    bool isInverted_ = false;
};

}  // namespace Host
