#pragma once

#include <gmock/gmock.h>

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/UVWTag.h"

namespace Quorvel::Testing {

/// Unit squares side by side along x that face up y. Points 2i and 2i + 1 lie at x = i; u runs along x and v along z.
inline std::unique_ptr<PolygonObject> MakeQuadStrip(int count) {
    auto strip = PolygonObject::Alloc(2 * count + 2, count);
    for (int i = 0; i < strip->GetPointCount(); ++i) strip->GetPointW()[i] = Vector(i / 2, 0, i % 2);
    const std::span<UVWStruct> uvws = strip->InsertTag(UVWTag::Alloc(count))->GetDataAddressW();
    for (int i = 0; i < count; ++i) {
        strip->GetPolygonW()[i] = {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2};
        const double left = double(i) / count, right = double(i + 1) / count;
        uvws[i] = {{left, 0, 0}, {left, 1, 0}, {right, 1, 0}, {right, 0, 0}};
    }
    return strip;
}

MATCHER_P(IsNearVector, expected, "is near " + String::VectorToString(expected, 6).Utf8()) {
    *result_listener << "which is " << String::VectorToString(arg, 6);
    return (arg - expected).GetLength() < 1e-6;
}

}  // namespace Quorvel::Testing
