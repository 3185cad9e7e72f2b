#pragma once

#include <cstdint>

namespace Quorvel::Alembic {

/// The container that an archive is stored in. Many programs read only Ogawa.
enum class Backend { Ogawa, Hdf5 };

/// The release of the format that we write, as major * 10000 + minor * 100 + patch.
inline constexpr int32_t FormatRelease = 10812;

/// The release that files older than release numbers count as.
inline constexpr int32_t OldestFormatRelease = 9999;

/// The name of every archive's top object.
inline constexpr const char* TopObjectName = "ABC";

/// How deep the readers let objects, and compound properties, nest.
inline constexpr int MaximumDepth = 256;

}  // namespace Quorvel::Alembic
