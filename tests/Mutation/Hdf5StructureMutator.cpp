// Damage to the structures of an HDF5 file that the library alone reads (object headers, B-trees, heaps, symbol
// tables), byte by byte: the library trusts them, so it is what a process that reads the file first must catch.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "Mutators.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {
namespace {

uint64_t ReadLittle(const std::string& bytes, std::size_t at, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

constexpr std::string_view Signatures[] = {"TREE", "HEAP", "SNOD", "GCOL", "OHDR", "OCHK", "BTHD", "BTIN",
                                           "BTLF", "FRHP", "FHDB", "FHIB", "FSHD", "FSSE", "SMTB", "SMLI"};

/// A run of bytes that holds one structure, and where the checksum over them is, if it has one.
struct Region {
    std::size_t start;
    std::size_t length;
    std::size_t checksum = std::string::npos;
};

/// The checksum of the newer structures: Jenkins' lookup3 hash, one byte at a time, with no start value.
uint32_t Lookup3(std::string_view key) {
    const auto rotate = [](uint32_t x, int k) { return x << k | x >> (32 - k); };
    uint32_t a, b, c;
    a = b = c = 0xdeadbeef + uint32_t(key.size());
    const auto byte = [&](std::size_t i, int shift) { return uint32_t(uint8_t(key[i])) << shift; };
    std::size_t at = 0;
    for (; key.size() - at > 12; at += 12) {
        a += byte(at, 0) + byte(at + 1, 8) + byte(at + 2, 16) + byte(at + 3, 24);
        b += byte(at + 4, 0) + byte(at + 5, 8) + byte(at + 6, 16) + byte(at + 7, 24);
        c += byte(at + 8, 0) + byte(at + 9, 8) + byte(at + 10, 16) + byte(at + 11, 24);
        a -= c, a ^= rotate(c, 4), c += b;
        b -= a, b ^= rotate(a, 6), a += c;
        c -= b, c ^= rotate(b, 8), b += a;
        a -= c, a ^= rotate(c, 16), c += b;
        b -= a, b ^= rotate(a, 19), a += c;
        c -= b, c ^= rotate(b, 4), b += a;
    }
    const std::size_t rest = key.size() - at;
    if (rest == 0) return c;
    uint32_t words[3] = {0, 0, 0};
    for (std::size_t i = 0; i < rest; ++i) words[i / 4] += byte(at + i, int(i % 4) * 8);
    a += words[0], b += words[1], c += words[2];
    c ^= b, c -= rotate(b, 14);
    a ^= c, a -= rotate(c, 11);
    b ^= a, b -= rotate(a, 25);
    c ^= b, c -= rotate(b, 16);
    a ^= c, a -= rotate(c, 4);
    b ^= a, b -= rotate(a, 14);
    c ^= b, c -= rotate(b, 24);
    return c;
}

/// Where the checksum of the structure that starts at `start` is: the first place within reach whose four bytes are
/// the checksum of all before it. A structure that has one is read only where it matches, so a change that leaves it
/// as it was is no change that the library meets in a file damaged inside.
std::size_t FindChecksum(const std::string& bytes, std::size_t start) {
    constexpr std::size_t Reach = 1024, SmallestStructure = 8;
    for (std::size_t at = start + SmallestStructure; at + 4 <= bytes.size() && at <= start + Reach; ++at) {
        if (Lookup3(std::string_view(bytes).substr(start, at - start)) == uint32_t(ReadLittle(bytes, at, 4))) return at;
    }
    return std::string::npos;
}

/// Gives each structure that has a checksum the one of what it now holds, as a writer that damaged it would.
void Reseal(std::string& bytes, const std::vector<Region>& spans) {
    for (const Region& span : spans) {
        if (span.checksum == std::string::npos) continue;
        const uint32_t sum = Lookup3(std::string_view(bytes).substr(span.start, span.checksum - span.start));
        for (int i = 0; i < 4; ++i) bytes[span.checksum + i] = char(sum >> (8 * i));
    }
}

/// Structures that begin with a signature: their first bytes, or all of them up to their checksum where they have
/// one.
void AddSigned(const std::string& bytes, std::vector<Region>& spans) {
    constexpr std::size_t Window = 96;
    for (const std::string_view signature : Signatures) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
            const std::size_t checksum = FindChecksum(bytes, at);
            spans.push_back(
                {at, checksum != std::string::npos ? checksum - at : std::min(Window, bytes.size() - at), checksum});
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
    // The structures of each file that is damaged, which is most often the same seed again: finding the checksums
    // takes longer than the damage.
    const auto found = std::make_shared<std::map<std::string, std::vector<Region>>>();
    return {"structure bytes", [found](const std::string& path, Random& random) {
                std::string bytes = ReadFile(path);
                auto [known, isNew] = found->try_emplace(bytes);
                if (isNew) {
                    AddSigned(bytes, known->second);
                    AddObjectHeaders(bytes, known->second);
                }
                const std::vector<Region>& spans = known->second;
                if (spans.empty()) return false;
                // One to twelve changes, each inside a structure and of a kind that the library meets in a damaged
                // file: a byte of any value, an address that leads to another structure, or the signature of a
                // structure where another kind of structure, or none, stands.
                for (uint64_t change = random() % 12 + 1; change > 0; --change) {
                    const Region span = spans[random() % spans.size()];
                    const std::size_t at = span.start + random() % span.length;
                    switch (random() % 4) {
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
                        case 2: {
                            // A length, size or count beyond the file, in a field where the library keeps one.
                            constexpr uint64_t Huge[] = {uint64_t(1) << 31, uint64_t(1) << 40, ~uint64_t(0) >> 1,
                                                         ~uint64_t(0)};
                            const std::size_t field = span.start + (at - span.start) / 8 * 8;
                            const uint64_t value = Huge[random() % std::size(Huge)];
                            for (std::size_t i = 0; i < 8 && field + i < span.start + span.length; ++i)
                                bytes[field + i] = char(value >> (8 * i));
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
                Reseal(bytes, spans);
                std::filesystem::remove(path);
                WriteFile(path, bytes);
                return false;
            }};
}

}  // namespace Quorvel::Testing
