#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "Platform/Host/Values/Vector.h"

/// The host's text, held as UTF-8.
class String {
public:
    String() = default;
    /// A null pointer gives the empty text.
    String(const char* utf8) : utf8_(utf8 ? utf8 : "") {}
    String(std::string utf8) : utf8_(std::move(utf8)) {}
    explicit String(std::string_view utf8) : utf8_(utf8) {}

    const std::string& Utf8() const { return utf8_; }
    const char* CStr() const { return utf8_.c_str(); }
    bool IsEmpty() const { return utf8_.empty(); }

    /// The text with each byte that is not part of a character, or that is a control character, written as "\xHH",
    /// so that it can be shown anywhere: a name read from a damaged file may be any bytes.
    String Escaped() const;
    /// The same with the control characters kept: text for a script, whose strings hold only characters.
    String EscapedBytes() const;
    /// The bytes of which `EscapedBytes` gives this text: each "\xHH" of a byte from 80 on, which no character
    /// starts with alone, is that byte again, so that a name that a script copies is the same bytes. A text that holds
    /// such an escape as it stands reads the same: a caller that writes back what it read keeps what it has.
    static String FromEscapedBytes(std::string_view text);

    /// A hash that is the same in every module and every run.
    std::uint64_t GetHashCode() const;

    static String IntToString(std::int64_t value);
    /// Fixed notation, padded with blanks to `digitsBefore` places before the point. A negative `digitsAfter` is the
    /// greatest number of decimals, with trailing zeros dropped.
    static String FloatToString(double value, int digitsBefore = -1, int digitsAfter = -3);
    /// "(x;y;z)", with `digitsAfter` decimals, or with up to three when that is negative.
    static String VectorToString(const Vector& value, int digitsAfter = -1);
    static String HexToString(std::uint64_t value, bool prefix0x = true);

    String& operator+=(const String& other) {
        utf8_ += other.utf8_;
        return *this;
    }
    friend String operator+(String a, const String& b) { return a += b; }
    friend bool operator==(const String&, const String&) = default;
    friend std::strong_ordering operator<=>(const String&, const String&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const String& text);

private:
    std::string utf8_;
};
