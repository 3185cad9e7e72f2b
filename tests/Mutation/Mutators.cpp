/*
 * Builds the mutators that damage a copy of a file as raw bytes, chunks, XML or text. A change
 * function works in memory on draws from the Random passed in, while OnBytes, OnXml and OnText do
 * the reading and writing around it; the truncations cut the file in place instead. The damage
 * depends on the order of the draws, so adding or moving one changes what an existing seed gives.
 * The two truncations alone can answer true; the other mutators answer false, because their damage
 * may leave a file that still loads.
 */
#include "Mutators.h"

#include <zlib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "NativeTools/StringTools.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {
namespace {

// The list must not be empty, since a remainder by zero is undefined. The result refers into the
// list, so it must not be used after the list changes.
template <class T>
const T& Pick(const std::vector<T>& choices, Random& random) {
    return choices[random() % choices.size()];
}

// Gives an index in [0, end). For an end of 0 it gives 0 without drawing, so callers still have to
// check that something lies there.
std::size_t Below(std::size_t end, Random& random) {
    return end == 0 ? 0 : random() % end;
}

/// Applies a change to the bytes of a file, then its seal.
Mutator OnBytes(std::string name, std::function<void(std::string&, Random&)> change, const Sealer& seal) {
    // The closure owns its copies of the change and the seal, because the mutator outlives the
    // call that made it.
    return {std::move(name), [change = std::move(change), seal](const std::string& path, Random& random) {
                std::string bytes = ReadFile(path);
                change(bytes, random);
                // The seal runs after the change, so that what it computes covers the damage.
                // Without one the bytes are written as they are.
                WriteFile(path, seal ? seal(std::move(bytes)) : bytes);
                return false;
            }};
}

void FlipBytes(std::string& bytes, Random& random) {
    if (bytes.empty()) return;
    for (int count = 1 + int(random() % 8); count > 0; --count) {
        // The mask lies in 1..255, so a step cannot leave its byte as it was, which a mask of 0
        // would do. Two steps with equal masks on one byte still cancel out.
        bytes[Below(bytes.size(), random)] ^= static_cast<char>(1 + random() % 255);
    }
}

/// Copies a run over another place, or inserts or removes one, which moves everything after it.
void SpliceBytes(std::string& bytes, Random& random) {
    if (bytes.empty()) return;
    const std::size_t from = Below(bytes.size(), random);
    // At least one byte follows `from`, so the run is not empty. With 10 bytes and `from` 8, a
    // drawn length of 40 becomes 2.
    const std::size_t length = std::min<std::size_t>(1 + random() % 64, bytes.size() - from);
    const std::string run = bytes.substr(from, length);
    const std::size_t to = Below(bytes.size(), random);
    switch (random() % 3) {
        // Near the end fewer bytes are replaced than the run holds, and the string grows: at 9 of
        // 10 bytes, a run of 2 replaces one byte and gives 11.
        case 0: bytes.replace(to, std::min(length, bytes.size() - to), run); break;
        case 1: bytes.insert(to, run); break;
        default: bytes.erase(from, length); break;
    }
}

/// Writes numbers that a count, size or offset must not be believed to hold.
void OverwriteNumbers(std::string& bytes, const FieldFinder& fields, Random& random) {
    // The fields are looked up once, before the first write, while the sizes that lead to them are
    // still intact. Overwriting keeps the length, so the offsets hold for all rounds.
    const std::vector<std::size_t> offsets = fields ? fields(bytes) : std::vector<std::size_t>();
    const auto size = static_cast<std::int64_t>(bytes.size());
    // The limits of 32 and 64 bits stand beside the file's own size, so that a check against the
    // real length is met at its edge too.
    const std::vector<std::int64_t> values = {0,          1,          -1,        INT32_MAX, INT32_MIN, 0x40000000,
                                              0x10000,    size,       size + 1,  -size,     INT64_MAX, INT64_MIN,
                                              UINT32_MAX, 0x7FFFFFF0, 1ll << 40, 0x20000000};
    for (int count = 1 + int(random() % 3); count > 0; --count) {
        // Three rounds in four aim at a known field. The others take any byte, as do all rounds
        // when there is no finder or it finds nothing.
        const std::size_t at =
            !offsets.empty() && random() % 4 != 0 ? Pick(offsets, random) : Below(bytes.size(), random);
        const std::size_t width = random() % 2 ? 4 : 8;
        // This also covers an empty file, where `at` is 0. The round is spent without a change.
        if (at + width > bytes.size()) continue;
        const std::int64_t value = Pick(values, random);
        // In four bytes INT64_MAX becomes 0xFFFFFFFF, which reads as -1, and 1ll << 40 becomes 0.
        std::memcpy(bytes.data() + at, &value, width);  // Little-endian: the low half for four bytes.
    }
}

}  // namespace

Mutator Truncation(std::size_t complete) {
    return {"truncate", [complete](const std::string& path, Random& random) {
                const std::string bytes = ReadFile(path);
                // The length is below the size, so at least one byte goes unless the file is
                // already empty.
                const std::size_t length = Below(bytes.size(), random);
                std::filesystem::resize_file(path, length);
                // With `complete` at 100 and a file of 120 bytes, a cut to 99 must be noticed and
                // a cut to 110 need not be.
                return length < complete;
            }};
}

std::vector<Mutator> ByteMutators(const FieldFinder& fields, const Sealer& seal) {
    return {
        OnBytes("flip", FlipBytes, seal),
        OnBytes("splice", SpliceBytes, seal),
        OnBytes(
            "numbers", [fields](std::string& bytes, Random& random) { OverwriteNumbers(bytes, fields, random); }, seal),
    };
}

// Lists offsets with parents before their children. For a chunk of 9 bytes that holds a chunk of
// 3, 15 bytes in all, it gives 2 and 6 for the outer one, then 8 and 12 for the inner one.
std::vector<std::size_t> FindChunkFields(const std::string& bytes, std::size_t start) {
    constexpr std::size_t HeaderSize = 6;
    std::vector<std::size_t> fields;
    // A run of chunks that fills [begin, end) exactly is taken for children; anything else for a payload of values.
    const auto walk = [&](auto& self, std::size_t begin, std::size_t end) -> bool {
        // The range is checked to its end before an offset is recorded, so a payload that merely
        // starts like a chunk adds nothing.
        std::vector<std::pair<std::size_t, std::size_t>> chunks;
        for (std::size_t at = begin; at < end;) {
            std::int32_t size = 0;
            // This check comes before the size is compared, since `end - at - HeaderSize` would
            // wrap around if less than a header were left.
            if (at + HeaderSize > end) return false;
            std::memcpy(&size, bytes.data() + at + 2, sizeof size);
            if (size < 0 || std::size_t(size) > end - at - HeaderSize) return false;
            chunks.emplace_back(at, std::size_t(size));
            at += HeaderSize + size;
        }
        for (const auto& [at, size] : chunks) {
            fields.push_back(at + 2);
            fields.push_back(at + HeaderSize);
            // The result is ignored, as false just means that the payload holds plain values. Each
            // level starts six bytes further in, so the recursion ends. The lambda is handed to
            // itself because it cannot name itself.
            if (size >= HeaderSize) self(self, at + HeaderSize, at + HeaderSize + size);
        }
        return true;
    };
    if (start < bytes.size()) walk(walk, start, bytes.size());
    // An empty chunk at the very end has its payload start one past the last byte. Dropping that
    // offset lets callers index the bytes with each result.
    std::erase_if(fields, [&](std::size_t at) { return at >= bytes.size(); });
    return fields;
}

namespace {

/// The runs of bytes of the chunks at the top of a stream; empty when the stream is not a run of whole chunks.
std::vector<std::string> SplitChunks(const std::string& bytes) {
    constexpr std::size_t HeaderSize = 6;
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < bytes.size();) {
        std::int32_t size = 0;
        // The chunks found so far are given up as well: ReorderChunks rebuilds the file from this
        // list, and a partial one would lose the tail.
        if (at + HeaderSize > bytes.size()) return {};
        std::memcpy(&size, bytes.data() + at + 2, sizeof size);
        if (size < 0 || std::size_t(size) > bytes.size() - at - HeaderSize) return {};
        // The header stays with its payload, so the pieces joined in order give the stream back.
        chunks.push_back(bytes.substr(at, HeaderSize + size));
        at += HeaderSize + size;
    }
    return chunks;
}

/// Repeats, removes, swaps or moves whole chunks, as a file of another version or a faulty writer might order them.
void ReorderChunks(std::string& bytes, Random& random) {
    std::vector<std::string> chunks = SplitChunks(bytes);
    if (chunks.size() < 2) return;
    for (int count = 1 + int(random() % 3); count > 0; --count) {
        const std::size_t at = Below(chunks.size(), random), other = Below(chunks.size(), random);
        switch (random() % 4) {
            // std::vector::insert allows the new value to be an element of the same vector.
            case 0: chunks.insert(chunks.begin() + std::ptrdiff_t(other), chunks[at]); break;
            case 1: chunks.erase(chunks.begin() + std::ptrdiff_t(at)); break;
            case 2: std::swap(chunks[at], chunks[other]); break;
            default:
                // Moves one chunk to the end: `at` = 1 turns A B C D into A C D B.
                std::rotate(chunks.begin() + std::ptrdiff_t(at), chunks.begin() + std::ptrdiff_t(at) + 1, chunks.end());
                break;
        }
        // Removals can take the last chunk. Another round would then index an empty vector.
        if (chunks.empty()) break;
    }
    bytes.clear();
    for (const std::string& chunk : chunks) bytes += chunk;
}

}  // namespace

Mutator ChunkTruncation() {
    return {"truncate", [](const std::string& path, Random& random) {
                const std::string bytes = ReadFile(path);
                // The sums rise strictly, because a chunk has at least its six header bytes, and
                // binary_search below needs them sorted. Chunks of 8 and 9 bytes give 0, 8 and 17:
                // a cut to 8 answers false, a cut to 7 true.
                std::vector<std::size_t> wholeLengths = {0};
                for (const std::string& chunk : SplitChunks(bytes))
                    wholeLengths.push_back(wholeLengths.back() + chunk.size());
                const std::size_t length = Below(bytes.size(), random);
                std::filesystem::resize_file(path, length);
                return !std::ranges::binary_search(wholeLengths, length);
            }};
}

Mutator ChunkOrder() {
    return OnBytes("chunk-order", ReorderChunks, {});
}

// XML ------------------------------------------------------------------------------------------------------------

namespace {

// Adds the descendants in document order but not the node itself, which keeps the root element out
// of reach of the changes. The handles point into the document and become stale when their node is
// removed.
void CollectElements(pugi::xml_node node, std::vector<pugi::xml_node>& elements) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        elements.push_back(child);
        CollectElements(child, elements);
    }
}

/// Parses the file, lets `change` damage the elements below the root, and writes it again.
Mutator OnXml(std::string name, std::function<void(std::vector<pugi::xml_node>&, Random&)> change) {
    return {std::move(name), [change = std::move(change)](const std::string& path, Random& random) {
                pugi::xml_document document;
                // A file that does not parse, or whose root has no child elements, is left as it
                // is.
                if (!document.load_file(path.c_str())) return false;
                std::vector<pugi::xml_node> elements;
                CollectElements(document.document_element(), elements);
                if (elements.empty()) return false;
                // A change may remove the last element, and the changes pick from the list without
                // checking it, so it is tested before each round.
                for (int count = 1 + int(random() % 3); count > 0 && !elements.empty(); --count)
                    change(elements, random);
                document.save_file(path.c_str());
                return false;
            }};
}

// The results are handles, not copies: writing through one changes the document.
std::vector<pugi::xml_attribute> GetAttributes(const std::vector<pugi::xml_node>& elements) {
    std::vector<pugi::xml_attribute> attributes;
    for (const pugi::xml_node element : elements) {
        for (const pugi::xml_attribute attribute : element.attributes()) attributes.push_back(attribute);
    }
    return attributes;
}

// Built once, as two of the values are very long. Several sit just past a limit: 2147483648 and
// -2147483649 for 32 signed bits, 4294967296 for 32 unsigned ones, 1e999 for a double. 1e308 fits
// a double but not a float.
const std::vector<std::string>& WrongValues() {
    static const std::vector<std::string> values = {
        "",
        "abc",
        "nan",
        "inf",
        "-inf",
        "1e999",
        "-1e999",
        "-1",
        "-2147483649",
        "2147483648",
        "4294967296",
        "1e308",
        "-1e308",
        "0x10",
        "true",
        "1,2,3",
        " 7 ",
        "1.5",
        "1 2 3 4 5",
        "2147483647",
        "-2147483648",
        "1e9",
        "99999999999999999999999999",
        std::string(100'000, '9'),
        std::string(20'000, '1') + " ",
    };
    return values;
}

void ChangeElement(std::vector<pugi::xml_node>& elements, Random& random) {
    pugi::xml_node element = Pick(elements, random);
    // Taken before the change, since the element may be gone after it and could no longer lead to
    // its document.
    const pugi::xml_node document = element.root();
    switch (random() % 5) {
        case 0: element.parent().remove_child(element); break;
        case 1: element.parent().insert_copy_after(element, element); break;
        case 2: element.set_name(Pick(elements, random).name()); break;
        case 3: element.set_name("Unknown"); break;
        default: {
            pugi::xml_node other = Pick(elements, random);
            // An element cannot move into itself or its own descendant. The walk goes up from the
            // target, itself included, and if it meets the element this round changes nothing.
            bool isInside = false;
            for (pugi::xml_node up = other; up; up = up.parent()) isInside |= up == element;
            if (!isInside) other.append_move(element);
            break;
        }
    }
    // Removing, copying and moving make the old list stale, so it is collected anew from the
    // document for the next round.
    elements.clear();
    for (const pugi::xml_node top : document.children()) {
        if (top.type() == pugi::node_element) CollectElements(top, elements);
    }
}

void ChangeAttribute(std::vector<pugi::xml_node>& elements, Random& random) {
    const std::vector<pugi::xml_attribute> attributes = GetAttributes(elements);
    if (attributes.empty()) return;
    pugi::xml_attribute attribute = Pick(attributes, random);
    // An attribute handle does not lead to its element, so the owner is searched for. Handles
    // compare by identity, not by name, and the attribute came from these same elements, so the
    // search succeeds.
    pugi::xml_node owner = *std::ranges::find_if(
        elements, [&](pugi::xml_node element) { return std::ranges::count(element.attributes(), attribute) > 0; });
    switch (random() % 3) {
        case 0: owner.remove_attribute(attribute); break;
        // Leaves two attributes of one name in an element, which XML forbids.
        case 1: owner.append_copy(attribute); break;
        default: attribute.set_name(Pick(attributes, random).name()); break;
    }
}

void ChangeValue(std::vector<pugi::xml_node>& elements, Random& random) {
    const std::vector<pugi::xml_attribute> attributes = GetAttributes(elements);
    // Attributes are chosen three times in four if there are any; otherwise the text of an element
    // is replaced.
    if (!attributes.empty() && random() % 4 != 0) {
        pugi::xml_attribute attribute = Pick(attributes, random);
        attribute.set_value(Pick(WrongValues(), random).c_str());
    } else {
        Pick(elements, random).text().set(Pick(WrongValues(), random).c_str());
    }
}

// Needs four bytes from `at` on. 00 00 40 01 gives 16385. The casts come before the shifts, as a
// byte would otherwise be promoted to a signed int.
std::uint32_t ReadBigEndian(const bstring& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

void WriteBigEndian(bstring& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(value >> (24 - 8 * k));
}

/// Changes the size in the header of a PNG image, or bytes of another chunk, and gives the chunk a checksum that
/// covers the change, so that the decoder is the one to see it.
void DamagePng(bstring& png, Random& random) {
    constexpr std::size_t SignatureSize = 8, ChunkHeaderSize = 8, ChecksumSize = 4;
    std::vector<std::size_t> chunks;
    // The loop condition leaves room for a header and a checksum, so the subtraction below cannot
    // wrap around. The walk ends at the first chunk that does not fit and keeps those before it.
    for (std::size_t at = SignatureSize; at + ChunkHeaderSize + ChecksumSize <= png.size();) {
        const std::size_t length = ReadBigEndian(png, at);
        if (length > png.size() - at - ChunkHeaderSize - ChecksumSize) break;
        chunks.push_back(at);
        at += ChunkHeaderSize + length + ChecksumSize;
    }
    if (chunks.empty()) return;
    const bool isHeader = random() % 2 == 0;
    const std::size_t chunk = isHeader ? chunks.front() : chunks[random() % chunks.size()];
    const std::size_t length = ReadBigEndian(png, chunk), data = chunk + ChunkHeaderSize;
    // The first chunk of a PNG starts with the width and then the height, four bytes each. If it
    // is too short for both, its bytes are damaged like those of another chunk.
    if (isHeader && length >= 8) {
        static const std::vector<std::uint32_t> sizes = {0, 1, 3, 16384, 16385, 65536, 1'000'000, 0x7FFFFFFF};
        WriteBigEndian(png, data, sizes[random() % sizes.size()]);
        WriteBigEndian(png, data + 4, sizes[random() % sizes.size()]);
    } else if (length > 0) {
        for (int count = 1 + int(random() % 4); count > 0; --count)
            png[data + random() % length] ^= static_cast<unsigned char>(1 + random() % 255);
    }
    // A PNG checksum covers the type and the data but not the length. For a chunk at 8 with 13
    // bytes of data, it runs over the 17 bytes from 12 on and is stored at 29.
    const auto checksum = std::uint32_t(crc32_z(0, png.data() + chunk + 4, 4 + length));
    WriteBigEndian(png, data + length, checksum);
}

/// Damages the image that an element holds in base64.
void ChangeImage(std::vector<pugi::xml_node>& elements, Random& random, const char* elementName) {
    // Damages each element of that name, not a random one, so several rounds of OnXml damage the
    // same images again.
    for (pugi::xml_node element : elements) {
        if (std::string_view(element.name()) != elementName) continue;
        bstring png;
        FromBase64(element.text().get(), png);
        DamagePng(png, random);
        element.text().set(ToBase64(png.data(), std::uint32_t(png.size())).c_str());
    }
}

}  // namespace

// The lambda keeps the pointer, not the text, so the name must outlive the mutators; a string
// literal does.
std::vector<Mutator> XmlMutators(const char* imageElementName) {
    return {OnXml("xml-element", ChangeElement), OnXml("xml-attribute", ChangeAttribute),
            OnXml("xml-value", ChangeValue),
            OnXml("xml-image", [imageElementName](std::vector<pugi::xml_node>& elements, Random& random) {
                ChangeImage(elements, random, imageElementName);
            })};
}

// Text -----------------------------------------------------------------------------------------------------------

namespace {

Mutator OnText(std::string name, std::function<void(std::string&, Random&)> change) {
    return OnBytes(std::move(name), std::move(change), {});
}

void ChangeTokens(std::string& text, Random& random) {
    // Quoted strings come first, so digits inside quotes are not tokens of their own: 'a1',
    // -2.5e3, True gives three tokens. An escaped quote does not end a string.
    static const std::regex token(R"('(?:[^'\\]|\\.)*'|-?[0-9][0-9.eE+-]*|\b(?:True|False|None)\b)");
    static const std::vector<std::string> replacements = {
        "1e999",
        "-1e999",
        "nan",
        "inf",
        "99999999999999999999999999",
        "-2147483649",
        "'x'",
        "''",
        "None",
        "True",
        "(1, 2)",
        "[]",
        "{}",
        "10**10**10",
        std::string(5'000, '9'),
        "'" + std::string(100'000, 'a') + "'",
        "-0.0",
        "-1",
        "7",
        "255",
        "65536",
        "1000000000",
        "2147483647",
        "()",
        "b'x'",
        "{'a': 1}",
        "1j",
    };
    // Offsets rather than iterators, because replacing text would invalidate iterators into it.
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), token); match != std::sregex_iterator(); ++match)
        found.emplace_back(match->position(), match->length());
    if (found.empty()) return;
    for (int count = 1 + int(random() % 3); count > 0; --count) {
        const auto [at, length] = Pick(found, random);
        if (at + length > text.size()) continue;
        text.replace(at, length, Pick(replacements, random));
        const std::size_t cut = at;  // clang 14 cannot capture a structured binding
        // A replacement of another length shifts what follows, so entries from there on are
        // dropped. Matches are found from left to right, so the earlier ones stay valid: with
        // tokens at 0, 5 and 9, replacing the one at 5 leaves 0.
        found.erase(std::ranges::find_if(found, [cut](const auto& entry) { return entry.first >= cut; }), found.end());
        if (found.empty()) return;
    }
}

void ChangeLines(std::string& text, Random& random) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    if (lines.empty()) return;
    const std::size_t at = Below(lines.size(), random);
    switch (random() % 4) {
        case 0: lines.erase(lines.begin() + std::ptrdiff_t(at)); break;
        case 1: lines.insert(lines.begin() + std::ptrdiff_t(at), lines[at]); break;
        case 2: std::swap(lines[at], lines[Below(lines.size(), random)]); break;
        default: {
            // The depth lies in 10..5009 and puts a parser's recursion to the test. A depth of 10
            // gives a line of 23 characters: ten opening parentheses, "1,", ten closing ones and a
            // comma.
            const std::size_t depth = 10 + random() % 5'000;
            lines.insert(lines.begin() + std::ptrdiff_t(at),
                         std::string(depth, '(') + "1," + std::string(depth, ')') + ",");
            break;
        }
    }
    text.clear();
    // Each line ends in a newline here, so a text without a final one gains it.
    for (const std::string& line : lines) text += line + '\n';
}

}  // namespace

std::vector<Mutator> TextMutators() {
    return {OnText("text-token", ChangeTokens), OnText("text-line", ChangeLines)};
}

}  // namespace Quorvel::Testing
