#include "Plumara/Private/Generators/Roots/RootIds.h"

#include "Plumara/Private/Hair/StrandIdMap.h"

namespace Quorvel::Plumara {
namespace {

constexpr std::uint64_t IdRange = std::uint64_t{1} << 32;

/// The next id of a chain of rehashes, as the strand store follows it; the hash is a permutation, and a few of its
/// cycles are short enough to be used up, so a cycle that comes back to its start moves on by one.
StrandId GetNextInChain(StrandId id, StrandId& start) {
    do {
        id = HashMix32(id);
    } while (id == StrandIdInvalid);
    if (id == start) start = id = (id + 1) % StrandIdInvalid;
    return id;
}

}  // namespace

RootIds::RootIds(Span<const int> offered) : offered_(offered) {
    const int triangleCount = offered.size();
    bool wraps = false;
    for (int triangle = 0; triangle < triangleCount && !wraps; ++triangle)
        wraps = offered[triangle] > 0 && GetNumber(triangle, offered[triangle] - 1, triangleCount) >= IdRange;
    if (wraps) NameWrappedCandidates();
}

StrandId RootIds::Get(int triangle, StrandId candidateId) const {
    // The candidate's number, whole: its id is that number past t × 10000, both in 32 bits.
    const std::uint32_t candidate = candidateId - static_cast<StrandId>(triangle) * PerTriangle;
    if (firstWrapped_.empty() || candidate < firstWrapped_[triangle])
        return static_cast<StrandId>(GetNumber(triangle, candidate, offered_.size()));
    return wrappedIds_[wrappedStart_[triangle] + (candidate - firstWrapped_[triangle])];
}

bool RootIds::IsUnwrappedCandidate(StrandId id) const {
    const std::uint32_t block = id / PerTriangle, triangleCount = offered_.size();
    const std::uint64_t candidate = std::uint64_t{block / triangleCount} * PerTriangle + id % PerTriangle;
    return candidate < static_cast<std::uint64_t>(offered_[static_cast<int>(block % triangleCount)]);
}

void RootIds::NameWrappedCandidates() {
    const int triangleCount = offered_.size();
    firstWrapped_.resize(triangleCount);
    wrappedStart_.resize(triangleCount + 1);
    // A triangle's numbers grow with its candidates, so those that pass 2^32 are its last ones.
    for (int triangle = 0; triangle < triangleCount; ++triangle) {
        std::uint32_t low = 0, high = std::max(offered_[triangle], 0);
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            GetNumber(triangle, middle, triangleCount) >= IdRange ? high = middle : low = middle + 1;
        }
        firstWrapped_[triangle] = low;
        wrappedStart_[triangle + 1] = wrappedStart_[triangle] + (std::max(offered_[triangle], 0) - low);
    }

    wrappedIds_.resize(wrappedStart_.back());
    StrandIdMap taken;
    taken.Reserve(static_cast<int>(wrappedIds_.size()));
    for (int triangle = 0; triangle < triangleCount; ++triangle) {
        for (std::uint32_t candidate = firstWrapped_[triangle];
             candidate < static_cast<std::uint32_t>(offered_[triangle]); ++candidate) {
            StrandId id = static_cast<StrandId>(GetNumber(triangle, candidate, triangleCount));
            StrandId start = id;
            while (id == StrandIdInvalid || IsUnwrappedCandidate(id) || taken.Find(id) != StrandIdMap::NotFound)
                id = GetNextInChain(id, start);
            taken.Set(id, triangle);
            wrappedIds_[wrappedStart_[triangle] + (candidate - firstWrapped_[triangle])] = id;
        }
    }
}

}  // namespace Quorvel::Plumara
