#pragma once

#include <cstdint>
#include <string_view>

#include "Alembic/BitField.h"

/// An Ogawa file is a header and then, in any order, data blocks (a 64-bit length and so many bytes) and groups
/// (a 64-bit count and so many references). Objects and properties are groups whose last child lists the headers of
/// the others.
namespace Quorvel::Alembic::Ogawa {

inline constexpr std::string_view Magic = "Ogawa";

struct FileHeader {
    static constexpr uint8_t Complete = 0xFF;

    char magic[5] = {'O', 'g', 'a', 'w', 'a'};
    uint8_t state = 0;  ///< `Complete` once the writer has finished.
    uint8_t versionHigh = 0;
    uint8_t versionLow = 1;
    uint64_t root = 0;
};
static_assert(sizeof(FileHeader) == 16);

/// The offset of a group, or with `DataBit` that of a data block. At offset 0, either is empty.
using Reference = uint64_t;
inline constexpr Reference DataBit = Reference(1) << 63;
inline constexpr Reference EmptyGroup = 0;
inline constexpr Reference EmptyData = DataBit;

/// The children of the root group.
namespace Root {
enum : size_t { Version, Release, TopObject, Metadata, Samplings, MetadataTable, Count };
}
inline constexpr int32_t LayoutVersion = 0;

/// A header names its metadata by a byte: 0 for none, a place in the table counted from 1, or this.
inline constexpr uint8_t InlineMetadata = 255;

/// The word that starts a property header.
namespace Flags {
inline constexpr BitField Kind{0, 2};          ///< 3 is an array of one element a sample.
inline constexpr BitField IntegerWidth{2, 2};  ///< The numbers that follow have 2 to this power bytes.
inline constexpr BitField Pod{4, 4};
inline constexpr BitField HasSampling{8};
inline constexpr BitField HasChanges{9};
inline constexpr BitField IsConstant{11};
inline constexpr BitField Extent{12, 8};
inline constexpr BitField MetadataIndex{20, 8};
}  // namespace Flags

}  // namespace Quorvel::Alembic::Ogawa
