#pragma once

#include <string>

#include "Alembic/BitField.h"
#include "Alembic/DataType.h"
#include "Alembic/Hdf5/Library.h"

/// In HDF5, objects and compounds are groups, headers and scalar samples are attributes, and array samples are flat
/// datasets. Other readers compare types for equality, and tell a scalar dataspace from a list of one.
namespace Quorvel::Alembic::Hdf5 {

inline constexpr int32_t LayoutVersion = -8;

/// Attributes of the file's root.
inline constexpr const char* VersionName = "abc_version";
inline constexpr const char* ReleaseName = "abc_release_version";
inline constexpr const char* MaxSamplesName = "abc_max_samples";

/// These follow the index of a time sampling.
inline constexpr const char* TimesPerCycleSuffix = ".tspc";
inline constexpr const char* CycleSuffix = ".ttpc";
inline constexpr const char* TimesSuffix = ".time";
inline constexpr uint32_t AcyclicTimesPerCycle = UINT32_MAX;

/// The compound of an object's properties, which also carries the object's metadata.
inline constexpr const char* PropertiesName = ".prop";

/// These follow the name of a property.
inline constexpr const char* HeaderSuffix = ".info";
inline constexpr const char* MetadataSuffix = ".meta";
inline constexpr const char* FirstSampleSuffix = ".smp0";
inline constexpr const char* LaterSamplesSuffix = ".smpi";

/// This follows the name of an array sample.
inline constexpr const char* DimensionsSuffix = ".dims";

/// An attribute of an array sample.
inline constexpr const char* KeyName = "key";

/// The first word of a property header. Then come the sample count, unless it is 0 or 1; the first and last change,
/// unless the property is constant or always changing; and the time sampling's index, unless it is 0.
namespace Flags {
inline constexpr BitField Kind{0, 2};  ///< 3 is an array of one element a sample.
inline constexpr BitField Pod{2, 4};
inline constexpr BitField HasSampling{6};
inline constexpr BitField IsAlwaysChanging{7};
inline constexpr BitField Extent{8, 8};
}  // namespace Flags

/// The name of a sample in the group of later samples.
std::string GetLaterSampleName(uint32_t sample);

/// The type that values have in the file. They must be transferred as this type too: its description of half floats
/// is wrong by convention, so any conversion would spoil them.
Handle MakeType(Pod pod);

}  // namespace Quorvel::Alembic::Hdf5
