#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Quorvel {

/// A calendar date and time, local or universal, to the second.
class DateTime {
public:
    enum Kind : std::int32_t { Local, Utc };

    static constexpr const wchar_t* DefaultPrintFormat = L"%Y-%m-%d %H:%M:%S";

    /// An empty value.
    DateTime() = default;

    /// From seconds since the epoch; empty when the calendar cannot represent them.
    explicit DateTime(std::int64_t timestamp, Kind kind = Local);

    /// Months and days count from 1. Throws `std::invalid_argument` for a part that is out of range.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, Kind kind = Local);

    static DateTime LocalNow();
    static DateTime UtcNow();
    static DateTime LocalToday();
    static DateTime UtcToday();

    /// Reads a local time. The format is a regular expression without captures, in which %Y, %m, %d, %H, %M and %S
    /// stand for the fields; an empty one is "%Y-%m-%d(?: %H:%M:%S)?". On failure `value` stays as it is.
    static bool Parse(DateTime& value, std::string_view text, std::string_view format = {});

    /// Empty when the text does not parse.
    static DateTime Parse(std::string_view text, std::string_view format = {});

    bool IsEmpty() const;
    Kind GetKind() const { return kind_; }

    /// Seconds since the epoch.
    std::int64_t GetTimestamp() const;

    /// Minutes east of universal time.
    int TimeZoneOffset() const;

    /// Formats as `strftime` does, cut to 63 characters. An empty value gives an empty text.
    std::wstring Print(const wchar_t* format = DefaultPrintFormat) const;

    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    /// These throw `std::invalid_argument` when the result lies before 1970.
    DateTime AddDays(int days) const;
    DateTime AddHours(int hours) const;
    DateTime AddMinutes(int minutes) const;

    /// Comparisons look at the date and time fields alone, not at the kind.
    bool operator==(const DateTime& other) const { return (*this <=> other) == 0; }
    std::strong_ordering operator<=>(const DateTime& other) const;

    /// Seconds from `other` to this moment.
    std::int64_t operator-(const DateTime& other) const;

private:
    DateTime ToKind(Kind kind) const;
    DateTime StartOfDay() const;
    DateTime AddSeconds(std::int64_t seconds, const char* argumentName) const;

    std::tm fields_{};
    Kind kind_ = Local;
};

std::ostream& operator<<(std::ostream& stream, const DateTime& value);

}  // namespace Quorvel
