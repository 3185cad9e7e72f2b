/*
 * Turns the hair's selection, which is held as strand ids, into strand indices.
 * `GetSelectedStrandIndices` reads the ids, maps them to indices and tidies the list, and
 * `GetSelectedOrAllStrandIndices` builds on its result.
 */
#include "Plumara/Private/Editing/SelectedStrands.h"

#include <algorithm>
#include <numeric>

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

StrandId GetSelectionId(const IHair& hair, int strandIndex) {
    StrandId id = static_cast<StrandId>(strandIndex);
    if (hair.HasStrandIds()) hair.GetStrandIds(strandIndex, 1, &id);
    return id;
}

std::vector<int> GetSelectedStrandIndices(const IHair& hair) {
    std::vector<StrandId> ids(std::max(hair.GetSelectedStrandCount(), 0));
    if (!hair.GetSelectedStrandIds(0, static_cast<int>(ids.size()), ids.data())) return {};
    std::vector<int> indices(ids.size());
    if (hair.HasStrandIds()) {
        hair.GetStrandIndices(ids.data(), static_cast<int>(ids.size()), indices.data());
    } else {
        std::ranges::transform(ids, indices.begin(), [](StrandId id) { return static_cast<int>(id); });
    }
    const int strandCount = hair.GetStrandCount();
    std::erase_if(indices, [&](int index) { return index < 0 || index >= strandCount; });
    // Sorting comes before `std::unique`, which drops only adjacent repeats: with 6 strands, 5,
    // -1, 2, 5 is filtered to 5, 2, 5, sorted to 2, 5, 5 and reduced to 2, 5.
    std::ranges::sort(indices);
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

std::vector<int> GetSelectedOrAllStrandIndices(const IHair& hair) {
    std::vector<int> indices = GetSelectedStrandIndices(hair);
    // The indices are distinct and in range, so a count equal to the strand count means that every
    // strand is selected.
    if (indices.empty() || static_cast<int>(indices.size()) == hair.GetStrandCount()) {
        indices.resize(std::max(hair.GetStrandCount(), 0));
        std::iota(indices.begin(), indices.end(), 0);
    }
    return indices;
}

}  // namespace Quorvel::Plumara
