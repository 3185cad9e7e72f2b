/*
 * Holds a whole file as one byte string, read and patched at absolute offsets. Groups and data
 * blocks share one layout, an eight-byte count followed by the content, and a reference's top bit
 * marks data. Appended blocks stay unreachable until Set writes the returned reference into a
 * field, which Field can locate.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {

/// The groups and data blocks of a sound Ogawa file, seen and changed without the code under test.
struct RawOgawa {
    static constexpr uint64_t DataBit = uint64_t(1) << 63;
    static constexpr uint64_t RootField = 8;

    explicit RawOgawa(const std::string& path) : bytes(ReadFile(path)) {}

    uint64_t Get(uint64_t offset) const {
        uint64_t value;
        // Copied as bytes, since the offset need not be aligned for a uint64_t.
        std::memcpy(&value, &bytes.at(offset), sizeof value);
        return value;
    }

    void Set(uint64_t offset, uint64_t value) { std::memcpy(&bytes.at(offset), &value, sizeof value); }

    /// Where the reference lies that is reached from the root group through these children.
    uint64_t Field(std::initializer_list<int> path) const {
        uint64_t field = RootField;
        // With the root group at 100, the path {2} gives 100 + 8 + 16 = 124, past the count and
        // two references.
        for (const int child : path) field = Get(field) + 8 + 8 * child;
        return field;
    }

    std::vector<uint64_t> Children(uint64_t group) const {
        // Reference 0 is an empty group, with no count to read.
        std::vector<uint64_t> children(group == 0 ? 0 : Get(group));
        for (size_t i = 0; i < children.size(); ++i) children[i] = Get(group + 8 + 8 * i);
        return children;
    }

    std::string Data(uint64_t reference) const {
        const uint64_t offset = reference & ~DataBit;
        return offset == 0 ? "" : bytes.substr(offset + 8, Get(offset));
    }

    uint64_t AppendData(const std::string& data) { return DataBit | Append(data.size(), data); }

    uint64_t AppendGroup(const std::vector<uint64_t>& children) {
        return Append(children.size(), {reinterpret_cast<const char*>(children.data()), 8 * children.size()});
    }

    // The count is in children for a group but in bytes for data, so it comes apart from the
    // content.
    uint64_t Append(uint64_t count, std::string_view content) {
        const uint64_t offset = bytes.size();
        bytes.append(reinterpret_cast<const char*>(&count), sizeof count).append(content);
        return offset;
    }

    std::string bytes;
};

}  // namespace Quorvel::Testing
