#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace Quorvel::Alembic {

/// Text values by key. A missing key and an empty value are the same thing.
class Metadata {
public:
    Metadata() = default;

    /// Throws when a key or value is one that `CanHold` refuses.
    Metadata(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

    /// From the stored form, which cannot be malformed: what does not parse is dropped.
    static Metadata Parse(std::string_view text);

    /// Whether a text can be a key or a value; the stored form has no escapes for '=' and ';'.
    static bool CanHold(std::string_view text);

    std::string_view Get(std::string_view key) const;

    /// The stored form: "key=value" pairs sorted by key and joined by ';'.
    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

/// The metadata of an archive. There is no date in it, so that equal content gives equal files.
Metadata MakeArchiveMetadata(std::string_view application, std::string_view description);

inline constexpr std::string_view ApplicationKey = "_ai_Application";
inline constexpr std::string_view DescriptionKey = "_ai_Description";

/// The key that tells what the numbers of an element mean: "point", "vector", "normal", "box" and so on.
inline constexpr std::string_view InterpretationKey = "interpretation";

}  // namespace Quorvel::Alembic
