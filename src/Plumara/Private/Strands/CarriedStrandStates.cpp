/*
 * Works out, for hair whose strands have changed, which kept state each strand takes up. Strands
 * are first matched to the kept ids by binary search; those without a match are given weighted
 * neighbours, found by root among the matched strands that may lend their states.
 * `KeptStrandIds::Follow` decides whether this is needed at all and then remembers the ids of the
 * present hair for its next call. The result holds only indices and weights, and the caller moves
 * the states themselves.
 */
#include "Plumara/Private/Strands/CarriedStrandStates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

/// The index of each kept id's state, sorted by id so that an id is found by a binary search.
std::vector<std::pair<StrandId, int>> IndexById(Span<const StrandId> keptIds) {
    std::vector<std::pair<StrandId, int>> byId(keptIds.size());
    for (int index = 0; index < std::ssize(keptIds); ++index) byId[index] = {keptIds[index], index};
    // Pairs of equal id are ordered by index, so a repeated id is found at its first state: ids 7,
    // 3, 7 sort to (3, 1), (7, 0), (7, 2), and 7 gives 0.
    std::sort(byId.begin(), byId.end());
    return byId;
}

int FindOwn(const std::vector<std::pair<StrandId, int>>& byId, StrandId id) {
    const auto found = std::lower_bound(byId.begin(), byId.end(), std::pair(id, std::numeric_limits<int>::min()));
    return found != byId.end() && found->first == id ? found->second : -1;
}

/// Inverse squared distances, relative to the nearest so that no weight overflows; a neighbour on the root itself
/// takes all.
void SetWeights(CarriedStrandState& state, const float* squaredDistances) {
    // The distances must come nearest first, as the first one is the measure for the rest.
    if (!(squaredDistances[0] > 0)) {
        state.neighbourCount = 1;
        state.weights[0] = 1;
        return;
    }
    float sum = 0;
    // Squared distances of 1 and 4 give 1 and 0.25, and after the division by their sum 0.8 and
    // 0.2.
    for (int k = 0; k < state.neighbourCount; ++k) sum += state.weights[k] = squaredDistances[0] / squaredDistances[k];
    for (int k = 0; k < state.neighbourCount; ++k) state.weights[k] /= sum;
}

}  // namespace

std::vector<CarriedStrandState> CarryStrandStates(const IHair& hair, Span<const StrandId> keptIds,
                                                  const StrandGroupApplicationTester& groups) {
    const int strandCount = hair.GetStrandCount();
    std::vector<CarriedStrandState> states(strandCount);
    const std::vector<StrandId> ids = hair.GetStrandIds();
    const std::vector<std::pair<StrandId, int>> byId = IndexById(keptIds);
    ParallelFor(0, strandCount, [&](int first, int end) {
        for (int strand = first; strand < end; ++strand) states[strand].own = FindOwn(byId, ids[strand]);
    });

    // The roots of all strands, and those of the known ones apart. A strand without points has none.
    std::vector<Vector3f> roots(strandCount);
    // A `char` for each strand can be written from several threads at once, which the packed bits
    // of a `vector<bool>` could not.
    std::vector<char> hasRoot(strandCount, false);
    ReadStrands(hair, StrandGroupApplicationTester(hair), IHair::Object, [&](int strand, Span<const Vector3f> points) {
        if (!points.empty()) roots[strand] = points[0], hasRoot[strand] = true;
    });
    const HairSelectionStatus status(hair, false, true, true);
    std::vector<int> known;
    std::vector<Vector3f> knownRoots;
    bool isAnyNew = false;
    for (int strand = 0; strand < strandCount; ++strand) {
        // Asked before the `continue` below, which passes over every new strand.
        isAnyNew = isAnyNew || (states[strand].own < 0 && hasRoot[strand]);
        if (states[strand].own < 0 || !hasRoot[strand] || !groups.IsOperatorApplicableToStrand(strand) ||
            status.IsHidden(strand) || status.IsFrozen(strand))
            continue;
        known.push_back(strand);
        knownRoots.push_back(roots[strand]);
    }
    // Without lenders, or without a new strand that has a root, the matches by id are the whole
    // answer.
    if (known.empty() || !isAnyNew) return states;

    const Geometry::NearestNeighbourFinderCommon<3> finder(knownRoots.data(), unsigned(knownRoots.size()));
    ParallelFor(0, strandCount, [&](int first, int end) {
        std::array<std::size_t, CarriedStrandState::MaxNeighbourCount> found{};
        std::array<float, CarriedStrandState::MaxNeighbourCount> distances{};
        for (int strand = first; strand < end; ++strand) {
            CarriedStrandState& state = states[strand];
            if (state.own >= 0 || !hasRoot[strand]) continue;
            state.neighbourCount = finder.FindClosestSettlingTies(roots[strand], CarriedStrandState::MaxNeighbourCount,
                                                                  found.data(), distances.data());
            // The finder counts within `knownRoots`, and `known` turns that into a strand of this
            // hair. The neighbour's kept state is then the one at that strand's `own`.
            for (int k = 0; k < state.neighbourCount; ++k) state.neighbours[k] = known[found[k]];
            if (state.neighbourCount > 0) SetWeights(state, distances.data());
        }
    });
    return states;
}

std::vector<CarriedStrandState> KeptStrandIds::Follow(const IHair& hair, bool isKeeping, std::size_t keptCount,
                                                      const StrandGroupApplicationTester& groups) {
    std::vector<StrandId> ids = isKeeping && hair.HasStrandIds() ? hair.GetStrandIds() : std::vector<StrandId>();
    std::vector<CarriedStrandState> origins;
    // The same ids in the same order need no carrying, as the states still fit by index. A count
    // that differs from the kept states means that the remembered ids do not describe them.
    if (!ids.empty() && !ids_.empty() && ids_.size() == keptCount && ids != ids_)
        origins = CarryStrandStates(hair, ids_, groups);
    // Replaced only after the carrying, which reads the old ids. Hair without ids, or an operator
    // that keeps nothing, empties them.
    ids_ = std::move(ids);
    return origins;
}

}  // namespace Quorvel::Plumara
