#include "Ruvo/solver/Mesh/WeldedVertices.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>

namespace Quorvel::Ruvo {
namespace {

using CoordinateBits = std::array<std::uint32_t, 3>;

/// -0 is at the same place as 0.
CoordinateBits GetBits(const Vector3r& point) {
    const auto bits = [](Real coordinate) {
        return std::bit_cast<std::uint32_t>(coordinate == 0 ? Real(0) : coordinate);
    };
    return {bits(point.x()), bits(point.y()), bits(point.z())};
}

std::uint64_t Hash(const CoordinateBits& bits) {
    std::uint64_t hash = (std::uint64_t{bits[0]} << 32 | bits[1]) ^ (std::uint64_t{bits[2]} * 0x9e3779b97f4a7c15);
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111eb;
    return hash ^ (hash >> 31);
}

}  // namespace

std::vector<unsigned> GetWeldedVertices(std::span<const Vector3r> vertices, std::span<const unsigned> indices) {
    std::vector<bool> isUsed(vertices.size());
    for (const unsigned index : indices)
        if (index < vertices.size()) isUsed[index] = true;

    // Each point goes into a table by the bits of its coordinates, in the order of the vertices, so that the first
    // one at a place stands for the later ones there whatever the table's order. A deforming mesh is welded again at
    // each update, and a million points must not take long.
    constexpr unsigned Empty = std::numeric_limits<unsigned>::max();
    const std::size_t slotCount = std::bit_ceil(2 * vertices.size() + 1);
    std::vector<unsigned> slots(slotCount, Empty);
    std::vector<unsigned> welded;
    for (std::size_t vertex = 0; vertex < vertices.size(); ++vertex) {
        if (!isUsed[vertex] || !vertices[vertex].IsFinite()) continue;
        const CoordinateBits bits = GetBits(vertices[vertex]);
        std::size_t slot = Hash(bits) & (slotCount - 1);
        while (slots[slot] != Empty && GetBits(vertices[slots[slot]]) != bits) slot = (slot + 1) & (slotCount - 1);
        if (slots[slot] == Empty) {
            slots[slot] = static_cast<unsigned>(vertex);
            continue;
        }
        if (welded.empty()) {
            welded.resize(vertices.size());
            std::iota(welded.begin(), welded.end(), 0u);
        }
        welded[vertex] = slots[slot];
    }
    return welded;
}

}  // namespace Quorvel::Ruvo
