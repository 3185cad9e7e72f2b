#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/Matrix.h"
#include "Platform/Host/Values/String.h"

/// A corner of anything that is drawn.
struct GlVertex {
    Vector32 position;
    Vector32 color;

    bool operator==(const GlVertex&) const = default;
};
static_assert(sizeof(GlVertex) == 24);

namespace Host {

/// One thing that was drawn into a view.
struct DrawCall {
    enum class Kind {
        Lines,
        Points,
        Handle,
        Polygon,  ///< Three or four corners, not lit.
        Mesh,     ///< A lit polygon object.
        Text,
    };

    Kind kind = Kind::Lines;
    /// From the vertices' space to the world; unused in screen space, where they are pixels.
    Matrix matrix = {};
    bool isScreenSpace = false;
    /// The object that was being drawn, if any.
    BaseLink object = {};
    /// The width of lines, points and handles, in pixels.
    double size = 1;
    int zOffset = 0;

    /// Never null. A mesh has one, for its colour, and a text one, for its place and colour.
    std::shared_ptr<const std::vector<GlVertex>> vertices = {};
    /// Drawn from a host vertex buffer. Where there are indices, they give the line strips, and each 0 ends one;
    /// where there are none, the vertices from `firstVertex` on are drawn.
    bool isVertexBuffer = false;
    std::shared_ptr<const std::vector<std::uint32_t>> indices = {};
    std::size_t firstVertex = 0;

    BaseLink mesh = {};
    bool isXray = false;
    String text = {};

    /// The vertices that show: one list for each line strip, and one in all for the other kinds.
    std::vector<std::vector<GlVertex>> GetStrips() const;
    /// Visits the same lists, one after the other.
    void ForEachStrip(const std::function<void(std::span<const GlVertex>)>& visit) const;
};

}  // namespace Host
