#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Host/Forward.h"

/// A set of element indices.
class BaseSelect {
public:
    bool IsSelected(int index) const { return index >= 0 && index < GetSize() && flags_[index]; }
    /// How many elements are selected.
    int GetCount() const;

    /// False for a negative index.
    bool Select(int index) { return SelectAll(index, index); }
    /// Adds `first` to `last`, both included.
    bool SelectAll(int first, int last);
    void Deselect(int index);
    void DeselectAll();

    /// How many elements there is room for; selecting makes more.
    int GetSize() const { return int(flags_.size()); }
    void Resize(int count) { flags_.resize(count < 0 ? 0 : count); }

    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    std::vector<std::uint8_t> flags_;
};
