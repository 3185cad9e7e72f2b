#pragma once

#include <cstdint>

#include "NativeTools/Span.h"

namespace Quorvel::Plumara {

/// The run of vertices that a strand owns.
struct StrandTopology {
    std::int32_t startingVertexIndex = 0;
    std::int32_t vertexCount = 0;

    friend bool operator==(const StrandTopology&, const StrandTopology&) = default;
};
static_assert(sizeof(StrandTopology) == 8);

/// Where the strands of a hair lie in its per-vertex arrays, whether or not it stores topologies.
/// A view: it lasts until the hair's counts or topologies change.
class StrandLayout {
public:
    StrandLayout() = default;
    explicit StrandLayout(Span<const StrandTopology> topologies)
        : topologies_(topologies), strandCount_(topologies.size()) {}

    /// Strands of equal length, one after the other.
    StrandLayout(int strandCount, int pointCount) : strandCount_(strandCount), pointCount_(pointCount) {}

    int GetStrandCount() const { return strandCount_; }

    /// Throws `std::out_of_range` when there is no such strand.
    StrandTopology operator[](int strandIndex) const {
        if (!topologies_.empty()) return topologies_[strandIndex];
        QV_REQUIRE_RANGE(strandIndex >= 0 && strandIndex < strandCount_);
        return {static_cast<std::int32_t>(std::int64_t{strandIndex} * pointCount_), pointCount_};
    }

    /// A strand's part of a per-vertex array: `layout.Slice(vertices, strand)` are its points.
    template <class T>
    Span<T> Slice(Span<T> vertexValues, int strandIndex) const {
        const StrandTopology topology = (*this)[strandIndex];
        return vertexValues.subspan(topology.startingVertexIndex, topology.vertexCount);
    }

private:
    Span<const StrandTopology> topologies_;
    int strandCount_ = 0;
    int pointCount_ = 0;
};

}  // namespace Quorvel::Plumara
