#pragma once

#include <H5Cpp.h>

#include <string>
#include <vector>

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

/// What the sequences of a dataset's records claim, read from the stored records.
struct StoredSequences {
    /// HDF5 allocates and clears a buffer of this size for each sequence before it reads any.
    hsize_t bytes = 0;
    /// The length of every sequence, record after record, each record's in the order of the type's members.
    std::vector<hsize_t> lengths;
    /// Whether each sequence names an object of its heap that holds no more than its length. HDF5 looks the object up
    /// by its index unchecked, and copies it whole.
    bool inHeaps = true;
};

/// Reads what the sequences of a dataset's records claim, which must be known before HDF5 reads any. Throws unless
/// the records are stored whole and laid out as in memory, as HDF5 stores them unless it is told otherwise.
///
/// HDF5 sizes the buffer that it copies a stored sequence into by the length that the record gives and not by what is
/// stored, so a length made shorter overruns it. Nothing but the stored data itself tells that length wrong: where a
/// record's lengths depend on each other, its reader holds them against each other too.
StoredSequences MeasureStoredSequences(const H5::DataSet& dataSet, const std::string& fileName, hsize_t count);

/// Throws unless an attribute is one whole integer.
void CheckStoredInteger(const H5::Attribute& attribute);

}  // namespace Quorvel::Ruvo
