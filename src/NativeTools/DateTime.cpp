#include "NativeTools/DateTime.h"

#include <algorithm>
#include <cwchar>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include "NativeTools/StringTools.h"

namespace Quorvel {
namespace {

constexpr int FirstYear = 1900;
constexpr int LastYear = 9999;
constexpr std::int64_t SecondsPerMinute = 60;
constexpr std::int64_t SecondsPerHour = 60 * SecondsPerMinute;
constexpr std::int64_t SecondsPerDay = 24 * SecondsPerHour;

bool IsWithin(int value, int low, int high) {
    return low <= value && value <= high;
}

/// Fills in the derived fields of a local time, keeping the time of day that the clock shows.
std::tm NormalizeLocal(const std::tm& given) {
    std::tm fields = given;
    std::mktime(&fields);
    if (fields.tm_isdst > 0) {
        fields = given;
        fields.tm_isdst = 1;
        std::mktime(&fields);
    }
    return fields;
}

}  // namespace

DateTime::DateTime(std::int64_t timestamp, Kind kind) : kind_(kind) {
    const std::time_t time = timestamp;
    if ((kind == Utc ? gmtime_r(&time, &fields_) : localtime_r(&time, &fields_)) == nullptr) fields_ = {};
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, Kind kind) : kind_(kind) {
    if (!IsWithin(year, FirstYear, LastYear) || !IsWithin(month, 1, 12) || !IsWithin(day, 1, 31) ||
        !IsWithin(hour, 0, 23) || !IsWithin(minute, 0, 59) || !IsWithin(second, 0, 61)) {
        throw std::invalid_argument("date values are out of range");
    }
    fields_.tm_year = year - FirstYear;
    fields_.tm_mon = month - 1;
    fields_.tm_mday = day;
    fields_.tm_hour = hour;
    fields_.tm_min = minute;
    fields_.tm_sec = second;
    if (kind == Local) fields_ = NormalizeLocal(fields_);
}

DateTime DateTime::LocalNow() {
    return DateTime(std::time(nullptr), Local);
}

DateTime DateTime::UtcNow() {
    return DateTime(std::time(nullptr), Utc);
}

DateTime DateTime::LocalToday() {
    return LocalNow().StartOfDay();
}

DateTime DateTime::UtcToday() {
    return UtcNow().StartOfDay();
}

bool DateTime::IsEmpty() const {
    return *this == DateTime();
}

std::int64_t DateTime::GetTimestamp() const {
    std::tm fields = fields_;
    return kind_ == Utc ? timegm(&fields) : std::mktime(&fields);
}

int DateTime::TimeZoneOffset() const {
    return kind_ == Utc ? 0 : static_cast<int>(fields_.tm_gmtoff / SecondsPerMinute);
}

std::wstring DateTime::Print(const wchar_t* format) const {
    constexpr std::size_t MaxLength = 63;
    if (IsEmpty()) return {};
    wchar_t buffer[1024];  // A text that does not fit would be lost altogether.
    const std::size_t length = std::wcsftime(buffer, std::size(buffer), format, &fields_);
    return std::wstring(buffer, std::min(length, MaxLength));
}

DateTime DateTime::ToUniversalTime() const {
    return ToKind(Utc);
}

DateTime DateTime::ToLocalTime() const {
    return ToKind(Local);
}

DateTime DateTime::AddDays(int days) const {
    return AddSeconds(days * SecondsPerDay, "days");
}

DateTime DateTime::AddHours(int hours) const {
    return AddSeconds(hours * SecondsPerHour, "hours");
}

DateTime DateTime::AddMinutes(int minutes) const {
    return AddSeconds(minutes * SecondsPerMinute, "minutes");
}

std::strong_ordering DateTime::operator<=>(const DateTime& other) const {
    const auto key = [](const std::tm& t) {
        return std::tie(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    };
    return key(fields_) <=> key(other.fields_);
}

std::int64_t DateTime::operator-(const DateTime& other) const {
    std::tm later = ToUniversalTime().fields_;
    std::tm earlier = other.ToUniversalTime().fields_;
    return timegm(&later) - timegm(&earlier);
}

DateTime DateTime::ToKind(Kind kind) const {
    return IsEmpty() || kind_ == kind ? *this : DateTime(GetTimestamp(), kind);
}

DateTime DateTime::StartOfDay() const {
    return DateTime(fields_.tm_year + FirstYear, fields_.tm_mon + 1, fields_.tm_mday, 0, 0, 0, kind_);
}

DateTime DateTime::AddSeconds(std::int64_t seconds, const char* argumentName) const {
    const std::int64_t timestamp = GetTimestamp() + seconds;
    const DateTime result(timestamp, kind_);
    if (timestamp < 0 || result.IsEmpty()) throw std::invalid_argument(argumentName);
    return result;
}

std::ostream& operator<<(std::ostream& stream, const DateTime& value) {
    return stream << ToUtf8(value.Print());
}

}  // namespace Quorvel
