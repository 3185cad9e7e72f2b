#pragma once

// Seeded ways of damaging a copy of a file. Each takes the path of the copy and a random stream; the same seed gives
// the same damage.

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Quorvel::Testing {

using Random = std::mt19937_64;

/// Damages the file at a path in place. It answers whether the loader must see the damage: a file that is cut short
/// must not load as though it were complete.
struct Mutator {
    std::string name;
    std::function<bool(const std::string& path, Random& random)> apply;
};

/// Where the numbers of a byte format lie that are worth overwriting: counts, sizes and offsets.
using FieldFinder = std::function<std::vector<std::size_t>(const std::string& bytes)>;

/// What a byte mutator gives back to the format before it is written, e.g. a checksum that covers the damage.
using Sealer = std::function<std::string(std::string bytes)>;

/// Cuts the file short at any length. Cuts before `complete` must be refused; give 0 for a format that cannot tell
/// a cut at the end of a record from a complete file.
Mutator Truncation(std::size_t complete);

/// Changes, copies over and moves runs of bytes, then hands them to `seal`.
std::vector<Mutator> ByteMutators(const FieldFinder& fields, const Sealer& seal = {});

/// The starts of the size fields and of the payloads of a stream of chunks, each an id of two bytes and a size of
/// four, whose payloads may be further chunks. `start` is where the stream begins.
std::vector<std::size_t> FindChunkFields(const std::string& bytes, std::size_t start = 0);

/// Cuts a stream of chunks short at any length. A stream has no length of its own, so that a cut between two chunks
/// at its top cannot be seen; any other cut leaves a chunk shorter than its size, and must be refused.
Mutator ChunkTruncation();

/// Repeats, removes and reorders the chunks at the top of a stream of chunks.
Mutator ChunkOrder();

/// Removes, repeats, renames and moves elements and attributes, gives attributes values of the wrong type or huge
/// numbers, and damages the PNG images that the elements of a name hold in base64.
std::vector<Mutator> XmlMutators(const char* imageElementName);

/// Replaces numbers and quoted strings by others of another type or of huge size, and removes, repeats and nests
/// lines, in a text of a few tokens a line.
std::vector<Mutator> TextMutators();

/// Through the HDF5 library: rewrites the values of datasets and attributes, changes how many there are, their
/// types and their names, removes them, and swaps groups for datasets.
std::vector<Mutator> Hdf5Mutators();

/// Changes bytes, addresses and signatures inside the structures that libhdf5 alone reads: object headers, B-trees,
/// heaps and symbol tables. The library trusts them, and may crash, ask for any amount of memory or read for ever.
Mutator Hdf5StructureBytes();

}  // namespace Quorvel::Testing
