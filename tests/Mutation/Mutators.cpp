#include "Mutators.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {
namespace {

template <class T>
const T& Pick(const std::vector<T>& choices, Random& random) {
    return choices[random() % choices.size()];
}

std::size_t Below(std::size_t end, Random& random) {
    return end == 0 ? 0 : random() % end;
}

/// Applies a change to the bytes of a file, then its seal.
Mutator OnBytes(std::string name, std::function<void(std::string&, Random&)> change, const Sealer& seal) {
    return {std::move(name), [change = std::move(change), seal](const std::string& path, Random& random) {
                std::string bytes = ReadFile(path);
                change(bytes, random);
                WriteFile(path, seal ? seal(std::move(bytes)) : bytes);
                return false;
            }};
}

void FlipBytes(std::string& bytes, Random& random) {
    if (bytes.empty()) return;
    for (int count = 1 + int(random() % 8); count > 0; --count) {
        bytes[Below(bytes.size(), random)] ^= static_cast<char>(1 + random() % 255);
    }
}

/// Copies a run over another place, or inserts or removes one, which moves everything after it.
void SpliceBytes(std::string& bytes, Random& random) {
    if (bytes.empty()) return;
    const std::size_t from = Below(bytes.size(), random);
    const std::size_t length = std::min<std::size_t>(1 + random() % 64, bytes.size() - from);
    const std::string run = bytes.substr(from, length);
    const std::size_t to = Below(bytes.size(), random);
    switch (random() % 3) {
        case 0: bytes.replace(to, std::min(length, bytes.size() - to), run); break;
        case 1: bytes.insert(to, run); break;
        default: bytes.erase(from, length); break;
    }
}

/// Writes numbers that a count, size or offset must not be believed to hold.
void OverwriteNumbers(std::string& bytes, const FieldFinder& fields, Random& random) {
    const std::vector<std::size_t> offsets = fields ? fields(bytes) : std::vector<std::size_t>();
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::vector<std::int64_t> values = {0,          1,          -1,        INT32_MAX, INT32_MIN, 0x40000000,
                                              0x10000,    size,       size + 1,  -size,     INT64_MAX, INT64_MIN,
                                              UINT32_MAX, 0x7FFFFFF0, 1ll << 40, 0x20000000};
    for (int count = 1 + int(random() % 3); count > 0; --count) {
        const std::size_t at =
            !offsets.empty() && random() % 4 != 0 ? Pick(offsets, random) : Below(bytes.size(), random);
        const std::size_t width = random() % 2 ? 4 : 8;
        if (at + width > bytes.size()) continue;
        const std::int64_t value = Pick(values, random);
        std::memcpy(bytes.data() + at, &value, width);  // Little-endian: the low half for four bytes.
    }
}

}  // namespace

Mutator Truncation(std::size_t complete) {
    return {"truncate", [complete](const std::string& path, Random& random) {
                const std::string bytes = ReadFile(path);
                const std::size_t length = Below(bytes.size(), random);
                std::filesystem::resize_file(path, length);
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

std::vector<std::size_t> FindChunkFields(const std::string& bytes, std::size_t start) {
    constexpr std::size_t HeaderSize = 6;
    std::vector<std::size_t> fields;
    // A run of chunks that fills [begin, end) exactly is taken for children; anything else for a payload of values.
    const auto walk = [&](auto& self, std::size_t begin, std::size_t end) -> bool {
        std::vector<std::pair<std::size_t, std::size_t>> chunks;
        for (std::size_t at = begin; at < end;) {
            std::int32_t size = 0;
            if (at + HeaderSize > end) return false;
            std::memcpy(&size, bytes.data() + at + 2, sizeof size);
            if (size < 0 || std::size_t(size) > end - at - HeaderSize) return false;
            chunks.emplace_back(at, std::size_t(size));
            at += HeaderSize + size;
        }
        for (const auto& [at, size] : chunks) {
            fields.push_back(at + 2);
            fields.push_back(at + HeaderSize);
            if (size >= HeaderSize) self(self, at + HeaderSize, at + HeaderSize + size);
        }
        return true;
    };
    if (start < bytes.size()) walk(walk, start, bytes.size());
    std::erase_if(fields, [&](std::size_t at) { return at >= bytes.size(); });
    return fields;
}

// XML ------------------------------------------------------------------------------------------------------------

namespace {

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
                if (!document.load_file(path.c_str())) return false;
                std::vector<pugi::xml_node> elements;
                CollectElements(document.document_element(), elements);
                if (elements.empty()) return false;
                for (int count = 1 + int(random() % 3); count > 0 && !elements.empty(); --count)
                    change(elements, random);
                document.save_file(path.c_str());
                return false;
            }};
}

std::vector<pugi::xml_attribute> GetAttributes(const std::vector<pugi::xml_node>& elements) {
    std::vector<pugi::xml_attribute> attributes;
    for (const pugi::xml_node element : elements) {
        for (const pugi::xml_attribute attribute : element.attributes()) attributes.push_back(attribute);
    }
    return attributes;
}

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
    const pugi::xml_node document = element.root();
    switch (random() % 5) {
        case 0: element.parent().remove_child(element); break;
        case 1: element.parent().insert_copy_after(element, element); break;
        case 2: element.set_name(Pick(elements, random).name()); break;
        case 3: element.set_name("Unknown"); break;
        default: {
            pugi::xml_node other = Pick(elements, random);
            bool isInside = false;
            for (pugi::xml_node up = other; up; up = up.parent()) isInside |= up == element;
            if (!isInside) other.append_move(element);
            break;
        }
    }
    elements.clear();
    for (const pugi::xml_node top : document.children()) {
        if (top.type() == pugi::node_element) CollectElements(top, elements);
    }
}

void ChangeAttribute(std::vector<pugi::xml_node>& elements, Random& random) {
    const std::vector<pugi::xml_attribute> attributes = GetAttributes(elements);
    if (attributes.empty()) return;
    pugi::xml_attribute attribute = Pick(attributes, random);
    pugi::xml_node owner = *std::ranges::find_if(
        elements, [&](pugi::xml_node element) { return std::ranges::count(element.attributes(), attribute) > 0; });
    switch (random() % 3) {
        case 0: owner.remove_attribute(attribute); break;
        case 1: owner.append_copy(attribute); break;
        default: attribute.set_name(Pick(attributes, random).name()); break;
    }
}

void ChangeValue(std::vector<pugi::xml_node>& elements, Random& random) {
    const std::vector<pugi::xml_attribute> attributes = GetAttributes(elements);
    if (!attributes.empty() && random() % 4 != 0) {
        pugi::xml_attribute attribute = Pick(attributes, random);
        attribute.set_value(Pick(WrongValues(), random).c_str());
    } else {
        Pick(elements, random).text().set(Pick(WrongValues(), random).c_str());
    }
}

}  // namespace

std::vector<Mutator> XmlMutators() {
    return {OnXml("xml-element", ChangeElement), OnXml("xml-attribute", ChangeAttribute),
            OnXml("xml-value", ChangeValue)};
}

// Text -----------------------------------------------------------------------------------------------------------

namespace {

Mutator OnText(std::string name, std::function<void(std::string&, Random&)> change) {
    return OnBytes(std::move(name), std::move(change), {});
}

void ChangeTokens(std::string& text, Random& random) {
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
        "()",
        "b'x'",
        "{'a': 1}",
        "1j",
    };
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), token); match != std::sregex_iterator(); ++match)
        found.emplace_back(match->position(), match->length());
    if (found.empty()) return;
    for (int count = 1 + int(random() % 3); count > 0; --count) {
        const auto [at, length] = Pick(found, random);
        if (at + length > text.size()) continue;
        text.replace(at, length, Pick(replacements, random));
        found.erase(std::ranges::find_if(found, [&](const auto& entry) { return entry.first >= at; }), found.end());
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
            const std::size_t depth = 10 + random() % 5'000;
            lines.insert(lines.begin() + std::ptrdiff_t(at),
                         std::string(depth, '(') + "1," + std::string(depth, ')') + ",");
            break;
        }
    }
    text.clear();
    for (const std::string& line : lines) text += line + '\n';
}

}  // namespace

std::vector<Mutator> TextMutators() {
    return {OnText("text-token", ChangeTokens), OnText("text-line", ChangeLines)};
}

}  // namespace Quorvel::Testing
