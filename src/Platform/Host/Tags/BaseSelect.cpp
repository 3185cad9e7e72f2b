/*
 * Stores one byte per element, nonzero when selected; selecting past the end grows the array.
 */
#include "Platform/Host/Tags/BaseSelect.h"

#include <algorithm>
#include <limits>

#include "Platform/Host/Values/HyperFile.h"

int BaseSelect::GetCount() const {
    return GetSize() - int(std::ranges::count(flags_, 0));
}

bool BaseSelect::SelectAll(int first, int last) {
    // The largest int is refused because `last + 1` would overflow.
    if (first < 0 || last < first || last == std::numeric_limits<int>::max()) return false;
    if (last >= GetSize()) Resize(last + 1);
    std::fill(flags_.begin() + first, flags_.begin() + last + 1, 1);
    return true;
}

void BaseSelect::Deselect(int index) {
    if (IsSelected(index)) flags_[index] = 0;
}

// Clears the flags but keeps the size, unlike `Resize(0)`.
void BaseSelect::DeselectAll() {
    std::ranges::fill(flags_, 0);
}

bool BaseSelect::Write(HyperFile& file) const {
    return file.WriteArray(flags_);
}

bool BaseSelect::Read(HyperFile& file) {
    return file.ReadArray(flags_);
}
