#include "Platform/Host/Values/String.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <ostream>

std::uint64_t String::GetHashCode() const {
    // FNV-1a.
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const unsigned char byte : utf8_) hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

namespace {

/// The length of the UTF-8 character that `text` starts with; 0 when it starts with a byte of none. Overlong forms,
/// surrogates and code points beyond U+10FFFF are not characters.
std::size_t MeasureCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

namespace {

/// The byte of the escape "\xHH", with two digits in upper case, that `text` starts with; none when it starts with
/// no such escape.
std::optional<unsigned char> ReadEscape(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    if (text.size() < 4 || text[0] != '\\' || text[1] != 'x' || digit(text[2]) < 0 || digit(text[3]) < 0)
        return std::nullopt;
    return static_cast<unsigned char>(digit(text[2]) * 16 + digit(text[3]));
}

/// Writes each byte that is not part of a character, and each control character where `isControlEscaped`, as "\xHH".
/// What it writes is text, which it writes again as it is.
std::string Escape(std::string_view text, bool isControlEscaped) {
    std::string shown;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t length = MeasureCharacter(rest);
        const auto lead = static_cast<unsigned char>(rest[0]);
        if (length == 0 || (isControlEscaped && (lead < 0x20 || lead == 0x7F))) {
            shown += fmt::format("\\x{:02X}", lead);
            rest.remove_prefix(1);
        } else {
            shown += rest.substr(0, length);
            rest.remove_prefix(length);
        }
    }
    return shown;
}

}  // namespace

String String::Escaped() const {
    return Escape(utf8_, true);
}

String String::EscapedBytes() const {
    return Escape(utf8_, false);
}

String String::FromEscapedBytes(std::string_view text) {
    std::string bytes;
    for (std::string_view rest = text; !rest.empty();) {
        // Only the escapes that `EscapedBytes` writes: any other text, and a control character's escape, is as it is.
        if (const std::optional<unsigned char> byte = ReadEscape(rest); byte && *byte >= 0x80) {
            bytes += static_cast<char>(*byte);
            rest.remove_prefix(4);
        } else {
            bytes += rest[0];
            rest.remove_prefix(1);
        }
    }
    return bytes;
}

String String::IntToString(std::int64_t value) {
    return std::to_string(value);
}

String String::FloatToString(double value, int digitsBefore, int digitsAfter) {
    std::string text = fmt::format("{:.{}f}", value, std::abs(digitsAfter));
    const int integerLength = int(std::min(text.find('.'), text.size()));
    if (digitsAfter < 0 && std::isfinite(value)) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return std::string(std::max(digitsBefore - integerLength, 0), ' ') + text;
}

String String::VectorToString(const Vector& value, int digitsAfter) {
    const auto component = [&](double number) { return FloatToString(number, -1, digitsAfter < 0 ? -3 : digitsAfter); };
    return "(" + component(value.x) + ";" + component(value.y) + ";" + component(value.z) + ")";
}

String String::HexToString(std::uint64_t value, bool prefix0x) {
    return fmt::format("{}{:016X}", prefix0x ? "0x" : "", value);
}

std::ostream& operator<<(std::ostream& stream, const String& text) {
    return stream << text.utf8_;
}
