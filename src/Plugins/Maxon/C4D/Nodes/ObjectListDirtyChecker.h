#pragma once

#include <map>

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Tells, pass after pass, which of any number of objects have changed.
class ObjectListDirtyChecker {
public:
    /// Records an object's dirty count; true when the previous pass did not see the object with that count.
    bool CheckDirty(const BaseList2D* object, unsigned dirty) {
        currentCounts_[object] = dirty;
        const auto previous = previousCounts_.find(object);
        return previous == previousCounts_.end() || previous->second != dirty;
    }

    /// Ends a pass, and forgets the objects that it did not see.
    void Finish() {
        previousCounts_.swap(currentCounts_);
        currentCounts_.clear();
    }

private:
    std::map<const BaseList2D*, unsigned> previousCounts_;
    std::map<const BaseList2D*, unsigned> currentCounts_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
