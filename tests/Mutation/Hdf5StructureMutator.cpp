// Damage to the structures of an HDF5 file that the library alone reads (object headers, B-trees, heaps, symbol
// tables), byte by byte: the library trusts them, so it is what a process that reads the file first must catch.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "Mutators.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {
namespace {

constexpr std::string_view Signatures[] = {"TREE", "HEAP", "SNOD", "GCOL", "OHDR", "OCHK", "BTHD", "BTIN",
                                           "BTLF", "FRHP", "FHDB", "FHIB", "FSHD", "FSSE", "SMTB", "SMLI"};

/// A run of bytes that holds one structure.
struct Region {
    std::size_t start;
    std::size_t length;
};

uint64_t ReadLittle(const std::string& bytes, std::size_t at, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

/// Structures that begin with a signature: their first bytes, up to those of the next structure.
void AddSigned(const std::string& bytes, std::vector<Region>& spans) {
    constexpr std::size_t Window = 96;
    for (const std::string_view signature : Signatures) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
            spans.push_back({at, std::min(Window, bytes.size() - at)});
        }
    }
}

/// The object headers of version 1, which have no signature, found by their prefix wherever one is aligned as the
/// library places them: a version of 1, a handful of messages and references, and a size within the file. Each
/// gives its prefix and messages.
void AddObjectHeaders(const std::string& bytes, std::vector<Region>& spans) {
    constexpr std::size_t PrefixSize = 16;
    for (std::size_t at = 0; at + PrefixSize <= bytes.size(); at += 8) {
        if (bytes[at] != 1 || bytes[at + 1] != 0) continue;
        const uint64_t messages = ReadLittle(bytes, at + 2, 2), references = ReadLittle(bytes, at + 4, 4);
        const uint64_t size = ReadLittle(bytes, at + 8, 4);
        if (messages == 0 || messages > 64 || references == 0 || references > 16 || size == 0) continue;
        if (size > bytes.size() - at - PrefixSize) continue;
        spans.push_back({at, std::size_t(PrefixSize + size)});
    }
}

}  // namespace

Mutator Hdf5StructureBytes() {
    return {"structure bytes", [](const std::string& path, Random& random) {
                std::string bytes = ReadFile(path);
                std::vector<Region> spans;
                AddSigned(bytes, spans);
                AddObjectHeaders(bytes, spans);
                if (spans.empty()) return false;
                // One to twelve changes, each inside a structure and of a kind that the library meets in a damaged
                // file: a byte of any value, an address that leads to another structure, or the signature of a
                // structure where another kind of structure, or none, stands.
                for (uint64_t change = random() % 12 + 1; change > 0; --change) {
                    const Region span = spans[random() % spans.size()];
                    const std::size_t at = span.start + random() % span.length;
                    switch (random() % 3) {
                        case 0: {
                            constexpr uint8_t Values[] = {0x00, 0x01, 0x02, 0x08, 0x7f, 0x80, 0xfe, 0xff};
                            bytes[at] = char(random() % 2 ? Values[random() % std::size(Values)] : uint8_t(random()));
                            break;
                        }
                        case 1: {
                            const uint64_t address = spans[random() % spans.size()].start + random() % 3 * 8;
                            for (std::size_t i = 0; i < 8 && at + i < bytes.size(); ++i) {
                                bytes[at + i] = char(address >> (8 * i));
                            }
                            break;
                        }
                        default: {
                            const std::string_view signature = Signatures[random() % std::size(Signatures)];
                            const std::size_t place = random() % 2 ? span.start : at;
                            bytes.replace(place, std::min(signature.size(), bytes.size() - place),
                                          signature.substr(0, bytes.size() - place));
                        }
                    }
                }
                std::filesystem::remove(path);
                WriteFile(path, bytes);
                return false;
            }};
}

}  // namespace Quorvel::Testing
