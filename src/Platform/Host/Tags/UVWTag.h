#pragma once

#include "Platform/Host/Nodes/VariableTag.h"

/// The texture coordinates of a polygon's corners. v runs down the image.
struct UVWStruct {
    Vector a, b, c, d;

    constexpr Vector& operator[](int corner) { return corner == 0 ? a : corner == 1 ? b : corner == 2 ? c : d; }
    constexpr const Vector& operator[](int corner) const {
        return corner == 0 ? a : corner == 1 ? b : corner == 2 ? c : d;
    }
    bool operator==(const UVWStruct&) const = default;
};
static_assert(sizeof(UVWStruct) == 96);

/// The parameter that keeps the coordinates from being edited by hand.
inline constexpr int UVWTAG_LOCK = 1000;

/// Texture coordinates for each polygon: `Tuvw`.
class UVWTag : public TypedVariableTag<UVWStruct, VariableTag::Domain::Polygons> {
public:
    static std::unique_ptr<UVWTag> Alloc(int count) { return NodeCast<UVWTag>(VariableTag::Alloc(Tuvw, count)); }
};
