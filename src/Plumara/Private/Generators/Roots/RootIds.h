#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/StrandId.h"

#include <cstdint>
#include <vector>

namespace Quorvel::Plumara {

/// The ids of a mesh's roots where ids must be unique, from the candidates that each triangle offers.
///
/// Triangle t numbers its first 10,000 candidates from t × 10000 on, and its r-th further 10,000 in the block of
/// triangle t + r × (the triangle count). Those numbers that pass 2^32, on a mesh of more than 429,496 triangles or
/// of many blocks, would wrap onto others: each of them keeps its number's low 32 bits where no other candidate of the
/// mesh has that id, and else takes the next free one of that id's chain of rehashes, in the order of triangles and
/// candidates. Every candidate is counted, planted or not, so that a root's id does not hang on what else is planted.
class RootIds {
public:
    static constexpr std::uint32_t PerTriangle = 10000;

    /// `offered` holds, for each triangle, how many candidates it offered.
    explicit RootIds(Span<const int> offered);

    /// The id of the root of a triangle's candidate, from the candidate's id, t × 10000 + its number in 32 bits.
    StrandId Get(int triangle, StrandId candidateId) const;

    /// The candidate's number past 10,000 blocks, in 64 bits: its id where that is below 2^32.
    static std::uint64_t GetNumber(int triangle, std::uint32_t candidate, int triangleCount) {
        const std::uint64_t block = static_cast<std::uint64_t>(triangle) +
                                    std::uint64_t{candidate / PerTriangle} * static_cast<std::uint64_t>(triangleCount);
        return block * PerTriangle + candidate % PerTriangle;
    }

private:
    /// Whether a candidate whose number is below 2^32 has this id.
    bool IsUnwrappedCandidate(StrandId id) const;
    void NameWrappedCandidates();

    Span<const int> offered_;
    /// For each triangle, its first candidate whose number passes 2^32, and where its ids start in `wrappedIds_`.
    std::vector<std::uint32_t> firstWrapped_;
    std::vector<std::size_t> wrappedStart_;
    std::vector<StrandId> wrappedIds_;
};

}  // namespace Quorvel::Plumara
