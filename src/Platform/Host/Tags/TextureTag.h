#pragma once

#include "Platform/Host/Tags/UVWTag.h"

// Parameters of a texture tag.
inline constexpr int TEXTURETAG_PROJECTION = 1004;
inline constexpr int TEXTURETAG_RESTRICTION = 1006;  ///< The name of the polygon selection tag that it is kept to.
inline constexpr int TEXTURETAG_MATERIAL = 1010;

inline constexpr int TEXTURETAG_PROJECTION_SPHERICAL = 0;
inline constexpr int TEXTURETAG_PROJECTION_CYLINDRICAL = 1;
inline constexpr int TEXTURETAG_PROJECTION_FLAT = 2;
inline constexpr int TEXTURETAG_PROJECTION_CUBIC = 3;
inline constexpr int TEXTURETAG_PROJECTION_UVW = 6;

/// Puts a material on its object: `Ttexture`.
class TextureTag : public BaseTag {
public:
    static std::unique_ptr<TextureTag> Alloc() { return NodeCast<TextureTag>(BaseList2D::Alloc(Ttexture)); }

    BaseMaterial* GetMaterial() const;
};

/// The coordinates that a texture tag's projection gives a polygon object, with the projection centred in the space
/// `textureMg` and reaching 100 units to each side. Null for other objects and for the UVW projection.
std::unique_ptr<UVWTag> GenerateUVW(const BaseObject* op, const Matrix& opMg, const TextureTag* texture,
                                    const Matrix& textureMg);
