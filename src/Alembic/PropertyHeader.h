#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "Alembic/DataType.h"
#include "Alembic/Metadata.h"

namespace Quorvel::Alembic {

/// Numbered as in files.
enum class PropertyKind : uint8_t {
    Compound,  ///< A list of properties.
    Scalar,    ///< Samples of one element each.
    Array      ///< Samples of any number of elements.
};

/// How many samples a property has and which of them are stored. Runs of equal samples at the start and at the end
/// are stored once, so the stored samples, or slots, are sample 0 and those from `firstChange` to `lastChange`.
struct SampleRange {
    uint32_t count = 0;
    uint32_t firstChange = 0;  ///< The first sample that differs from the one before it; 0 when none does.
    uint32_t lastChange = 0;   ///< The last such sample.

    /// The range in which the second and the last sample are changes, which files abbreviate.
    static SampleRange AlwaysChanging(uint32_t count) {
        return count > 1 ? SampleRange{count, 1, count - 1} : SampleRange{count};
    }

    bool IsConstant() const { return lastChange == 0; }
    bool IsAlwaysChanging() const { return firstChange == 1 && lastChange == count - 1; }
    bool IsValid() const {
        return IsConstant() ? firstChange == 0 : 1 <= firstChange && firstChange <= lastChange && lastChange < count;
    }

    uint32_t GetSlotCount() const { return count == 0 ? 0 : GetSlot(count - 1) + 1; }

    /// The slot that holds a sample. Samples past the end are the last one.
    uint32_t GetSlot(uint32_t sample) const {
        return IsConstant() || sample < firstChange ? 0 : std::min(sample, lastChange) - firstChange + 1;
    }

    /// The sample that was stored in a slot.
    uint32_t GetSample(uint32_t slot) const { return slot == 0 ? 0 : firstChange + slot - 1; }
};

/// All that is known of a property without its samples. A compound uses only the first three members.
struct PropertyHeader {
    std::string name;
    Metadata metadata;
    PropertyKind kind = PropertyKind::Compound;
    DataType type = {};
    uint32_t samplingIndex = 0;
    SampleRange samples = {};

    bool IsCompound() const { return kind == PropertyKind::Compound; }
};

/// Whether an object or a property can have this name: it is not empty, and has no '/' and no zero byte.
inline bool IsValidName(std::string_view name) {
    return !name.empty() && name.find('/') == name.npos && name.find('\0') == name.npos;
}

}  // namespace Quorvel::Alembic
