#include <algorithm>

#include "NativeTools/StringTools.h"

namespace Quorvel {
namespace {

constexpr char32_t MaxCodePoint = 0x10FFFF;
constexpr wchar_t ReplacementCharacter = 0xFFFD;
constexpr std::string_view Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// The number of bytes that follow the first one of a UTF-8 sequence.
std::size_t CountFollowingBytes(unsigned char lead) {
    return lead < 0xC0 || lead > 0xF7 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    constexpr unsigned char LeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t character : text) {
        const char32_t code = static_cast<char32_t>(character) > MaxCodePoint ? ReplacementCharacter : character;
        const int following = (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
        bytes += static_cast<char>(LeadMarks[following] | code >> 6 * following);
        for (int i = following - 1; i >= 0; --i) bytes += static_cast<char>(0x80 | (code >> 6 * i & 0x3F));
    }
    return bytes;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const std::size_t following = CountFollowingBytes(lead);
        if (following >= text.size()) return wide + ReplacementCharacter;
        wchar_t code = following == 0 ? lead : lead & 0x3F >> following;
        for (const char byte : text.substr(1, following)) code = code << 6 | (byte & 0x3F);
        wide += code;
        text.remove_prefix(following + 1);
    }
    return wide;
}

std::string ToAscii(std::wstring_view text) {
    std::string bytes(text.size(), '\0');
    std::ranges::transform(text, bytes.begin(), [](char32_t code) { return std::min<char32_t>(code, 0xFF); });
    return bytes;
}

std::string ToBase64(const unsigned char* bytes, std::uint32_t count) {
    std::string text;
    for (std::size_t start = 0; start < count; start += 3) {
        const std::size_t present = std::min<std::size_t>(count - start, 3);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < present; ++i) group |= bytes[start + i] << (16 - 8 * i);
        for (std::size_t i = 0; i < 4; ++i) text += i <= present ? Base64Alphabet[group >> (18 - 6 * i) & 0x3F] : '=';
    }
    return text;
}

void FromBase64(std::string_view text, bstring& bytes) {
    bytes.resize(text.size() * 3 / 4);
    const int capacity = static_cast<int>(std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max() - 1));
    bytes.resize(std::min(FromBase64(text, bytes.data(), capacity), capacity));
}

int FromBase64(std::string_view text, unsigned char* buffer, int capacity) {
    int count = 0;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const char character : text) {
        const std::size_t value = Base64Alphabet.find(character);
        if (value == Base64Alphabet.npos) continue;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount < 8) continue;
        if (count >= capacity) return capacity + 1;
        bitCount -= 8;
        buffer[count++] = static_cast<unsigned char>(bits >> bitCount);
    }
    return count;
}

int GetHexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

std::string PrintBytes(const unsigned char* bytes, int count, int blockSize, char separator, int bytesPerLine) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int column = bytesPerLine > 0 ? i % bytesPerLine : i;
        if (column == 0) {
            if (i > 0) text += '\n';
        } else if (blockSize > 0 && separator != '\0' && column % blockSize == 0) {
            text += separator;
        }
        text += fmt::format("{:02X}", bytes[i]);
    }
    return text;
}

bstring ReadPrintedBytes(std::string_view text) {
    bstring bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsAsciiLetterOrDigit(text[i])) continue;
        const int high = GetHexValue(text[i]);
        const int low = ++i < text.size() ? GetHexValue(text[i]) : -1;
        if (high < 0 || low < 0) return {};
        bytes += static_cast<unsigned char>(high << 4 | low);
    }
    return bytes;
}

bool IsZeroes(Span<const unsigned char> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte == 0; });
}

}  // namespace Quorvel
