/*
 * Writes a scene as text: a line with the entry and the quoted name of each node, then its
 * parameters in their order. An array has a line with its counts and type, followed by the numbers
 * of all its keys. These are formatted in parallel, each block of lines into a string of its own,
 * and joined in order, so the text does not depend on the timing of threads.
 */
#include "Platform/Arnold/Renderer/Dump.h"

#include <fmt/format.h>

#include <charconv>

#include "NativeTools/ParallelFor.h"

namespace Arnold {
namespace {

constexpr int NumbersPerLine = 12;
constexpr int LinesPerBlock = 1024;

/// With the escapes of JSON.
std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += static_cast<unsigned char>(c) < ' ' ? fmt::format("\\u{:04x}", int{c}) : std::string(1, c);
    }
    return quoted + '"';
}

template <class Number>
void AppendLine(std::string& text, std::span<const Number> numbers) {
    // With the space before the first number, this makes an indent of four.
    text += "   ";
    for (const Number number : numbers) {
        // The first character is the space, and the other 31 have room for any int, unsigned or
        // float in its shortest form, which reads back as the same value.
        char digits[32] = {' '};
        text.append(digits, std::to_chars(digits + 1, std::end(digits), number).ptr);
    }
    text += '\n';
}

template <class Number>
void AppendNumbers(std::string& text, const AtArray& array) {
    // Counts components, not elements: 5 vectors with 2 keys are 30 numbers, which take (30 + 11)
    // / 12 = 3 lines, the last with 6.
    const std::size_t count =
        std::size_t{array.GetElementCount()} * array.GetKeyCount() * array.GetType().componentCount;
    const std::span numbers(static_cast<const Number*>(array.GetData()), count);
    const int lineCount = static_cast<int>((count + NumbersPerLine - 1) / NumbersPerLine);

    // A string for each block lets the threads write without a lock.
    std::vector<std::string> blocks(Quorvel::GetBlockCount(0, lineCount, LinesPerBlock));
    Quorvel::ParallelForBlocks(0, lineCount, LinesPerBlock, [&](int block, int firstLine, int lastLine) {
        for (int line = firstLine; line < lastLine; ++line) {
            const std::span rest = numbers.subspan(std::size_t{NumbersPerLine} * line);
            AppendLine(blocks[block], rest.first(std::min<std::size_t>(rest.size(), NumbersPerLine)));
        }
    });
    // The exchange frees each block once it is appended, so the text is not held twice in full.
    for (std::string& block : blocks) text += std::exchange(block, {});
}

void AppendArray(std::string& text, const std::string& name, const AtArray& array) {
    text += fmt::format("  {} {} {} {}\n", name, array.GetElementCount(), array.GetKeyCount(), array.GetType().name);
    // Integers must be read as such, as their bits would give other numbers as floats. The
    // remaining types are written as floats, component by component.
    switch (array.GetType().code) {
        case AI_TYPE_INT: return AppendNumbers<int>(text, array);
        case AI_TYPE_UINT: return AppendNumbers<unsigned>(text, array);
        default: return AppendNumbers<float>(text, array);
    }
}

void AppendParameter(std::string& text, const AtNode::Parameter& parameter) {
    // Comes before the value, and also stands for a declared array that is still null. A null
    // array without a declaration leaves no trace.
    if (!parameter.declaration.empty()) text += fmt::format("  declare {} {}\n", parameter.name, parameter.declaration);
    if (const auto* string = std::get_if<std::string>(&parameter.value))
        text += fmt::format("  {} {}\n", parameter.name, Quote(*string));
    else if (const auto* number = std::get_if<float>(&parameter.value))
        text += fmt::format("  {} {}\n", parameter.name, *number);
    else if (const auto& array = std::get<std::unique_ptr<AtArray>>(parameter.value))
        AppendArray(text, parameter.name, *array);
}

}  // namespace

std::string DumpNodes(const AtUniverse& universe) {
    std::string text;
    for (const AtNode& node : universe.nodes) {
        text += fmt::format("{} {}\n", node.entry, Quote(node.name));
        for (const AtNode::Parameter& parameter : node.parameters) AppendParameter(text, parameter);
    }
    return text;
}

}  // namespace Arnold
