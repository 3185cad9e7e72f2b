/*
 * Converts between UTF-8 and wide text and throws on malformed input instead of repairing it. Both
 * directions apply the same test, `IsCharacter`, to each code point.
 */
#include "Plugins/Maxon/C4D/Strings.h"

#include <algorithm>
#include <stdexcept>

#include "NativeTools/StringTools.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

constexpr char32_t FirstHighSurrogate = 0xD800;
constexpr char32_t FirstLowSurrogate = 0xDC00;
constexpr char32_t SurrogatesOfAKind = 0x400;
constexpr char32_t FirstSupplementary = 0x10000;
constexpr char32_t MaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(char32_t code) {
    // The subtraction is unsigned, so a code below the range wraps to a huge number and one
    // comparison checks both ends.
    return code - FirstHighSurrogate < SurrogatesOfAKind;
}

bool IsLowSurrogate(char32_t code) {
    return code - FirstLowSurrogate < SurrogatesOfAKind;
}

bool IsCharacter(char32_t code) {
    return code <= MaxCodePoint && !IsHighSurrogate(code) && !IsLowSurrogate(code);
}

}  // namespace

std::string ToString(std::wstring_view text) {
    std::wstring characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // 0xD83D followed by 0xDE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The increment
        // of `i` skips the second half. A half without its partner stays as it is and fails the
        // check below.
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code =
                FirstSupplementary + (code - FirstHighSurrogate) * SurrogatesOfAKind + (text[++i] - FirstLowSurrogate);
        if (!IsCharacter(code)) throw std::range_error("The wide text is not valid Unicode");
        characters += wchar_t(code);
    }
    return ToUtf8(characters);
}

std::wstring ToWString(const String& text) {
    // The decoder forgives everything, but only well-formed text comes back from it unchanged.
    std::wstring wide = FromUtf8(text.Utf8());
    // The characters are tested first, so only valid code points are encoded again for the
    // comparison.
    if (!std::ranges::all_of(wide, IsCharacter) || ToUtf8(wide) != text.Utf8())
        throw std::range_error("The text is not valid UTF-8");
    return wide;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
