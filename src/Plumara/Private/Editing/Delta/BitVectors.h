#pragma once

// Flags by index, such as a selection of strands or of channels.

#include <algorithm>
#include <vector>

namespace Quorvel::Plumara {

inline void Invert(std::vector<bool>& flags) {
    flags.flip();
}

inline int TrueCount(const std::vector<bool>& flags) {
    return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

/// Sets the flags that are set in `other`, as far as both reach.
inline void UnionWith(std::vector<bool>& flags, const std::vector<bool>& other) {
    for (size_t i = 0; i < std::min(flags.size(), other.size()); ++i) {
        if (other[i]) flags[i] = true;
    }
}

/// True when no flag is set from `firstIndex` on.
inline bool CanDeleteAllArrayEntries(const std::vector<bool>& flags, int firstIndex) {
    return firstIndex >= std::ssize(flags) || std::find(flags.begin() + firstIndex, flags.end(), true) == flags.end();
}

}  // namespace Quorvel::Plumara
