#pragma once

#include <algorithm>
#include <climits>
#include <vector>

#include "NativeTools/Span.h"

namespace Quorvel::Plugins {

/// One flag an element. Elements beyond its size read as not selected, and cannot be set.
using HostElementSelection = std::vector<bool>;

inline int GetSelectionElementCount(const HostElementSelection& selection) {
    return int(selection.size());
}

inline void SetSelectionElementCount(HostElementSelection& selection, int count) {
    selection.resize(std::max(count, 0));
}

inline bool IsElementSelectionEmpty(const HostElementSelection& selection) {
    return std::find(selection.begin(), selection.end(), true) == selection.end();
}

inline int GetSelectedElementCount(const HostElementSelection& selection) {
    return int(std::count(selection.begin(), selection.end(), true));
}

inline bool GetElementSelection(const HostElementSelection& selection, std::size_t index) {
    return index < selection.size() && selection[index];
}

inline void SetElementSelection(HostElementSelection& selection, std::size_t index, bool on) {
    if (index < selection.size()) selection[index] = on;
}

/// Removes the elements that the mask selects.
inline void DeleteElementSelection(HostElementSelection& selection, const HostElementSelection& mask) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (!GetElementSelection(mask, i)) selection[kept++] = selection[i];
    selection.resize(kept);
}

// These two leave the elements alone that `other` does not have.

inline void UnionElementSelectionWith(HostElementSelection& selection, const HostElementSelection& other) {
    for (std::size_t i = 0; i < other.size(); ++i)
        if (other[i]) SetElementSelection(selection, i, true);
}

inline void IntersectElementSelectionWith(HostElementSelection& selection, const HostElementSelection& other) {
    for (std::size_t i = 0; i < other.size(); ++i)
        if (!other[i]) SetElementSelection(selection, i, false);
}

inline void InvertElementSelection(HostElementSelection& selection) {
    selection.flip();
}

inline void SelectAll(HostElementSelection& selection, bool on) {
    selection.assign(selection.size(), on);
}

/// Appends the index of each selected element; false when there is none.
inline bool GetIndicesFromSelection(const HostElementSelection& selection, std::vector<int>& indices) {
    const std::size_t formerSize = indices.size();
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (selection[i]) indices.push_back(int(i));
    return indices.size() > formerSize;
}

/// Makes the selection just long enough to select these elements. Negative indices are passed over.
inline void GetSelectionFromIndices(Span<const int> indices, HostElementSelection& selection) {
    selection.clear();
    for (const int index : indices) {
        if (index < 0) continue;
        selection.resize(std::max(selection.size(), std::size_t(index) + 1));
        selection[index] = true;
    }
}

/// The bytes that the selection has reserved.
inline std::size_t GetSelectionMemoryUsage(const HostElementSelection& selection) {
    return selection.capacity() / CHAR_BIT;
}

}  // namespace Quorvel::Plugins
