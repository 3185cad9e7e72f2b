#pragma once

#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/DescID.h"

/// What a bitmap button reads as: whom to ask for its picture, and a number that changes when the picture does.
struct BitmapButtonStruct : CustomDataType {
    static constexpr int TypeId = CUSTOMDATATYPE_BITMAPBUTTON;

    BaseLink node;
    DescID id;
    int dirty = 0;

    BitmapButtonStruct() = default;
    BitmapButtonStruct(const BaseList2D* node, DescID id, int dirty) : node(node), id(std::move(id)), dirty(dirty) {}

    friend bool operator==(const BitmapButtonStruct& a, const BitmapButtonStruct& b) {
        return a.node == b.node && a.id == b.id && a.dirty == b.dirty;
    }

    // A node makes the value whenever it is asked, so there is nothing to store.
    bool Write(HyperFile&) const { return true; }
    bool Read(HyperFile&) { return true; }
};
