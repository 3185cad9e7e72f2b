#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Quorvel::Testing {

/// The identifiers that libhdf5 holds open for its callers, of every kind: files, groups, datasets and attributes,
/// and the datatypes, dataspaces, property lists and error stacks that belong to no file. The library and its C++
/// interface hold some of their own from the start, so a case is judged by what it leaves open of what it opened.
struct Hdf5Identifiers {
    /// The open files and objects in them, and where the numbering of each kind of the others stands.
    static Hdf5Identifiers Count();

    /// What is open now that was opened since `before`, and is not closed, by kind ("dataspaces 1000"); empty when
    /// nothing is.
    std::string DescribeChangeSince(const Hdf5Identifiers& before) const;

    std::array<int64_t, 4> objects{};  ///< Files, groups, datasets, attributes.
    std::array<int64_t, 4> serials{};  ///< The next of datatypes, dataspaces, property lists, error stacks.
};

}  // namespace Quorvel::Testing
