#include <cerrno>
#include <clocale>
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

}  // namespace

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
