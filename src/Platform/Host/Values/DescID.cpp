/*
 * Shortens parameter addresses from the front and stores their levels as one array.
 */
#include "Platform/Host/Values/DescID.h"

#include <algorithm>

#include "Platform/Host/Values/HyperFile.h"

DescID DescID::operator<<(int count) const {
    DescID rest;
    // Clamping makes a count beyond the depth give an empty address, and a negative one a full
    // copy.
    rest.levels_.assign(levels_.begin() + std::clamp(count, 0, GetDepth()), levels_.end());
    return rest;
}

bool DescID::Write(HyperFile& file) const {
    return file.WriteArray(levels_);
}

bool DescID::Read(HyperFile& file) {
    static_assert(sizeof(DescLevel) == 12);
    return file.ReadArray(levels_);
}
