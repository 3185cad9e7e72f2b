#pragma once

#include <array>

#include "Platform/Host/Forward.h"
#include "Platform/Host/View/Lighting.h"

namespace Host {

/// A view's recording taken apart into the three things that can be rasterised. All coordinates are finite.
struct Primitives {
    struct Corner {
        Vector32 position, color;
        /// Faces the viewer; zero in a triangle that is not lit.
        Vector32 normal = {};
    };
    struct Triangle {
        std::array<Corner, 3> corners;
        bool isXray = false;
    };
    struct Disc {
        Vector32 position, color;
        float width = 1;
        float zOffset = 0;
    };

    std::vector<Triangle> triangles;
    std::vector<LineSegment> lines;
    std::vector<Disc> discs;
};

/// What was drawn into the scene, in camera space and cut off at the near plane.
Primitives GetScenePrimitives(const BaseDraw& view);
/// What was drawn over it, in pixels.
Primitives GetOverlayPrimitives(const BaseDraw& view);

}  // namespace Host
