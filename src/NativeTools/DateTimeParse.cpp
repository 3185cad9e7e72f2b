// Apart from the rest of `DateTime`, so that only programs that parse dates link the regular expressions.

#include <optional>
#include <regex>

#include "NativeTools/DateTime.h"
#include "NativeTools/StringTools.h"

namespace Quorvel {
namespace {

constexpr std::string_view DefaultFormat = "%Y-%m-%d(?: %H:%M:%S)?";

struct Pattern {
    std::string expression;
    std::string conversions;  // The letter of each capture, in order.
};

std::optional<Pattern> Translate(std::string_view format) {
    Pattern pattern;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size() || format[++i] == '%') {
            pattern.expression += format[i];
            continue;
        }
        switch (format[i]) {
            case 'Y': pattern.expression += "([0-9]{4})"; break;
            case 'm':
            case 'd': pattern.expression += "([0-9]{1,2})"; break;
            case 'H':
            case 'M':
            case 'S': pattern.expression += "([0-9]{2})"; break;
            default: return std::nullopt;
        }
        pattern.conversions += format[i];
    }
    return pattern;
}

}  // namespace

bool DateTime::Parse(DateTime& value, std::string_view text, std::string_view format) {
    const std::optional<Pattern> pattern = Translate(format.empty() ? DefaultFormat : format);
    if (!pattern) return false;
    try {
        const std::string subject(text);
        std::smatch match;
        if (!std::regex_match(subject, match, std::regex(pattern->expression))) return false;
        // A missing field reads as 0, which the constructor refuses for the year, the month and the day.
        const auto field = [&](char conversion) {
            const std::size_t index = pattern->conversions.rfind(conversion);
            int number = 0;
            if (index != std::string::npos) StringToInt(match.str(index + 1), number);
            return number;
        };
        value = DateTime(field('Y'), field('m'), field('d'), field('H'), field('M'), field('S'), Local);
        return true;
    } catch (const std::regex_error&) {
        return false;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

DateTime DateTime::Parse(std::string_view text, std::string_view format) {
    DateTime value;
    Parse(value, text, format);
    return value;
}

}  // namespace Quorvel
