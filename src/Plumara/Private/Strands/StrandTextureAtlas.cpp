#include "Plumara/Private/Strands/StrandTextureAtlas.h"

#include <algorithm>
#include <optional>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_rect_pack.h>

namespace Quorvel::Plumara {
namespace {

using Geometry::Box2f;
using Geometry::Vector2f;
using Geometry::Vector3f;

constexpr float IslandMargin = 0.1f;

/// The packer works in integers.
constexpr float UnitsPerIslandUnit = 1000;

/// Leaves the packer room to add two coordinates.
constexpr double MaxAtlasSide = 1 << 29;

/// The packer's skyline has one node a column at most, and its time grows with their number.
constexpr int MaxSkylineNodeCount = 1 << 14;

/// One rectangle a group, in the order of the groups.
struct Layout {
    std::vector<stbrp_rect> rectangles;
    std::vector<bool> isTurned;
};

/// Writes the bounds of a group's islands and returns the size of their union.
Vector2f MeasureGroup(std::map<int, StrandTextureIsland>& group) {
    Box2f groupBounds;
    for (auto& [key, island] : group) {
        island.bounds.setEmpty();
        if (island.points.empty()) continue;
        for (const Vector2f& point : island.points) island.bounds += point;
        island.bounds.enlarge(IslandMargin);
        groupBounds += island.bounds;
    }
    return groupBounds.isEmpty() ? Vector2f() : groupBounds.dim();
}

/// Sizes the rectangles, all turned upright: the packer fills rows, and rows of like shapes waste the least.
std::optional<Layout> SizeRectangles(StrandTextureIslands& islands) {
    Layout layout;
    for (auto& [key, group] : islands) {
        const Vector2f size = MeasureGroup(group) * UnitsPerIslandUnit;
        if (!(size.x() < MaxAtlasSide && size.y() < MaxAtlasSide)) return std::nullopt;

        stbrp_rect& rectangle = layout.rectangles.emplace_back();
        rectangle.w = static_cast<int>(std::min(size.x(), size.y()));
        rectangle.h = static_cast<int>(std::max(size.x(), size.y()));
        layout.isTurned.push_back(size.x() > size.y());
    }
    return layout;
}

/// The side of a square that might hold the rectangles.
double EstimateSide(const std::vector<stbrp_rect>& rectangles) {
    double area = 0, longest = 1;
    for (const stbrp_rect& rectangle : rectangles) {
        area += static_cast<double>(rectangle.w) * rectangle.h;
        longest = std::max<double>(longest, rectangle.h);
    }
    return std::max(std::sqrt(area), longest);
}

bool TryPack(std::vector<stbrp_rect>& rectangles, int width, int height) {
    std::vector<stbrp_node> nodes(std::min<size_t>(rectangles.size() + 1, MaxSkylineNodeCount));
    stbrp_context context;
    stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
    // With a node to each rectangle the skyline cannot run out, so the widths need no rounding.
    stbrp_setup_allow_out_of_mem(&context, nodes.size() > rectangles.size());
    return stbrp_pack_rects(&context, rectangles.data(), static_cast<int>(rectangles.size()));
}

/// Widens the atlas until it holds every rectangle. It stays square, unless it may be of any height.
bool Pack(std::vector<stbrp_rect>& rectangles, bool anyHeight) {
    constexpr double Growth = 1.1;
    for (double side = EstimateSide(rectangles); side <= MaxAtlasSide; side = std::ceil(side * Growth))
        if (TryPack(rectangles, static_cast<int>(side), static_cast<int>(anyHeight ? MaxAtlasSide : side))) return true;
    return false;
}

Vector2f GetAtlasSize(const std::vector<stbrp_rect>& rectangles) {
    Vector2f size(1, 1);
    for (const stbrp_rect& rectangle : rectangles)
        size = MaxElements(size, Vector2f(rectangle.x + rectangle.w, rectangle.y + rectangle.h));
    return size;
}

Vector3f PlaceInAtlas(const Vector2f& point, const Box2f& bounds, const stbrp_rect& rectangle, bool isTurned,
                      const Vector2f& atlasSize) {
    Vector2f fraction = Vector2f::Generate([&](int k) { return (point[k] - bounds.pmin()[k]) / bounds.dim()[k]; });
    if (isTurned) std::swap(fraction.x(), fraction.y());
    const Vector2f placed =
        Vector2f(rectangle.x, rectangle.y) + MultiplyElements(fraction, Vector2f(rectangle.w, rectangle.h));
    return {placed.x() / atlasSize.x(), placed.y() / atlasSize.y(), 0};
}

}  // namespace

std::vector<std::pair<int, Vector3f>> GenerateTextureAtlasVertices(StrandTextureIslands& islands, bool useSummedSide) {
    std::optional<Layout> layout = SizeRectangles(islands);
    if (islands.empty() || !layout || !Pack(layout->rectangles, useSummedSide)) return {};
    const Vector2f atlasSize = GetAtlasSize(layout->rectangles);

    std::vector<std::pair<int, Vector3f>> vertices;
    size_t slot = 0;
    for (const auto& [groupKey, group] : islands) {
        for (const auto& [key, island] : group) {
            for (size_t i = 0; i < std::min(island.points.size(), island.indices.size()); ++i) {
                vertices.emplace_back(island.indices[i],
                                      PlaceInAtlas(island.points[i], island.bounds, layout->rectangles[slot],
                                                   layout->isTurned[slot], atlasSize));
            }
        }
        ++slot;
    }
    return vertices;
}

}  // namespace Quorvel::Plumara
