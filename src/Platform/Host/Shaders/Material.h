/*
 * Declares the standard material, whose two channels refer back to it and look up their shader in
 * its parameters on every request. The channels live inside the material, so pointers from
 * `GetChannel` last only as long as it does.
 */
#pragma once

#include "Platform/Host/Nodes/BaseMaterial.h"
#include "Platform/Host/Shaders/BaseChannel.h"

// Parameters of the standard material.
inline constexpr int MATERIAL_COLOR_COLOR = 2100;
inline constexpr int MATERIAL_COLOR_BRIGHTNESS = 2101;
inline constexpr int MATERIAL_COLOR_TEXTURESTRENGTH = 2102;
inline constexpr int MATERIAL_COLOR_TEXTUREMIXING = 2103;
inline constexpr int MATERIAL_COLOR_SHADER = 8000;
inline constexpr int MATERIAL_LUMINANCE_SHADER = 8002;

inline constexpr int MATERIAL_TEXTUREMIXING_NORMAL = 0;
inline constexpr int MATERIAL_TEXTUREMIXING_ADD = 1;
inline constexpr int MATERIAL_TEXTUREMIXING_SUBTRACT = 2;
inline constexpr int MATERIAL_TEXTUREMIXING_MULTIPLY = 3;

/// The standard material: `Mmaterial`.
class Material : public BaseMaterial {
public:
    // The caller owns the result.
    static std::unique_ptr<Material> Alloc() { return NodeCast<Material>(BaseList2D::Alloc(Mmaterial)); }

    BaseChannel* GetChannel(int channel) override;

private:
    BaseChannel color_{*this, MATERIAL_COLOR_SHADER};
    BaseChannel luminance_{*this, MATERIAL_LUMINANCE_SHADER};
};
