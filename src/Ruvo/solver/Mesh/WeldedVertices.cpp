#include "Ruvo/solver/Mesh/WeldedVertices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>

#include "NativeTools/ParallelFor.h"

namespace Quorvel::Ruvo {
namespace {

using CoordinateBits = std::array<std::uint32_t, 3>;

constexpr std::uint32_t NotWelded = std::numeric_limits<std::uint32_t>::max();

/// -0 is at the same place as 0.
CoordinateBits GetBits(const Vector3r& point) {
    const auto bits = [](Real coordinate) {
        return std::bit_cast<std::uint32_t>(coordinate == 0 ? Real(0) : coordinate);
    };
    return {bits(point.x()), bits(point.y()), bits(point.z())};
}

std::uint32_t Hash(const CoordinateBits& bits) {
    std::uint64_t hash = (std::uint64_t{bits[0]} << 32 | bits[1]) ^ (std::uint64_t{bits[2]} * 0x9e3779b97f4a7c15);
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111eb;
    return static_cast<std::uint32_t>(hash >> 32);
}

/// The hash of each point that a face uses and that is finite; the others are not welded.
std::vector<std::uint32_t> GetHashes(std::span<const Vector3r> vertices, std::span<const unsigned> indices) {
    std::vector<std::uint32_t> hashes(vertices.size(), NotWelded);
    for (const unsigned index : indices)
        if (index < vertices.size()) hashes[index] = 0;
    ParallelForEach(0, static_cast<int>(vertices.size()), [&](int vertex) {
        if (hashes[vertex] == 0 && vertices[vertex].IsFinite())
            hashes[vertex] = std::min(Hash(GetBits(vertices[vertex])), NotWelded - 1);
        else
            hashes[vertex] = NotWelded;
    });
    return hashes;
}

/// Gives each vertex of a bucket, in ascending order, the first one before it at the same place, through a table
/// small enough to stay in the cache. True if it found a copy.
bool WeldBucket(std::span<const Vector3r> vertices, std::span<const std::uint32_t> bucket,
                std::span<const std::uint32_t> hashes, std::vector<std::uint32_t>& slots, std::span<unsigned> welded) {
    const std::size_t slotCount = std::bit_ceil(2 * bucket.size() + 1);
    slots.assign(slotCount, NotWelded);
    bool hasCopy = false;
    for (const std::uint32_t vertex : bucket) {
        const CoordinateBits bits = GetBits(vertices[vertex]);
        std::size_t slot = hashes[vertex] & (slotCount - 1);
        while (slots[slot] != NotWelded && GetBits(vertices[slots[slot]]) != bits) slot = (slot + 1) & (slotCount - 1);
        if (slots[slot] == NotWelded) slots[slot] = vertex;
        welded[vertex] = slots[slot];
        hasCopy |= slots[slot] != vertex;
    }
    return hasCopy;
}

}  // namespace

std::vector<unsigned> GetWeldedVertices(std::span<const Vector3r> vertices, std::span<const unsigned> indices) {
    // Copies have the same hash, so they fall into the same bucket by its top bits. The buckets hold their vertices in
    // ascending order, so that the first one at a place stands for the later ones there, whatever the order of the
    // tables and however the buckets are shared among threads. A deforming mesh is welded again at each update, and a
    // million points must not take long.
    const std::vector<std::uint32_t> hashes = GetHashes(vertices, indices);
    constexpr int BucketBits = 10;
    std::vector<std::uint32_t> starts((1 << BucketBits) + 1);
    for (const std::uint32_t hash : hashes)
        if (hash != NotWelded) ++starts[(hash >> (32 - BucketBits)) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> buckets(starts.back());
    std::vector<std::uint32_t> ends(starts.begin(), starts.end() - 1);
    for (std::size_t vertex = 0; vertex < hashes.size(); ++vertex)
        if (hashes[vertex] != NotWelded) buckets[ends[hashes[vertex] >> (32 - BucketBits)]++] = std::uint32_t(vertex);

    std::vector<unsigned> welded(vertices.size());
    std::iota(welded.begin(), welded.end(), 0u);
    std::atomic<bool> hasCopy = false;
    ParallelFor(0, 1 << BucketBits, [&](int first, int last) {
        std::vector<std::uint32_t> slots;
        for (int bucket = first; bucket < last; ++bucket) {
            const std::span<const std::uint32_t> members(buckets.data() + starts[bucket],
                                                         buckets.data() + starts[bucket + 1]);
            if (WeldBucket(vertices, members, hashes, slots, welded)) hasCopy.store(true, std::memory_order_relaxed);
        }
    });
    if (!hasCopy) welded.clear();
    return welded;
}

}  // namespace Quorvel::Ruvo
