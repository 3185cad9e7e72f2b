#include "Ruvo/solver/Mesh/WeldedVertices.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <tuple>

namespace Quorvel::Ruvo {

std::vector<unsigned> GetWeldedVertices(std::span<const Vector3r> vertices, std::span<const unsigned> indices) {
    std::vector<bool> isUsed(vertices.size());
    for (const unsigned index : indices)
        if (index < vertices.size()) isUsed[index] = true;

    // The bits of the coordinates, so that copies sort together. A deforming mesh is welded again at each update, and
    // a million points must not sort slowly.
    struct Key {
        std::uint64_t xy;
        std::uint32_t z, vertex;
    };
    const auto bits = [](Real coordinate) {
        return std::bit_cast<std::uint32_t>(coordinate == 0 ? Real(0) : coordinate);
    };
    std::vector<Key> keys;
    keys.reserve(vertices.size());
    for (std::size_t vertex = 0; vertex < vertices.size(); ++vertex) {
        const Vector3r& point = vertices[vertex];
        if (!isUsed[vertex] || !point.IsFinite()) continue;
        keys.push_back({std::uint64_t{bits(point.x())} << 32 | bits(point.y()), bits(point.z()),
                        static_cast<std::uint32_t>(vertex)});
    }
    std::ranges::sort(keys, [](const Key& left, const Key& right) {
        return std::tie(left.xy, left.z, left.vertex) < std::tie(right.xy, right.z, right.vertex);
    });

    std::vector<unsigned> welded;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].xy != keys[i - 1].xy || keys[i].z != keys[i - 1].z) continue;
        if (welded.empty()) {
            welded.resize(vertices.size());
            std::iota(welded.begin(), welded.end(), 0u);
        }
        welded[keys[i].vertex] = welded[keys[i - 1].vertex];
    }
    return welded;
}

}  // namespace Quorvel::Ruvo
