#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "NativeTools/StringTools.h"

namespace Quorvel {
namespace {

enum class Outcome { Parsed, NoNumber, OutOfRange };

locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

template <class T>
Outcome Parse(std::string_view text, T& value) {
    const std::string terminated(text);
    const locale_t locale = ClassicLocale();
    char* end = nullptr;
    errno = 0;
    T number;
    bool fits = true;
    if constexpr (std::is_integral_v<T>) {
        const long long wide = strtoll_l(terminated.c_str(), &end, 10, locale);
        fits = std::in_range<T>(wide);
        number = static_cast<T>(wide);
    } else {
        number = strtod_l(terminated.c_str(), &end, locale);
    }
    if (end == terminated.c_str()) return Outcome::NoNumber;
    if (errno == ERANGE || !fits) return Outcome::OutOfRange;
    value = number;
    return Outcome::Parsed;
}

template <class T>
T ParseOrThrow(std::string_view text, const char* function) {
    T value{};
    const Outcome outcome = Parse(text, value);
    if (outcome == Outcome::NoNumber) throw std::invalid_argument(fmt::format("invalid {} argument", function));
    if (outcome == Outcome::OutOfRange) throw std::out_of_range(fmt::format("{} argument out of range", function));
    return value;
}

/// Whether the text has only the characters of a decimal number, a sign only at its start or after the exponent's mark.
bool IsDecimalSpelling(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool isSign = c == '+' || c == '-';
        if (isSign && i != 0 && text[i - 1] != 'e' && text[i - 1] != 'E') return false;
        if (!isSign && !(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E') return false;
    }
    return !text.empty();
}

template <class T>
WholeNumber ReadWhole(std::string_view text, T& value) {
    if (!IsDecimalSpelling(text)) return WholeNumber::NotANumber;
    // The reader takes a minus sign but not a plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') return WholeNumber::NotANumber;
    }
    T number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range) return WholeNumber::OutOfRange;
    if (error != std::errc() || end != text.data() + text.size()) return WholeNumber::NotANumber;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(number)) return WholeNumber::OutOfRange;
        if (number == 0 && text.find_first_of("123456789") < text.find_first_of("eE")) return WholeNumber::OutOfRange;
    }
    value = number;
    return WholeNumber::Read;
}

}  // namespace

WholeNumber ReadWholeNumber(std::string_view text, double& value) {
    return ReadWhole(text, value);
}

WholeNumber ReadWholeNumber(std::string_view text, float& value) {
    double number = 0;
    const WholeNumber read = ReadWhole(text, number);
    if (read != WholeNumber::Read) return read;
    const auto narrow = static_cast<float>(number);
    if (!std::isfinite(narrow) || (narrow == 0 && number != 0)) return WholeNumber::OutOfRange;
    value = narrow;
    return WholeNumber::Read;
}

WholeNumber ReadWholeNumber(std::string_view text, std::int64_t& value) {
    return ReadWhole(text, value);
}

bool StringToInt(std::string_view text, int& value) {
    return Parse(text, value) == Outcome::Parsed;
}

bool StringToInt64(std::string_view text, std::int64_t& value) {
    return Parse(text, value) == Outcome::Parsed;
}

bool StringToDouble(std::string_view text, double& value) {
    return Parse(text, value) == Outcome::Parsed;
}

int StringToInt(std::string_view text) {
    return ParseOrThrow<int>(text, "StringToInt");
}

std::int64_t StringToInt64(std::string_view text) {
    return ParseOrThrow<std::int64_t>(text, "StringToInt64");
}

double StringToDouble(std::string_view text) {
    return ParseOrThrow<double>(text, "StringToDouble");
}

}  // namespace Quorvel
