/*
 * Keeps metadata as one text of "key=value" pairs rather than as a map. The list constructor and
 * `Parse` both sort the pairs through a temporary map of views and join them, so equal pairs give
 * equal text. `Get` scans that text anew at each call.
 */
#include "Alembic/Metadata.h"

#include <algorithm>
#include <map>
#include <optional>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic {
namespace {

using Pairs = std::map<std::string_view, std::string_view>;

/// Takes the first pair off the text.
std::optional<Pairs::value_type> TakePair(std::string_view& text) {
    const std::string_view piece = text.substr(0, text.find(';'));
    const size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // The separator goes too, if there is one: "a=1;b=2" leaves "b=2", and "b=2" leaves nothing.
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return Pairs::value_type(piece.substr(0, equals), piece.substr(equals + 1));
}

std::string Join(const Pairs& pairs) {
    std::string text;
    for (const auto& [key, value] : pairs) {
        if (value.empty()) continue;
        if (!text.empty()) text += ';';
        text.append(key).append("=").append(value);
    }
    return text;
}

}  // namespace

Metadata::Metadata(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    for (const auto& [key, value] : pairs) Check(CanHold(key) && CanHold(value), "Metadata cannot hold '=' or ';'");
    text_ = Join(Pairs(pairs.begin(), pairs.end()));
}

// Stops at the first piece without '=' and drops the rest with it; of a repeated key the first
// value is kept.
Metadata Metadata::Parse(std::string_view text) {
    Pairs pairs;
    while (const auto pair = TakePair(text)) pairs.insert(*pair);
    Metadata metadata;
    metadata.text_ = Join(pairs);
    return metadata;
}

bool Metadata::CanHold(std::string_view text) {
    return text.find_first_of("=;") == std::string_view::npos;
}

// The view points into `text_`, so it must not outlive this object.
std::string_view Metadata::Get(std::string_view key) const {
    std::string_view rest = text_;
    while (const auto pair = TakePair(rest)) {
        if (pair->first == key) return pair->second;
    }
    return {};
}

Metadata MakeArchiveMetadata(std::string_view application, std::string_view description) {
    return {
        {"_ai_AlembicVersion", "Alembic format 1.8.12"}, {ApplicationKey, application}, {DescriptionKey, description}};
}

}  // namespace Quorvel::Alembic
