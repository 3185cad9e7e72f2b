#pragma once

#include <vector>

#include "Ruvo/solver/Ids/Ids.h"

namespace Quorvel::Ruvo {

/// Tells which slots of an array are in use, and hands out the lowest free one.
class ValidIdsMap {
public:
    /// False also for an id beyond the map.
    bool IsValid(LocalId id) const { return id < idsMap_.size() && idsMap_[id]; }

    /// The number of slots, used or free.
    LocalId size() const { return static_cast<LocalId>(idsMap_.size()); }

    /// The lowest free slot, or `size()` when all are in use.
    LocalId GetNextId() const;

    /// The lowest free slot, which is appended when all are in use. It stays free.
    LocalId GetNextIdAndResize();

    /// Takes the lowest free slot into use.
    LocalId Acquire();

    /// Throws `std::logic_error` for an id beyond the map.
    void Set(LocalId id, bool valid);

    /// One past the highest slot in use.
    LocalId GetValidIdsSize() const;

    /// Cuts the free slots off the end, and gives the new size.
    LocalId Trim();

    /// Calls `function(id)` for the slots in use, in ascending order.
    template <class Function>
    void ForEach(Function&& function) const {
        for (LocalId id = 0; id < size(); ++id)
            if (idsMap_[id]) function(id);
    }

private:
    std::vector<bool> idsMap_;
    LocalId searchStart_ = 0;  ///< No slot below it is free.
};

}  // namespace Quorvel::Ruvo
