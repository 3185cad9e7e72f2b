#pragma once

#include <H5Cpp.h>

#include <string>

namespace Quorvel::Ruvo {

// HDF5 converts what a file declares without questioning it: a damaged type or size makes it overflow its buffers or
// ask for gigabytes. So nothing of a capture file reaches a conversion before it is held against our own records.

/// Whether a stored type has the shape of one of ours: the same class and size, full-width numbers, for compounds the
/// same members by name at the same offsets, for sequences the same element. Byte order and sign may differ: HDF5
/// converts those soundly.
bool HasShapeOf(hid_t stored, hid_t expected);

/// The number of records of a dataset whose type has the shape of ours; throws unless it is a list whose records the
/// file can hold, stored in the file itself.
hsize_t CountStoredRecords(const H5::DataSet& dataSet, hsize_t fileSize);

/// The bytes that the sequences of a dataset's records claim, read from the stored records. HDF5 allocates and clears
/// a buffer of that size for each sequence before it reads any, so this must be known first. Throws unless the
/// records are stored whole and laid out as in memory, as HDF5 stores them unless it is told otherwise.
hsize_t MeasureStoredSequences(const H5::DataSet& dataSet, const std::string& fileName, hsize_t count);

/// Throws unless an attribute is one whole integer.
void CheckStoredInteger(const H5::Attribute& attribute);

}  // namespace Quorvel::Ruvo
