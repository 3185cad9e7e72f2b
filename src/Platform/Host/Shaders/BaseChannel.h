#pragma once

#include "Platform/Host/Nodes/BaseShader.h"

inline constexpr int CHANNEL_COLOR = 0;
inline constexpr int CHANNEL_LUMINANCE = 1;

/// One property of a material, as far as its texture goes.
class BaseChannel {
public:
    BaseChannel(BaseList2D& material, int shaderParameter) : material_(material), shaderParameter_(shaderParameter) {}

    /// The texture; null when the channel has none.
    BaseShader* GetShader() const;

    /// Succeeds without a texture too. Each success is paired with one `FreeTexture`.
    INITRENDERRESULT InitTexture(const InitRenderStruct& settings);
    void FreeTexture();

    /// The texture's colour; black without a prepared one.
    Vector Sample(const Vector& uvw, const Vector& delta, const Vector& normal, double seconds, int textureFlags) const;

private:
    BaseList2D& material_;
    int shaderParameter_;
    /// What each `InitTexture` that is still in force has prepared.
    std::vector<BaseLink> prepared_;
};
