#include "NativeTools/StringTools.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "NativeTools/Platform.h"

namespace Quorvel {
namespace {

template <class Char>
using String = std::basic_string<Char>;
template <class Char>
using View = std::basic_string_view<Char>;

template <class Char>
View<Char> Trim(View<Char> text, View<Char> characters) {
    const std::size_t last = text.find_last_not_of(characters);
    if (last == text.npos) return text.substr(0, 0);
    const std::size_t first = text.find_first_not_of(characters);
    return text.substr(first, last + 1 - first);
}

template <class Char>
String<Char> ReplaceAll(View<Char> text, View<Char> from, View<Char> to) {
    QV_REQUIRE_ARGUMENT(!from.empty());
    String<Char> result;
    for (std::size_t found; (found = text.find(from)) != text.npos; text.remove_prefix(found + from.size())) {
        result.append(text.substr(0, found)).append(to);
    }
    return result.append(text);
}

template <class Char>
String<Char> CombinePaths(View<Char> first, View<Char> second) {
    constexpr Char WhiteSpace[] = {' ', '\t', '\r', '\n', '\0'};
    constexpr Char Separator = static_cast<Char>(DirectorySeparator());
    String<Char> path(Trim<Char>(first, WhiteSpace));
    second = Trim<Char>(second, WhiteSpace);
    if (!path.empty() && !second.empty() && path.back() != Separator) path += Separator;
    return path.append(second);
}

template <class Char>
bool AreEqual(const Char* first, const Char* second) {
    return first != nullptr && second != nullptr ? View<Char>(first) == second : first == second;
}

template <class Char, class Print>
String<Char> Vprintf(Print print, const Char* format, std::va_list arguments) {
    constexpr std::size_t FirstSize = 256;
    constexpr std::size_t MaxSize = 16384;
    for (std::size_t size = FirstSize;; size *= 2) {
        String<Char> buffer(size, Char());
        std::va_list attempt;
        va_copy(attempt, arguments);
        const int length = print(buffer.data(), size, format, attempt);
        va_end(attempt);
        if ((length >= 0 && static_cast<std::size_t>(length) < size) || size == MaxSize) return buffer.c_str();
    }
}

template <class Char>
String<Char> ReadText(std::basic_istream<Char>& stream) {
    String<Char> text;
    for (String<Char> line; std::getline(stream, line);) text.append(line).append({Char('\r'), Char('\n')});
    return text;
}

template <class Char>
void ReadLines(std::basic_istream<Char>& stream, std::vector<String<Char>>& lines) {
    for (String<Char> line; std::getline(stream, line);) lines.push_back(line);
}

template <class Char>
void WriteLines(std::basic_ostream<Char>& stream, const std::vector<String<Char>>& lines) {
    for (auto line = lines.begin(); line != lines.end() && stream.good(); ++line) stream << *line << std::endl;
}

}  // namespace

std::string_view Trim_(std::string_view text, std::string_view characters) {
    return Trim(text, characters);
}

std::wstring_view Trim_(std::wstring_view text, std::wstring_view characters) {
    return Trim(text, characters);
}

std::string ReplaceAll_(std::string_view text, std::string_view from, std::string_view to) {
    return ReplaceAll(text, from, to);
}

std::wstring ReplaceAll_(std::wstring_view text, std::wstring_view from, std::wstring_view to) {
    return ReplaceAll(text, from, to);
}

std::vector<std::string>& Split(std::string_view text, char separator, std::vector<std::string>& pieces) {
    while (!text.empty()) {
        const std::size_t length = pieces.emplace_back(text.substr(0, text.find(separator))).size();
        text.remove_prefix(std::min(length + 1, text.size()));
    }
    return pieces;
}

std::string PathCombine_(std::string_view first, std::string_view second) {
    return CombinePaths(first, second);
}

std::wstring PathCombine_(std::wstring_view first, std::wstring_view second) {
    return CombinePaths(first, second);
}

std::wstring PathCombine(std::wstring_view first, std::wstring_view second, std::wstring_view third,
                         std::wstring_view fourth) {
    return PathCombine_(PathCombine_(PathCombine_(first, second), third), fourth);
}

bool AreEqual_(const char* first, const char* second) {
    return AreEqual(first, second);
}

bool AreEqual_(const wchar_t* first, const wchar_t* second) {
    return AreEqual(first, second);
}

std::string Vprintf_(int (*print)(char*, std::size_t, const char*, std::va_list), const char* format,
                     std::va_list arguments) {
    return Vprintf(print, format, arguments);
}

std::wstring Vprintf_(int (*print)(wchar_t*, std::size_t, const wchar_t*, std::va_list), const wchar_t* format,
                      std::va_list arguments) {
    return Vprintf(print, format, arguments);
}

std::string ReadAllLines(std::istream& stream) {
    return ReadText(stream);
}

std::wstring ReadAllLines(std::wistream& stream) {
    return ReadText(stream);
}

void ReadAllLines(std::istream& stream, std::vector<std::string>& lines) {
    ReadLines(stream, lines);
}

void ReadAllLines(std::wistream& stream, std::vector<std::wstring>& lines) {
    ReadLines(stream, lines);
}

void WriteAllLines(std::ostream& stream, const std::vector<std::string>& lines) {
    WriteLines(stream, lines);
}

void WriteAllLines(std::wostream& stream, const std::vector<std::wstring>& lines) {
    WriteLines(stream, lines);
}

std::istream& GetLine(std::istream& stream, std::string& line) {
    line.clear();
    for (char character; stream.get(character); line += character) {
        if (character == '\r' && stream.peek() == '\n') stream.ignore();
        if (character == '\r' || character == '\n') return stream;
    }
    if (!line.empty()) stream.clear(stream.rdstate() & ~std::ios::failbit);
    return stream;
}

}  // namespace Quorvel
