#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Host {

/// What is wrong with a resource file.
struct ResourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A word, a "quoted text", or `key=` followed by either.
struct ResourceToken {
    std::string key;
    std::string text;
    bool isQuoted = false;
};

/// A line of a description or a string table that holds more than a comment.
struct ResourceLine {
    int indent = 0;
    std::vector<ResourceToken> tokens;
};

/// Hands each line to `read`. A `ResourceError` from either gains the source's name and the line's number.
void ReadResourceLines(const std::string& text, const std::string& sourceName,
                       const std::function<void(const ResourceLine&)>& read);

/// The whole text as a number; throws a `ResourceError` when it is none.
int ParseResourceInteger(std::string_view text);
double ParseResourceReal(std::string_view text);

}  // namespace Host
