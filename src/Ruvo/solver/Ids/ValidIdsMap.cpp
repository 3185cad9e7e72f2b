/*
 * Finds free slots by scanning upwards from `searchStart_`, which moves up as slots are found and
 * back down when a lower one is freed.
 */
#include "Ruvo/solver/Ids/ValidIdsMap.h"

#include <algorithm>

#include "NativeTools/Assert.h"

namespace Quorvel::Ruvo {

LocalId ValidIdsMap::GetNextId() const {
    LocalId id = searchStart_;
    while (IsValid(id)) ++id;
    return id;
}

LocalId ValidIdsMap::GetNextIdAndResize() {
    searchStart_ = GetNextId();
    // Appended as free, so only `Acquire` marks it used.
    if (searchStart_ == size()) idsMap_.push_back(false);
    return searchStart_;
}

LocalId ValidIdsMap::Acquire() {
    const LocalId id = GetNextIdAndResize();
    Set(id, true);
    return id;
}

void ValidIdsMap::Set(LocalId id, bool valid) {
    QV_REQUIRE(id < idsMap_.size());
    idsMap_[id] = valid;
    // Keeps free slots from falling below the search start: with the start at 5, freeing 2 moves
    // it to 2.
    if (!valid) searchStart_ = std::min(searchStart_, id);
}

LocalId ValidIdsMap::GetValidIdsSize() const {
    LocalId end = size();
    while (end > 0 && !idsMap_[end - 1]) --end;
    return end;
}

LocalId ValidIdsMap::Trim() {
    // Slots below `searchStart_` are in use, so the cut never passes it.
    idsMap_.resize(GetValidIdsSize());
    return size();
}

}  // namespace Quorvel::Ruvo
