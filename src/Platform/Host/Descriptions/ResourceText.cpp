#include "Platform/Host/Descriptions/ResourceText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <sstream>

namespace Host {

namespace {

constexpr std::string_view Blanks = " \t\r";

std::string_view TakeUntil(std::string_view& rest, std::string_view stops) {
    const std::string_view taken = rest.substr(0, rest.find_first_of(stops));
    rest.remove_prefix(taken.size());
    return taken;
}

int SkipBlanks(std::string_view& rest) {
    const std::size_t count = std::min(rest.find_first_not_of(Blanks), rest.size());
    rest.remove_prefix(count);
    return int(count);
}

/// `rest` starts at the opening quote.
std::string TakeQuoted(std::string_view& rest) {
    std::string text;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '"') {
            rest.remove_prefix(i + 1);
            return text;
        }
        const bool isEscaped = rest[i] == '\\' && i + 1 < rest.size();
        if (isEscaped) ++i;
        text += isEscaped && rest[i] == 'n' ? '\n' : rest[i];
    }
    throw ResourceError("a text is not closed");
}

ResourceToken TakeToken(std::string_view& rest) {
    ResourceToken token;
    if (!rest.starts_with('"')) {
        token.text = TakeUntil(rest, " \t\r=");
        if (!rest.starts_with('=')) return token;
        rest.remove_prefix(1);
        token.key = std::move(token.text);
    }
    token.isQuoted = rest.starts_with('"');
    token.text = token.isQuoted ? TakeQuoted(rest) : std::string(TakeUntil(rest, Blanks));
    return token;
}

template <class Number>
Number ParseNumber(std::string_view text, const char* what) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw ResourceError(fmt::format("\"{}\" is not {}", text, what));
    return number;
}

}  // namespace

void ReadResourceLines(const std::string& text, const std::string& sourceName,
                       const std::function<void(const ResourceLine&)>& read) {
    std::istringstream stream(text);
    std::string characters;
    for (int number = 1; std::getline(stream, characters); ++number) {
        try {
            std::string_view rest = characters;
            ResourceLine line{SkipBlanks(rest), {}};
            for (; !rest.empty() && !rest.starts_with('#'); SkipBlanks(rest)) line.tokens.push_back(TakeToken(rest));
            if (!line.tokens.empty()) read(line);
        } catch (const ResourceError& error) {
            throw ResourceError(fmt::format("{}:{}: {}", sourceName, number, error.what()));
        }
    }
}

int ParseResourceInteger(std::string_view text) {
    return ParseNumber<int>(text, "an integer");
}

double ParseResourceReal(std::string_view text) {
    return ParseNumber<double>(text, "a number");
}

}  // namespace Host
