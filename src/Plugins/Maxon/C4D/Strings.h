#pragma once

// Between narrow text (UTF-8), wide text (one code point a character) and the host's strings.
// A conversion to or from wide text throws `std::range_error` for text that is not valid Unicode.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Host/Values/Filename.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// A surrogate pair is read as the character that it stands for.
std::string ToString(std::wstring_view text);

std::wstring ToWString(const String& text);

inline std::string ToString(const String& text) {
    return text.Utf8();
}

inline std::string FilenameToString(const Filename& name) {
    return name.Utf8();
}

inline String ToMaxonString(std::string_view text) {
    return String(text);
}

inline String ToMaxonString(std::wstring_view text) {
    return ToString(text);
}

/// The host's hash of a name, which is the same in every plug-in; 0 for null.
inline std::uint64_t GetHashCode(const char* name) {
    return name ? String(name).GetHashCode() : 0;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
