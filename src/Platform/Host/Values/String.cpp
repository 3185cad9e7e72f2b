#include "Platform/Host/Values/String.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

std::uint64_t String::GetHashCode() const {
    // FNV-1a.
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const unsigned char byte : utf8_) hash = (hash ^ byte) * 0x100000001B3;
    return hash;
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
