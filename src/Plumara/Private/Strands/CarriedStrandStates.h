#pragma once

#include <array>
#include <vector>

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Where the state that an operator keeps for a strand comes from when the hair changes its strands, as a render
/// does that shows all strands behind a viewport that shows a share of them.
struct CarriedStrandState {
    static constexpr int MaxNeighbourCount = 4;

    /// The index of the strand's own state among those kept, or -1 for a strand that they do not know.
    int own = -1;
    /// For a strand not known: the strands of the hair nearest to it by root that are known, with weights that sum to
    /// 1. None when no strand is known.
    int neighbourCount = 0;
    std::array<int, MaxNeighbourCount> neighbours{};
    std::array<float, MaxNeighbourCount> weights{};
};

/// For each strand of the hair, where its state comes from, given the ids of the strands whose states are kept, in
/// their order. A strand keeps the state of its own id; one whose id is not among them blends those of its nearest
/// known neighbours by their roots in object space, by inverse squared distance, so that neighbouring new strands
/// take neighbouring states. Ties are settled by index, so the result is the same on any thread count.
std::vector<CarriedStrandState> CarryStrandStates(const IHair& hair, Span<const StrandId> keptIds);

}  // namespace Quorvel::Plumara
