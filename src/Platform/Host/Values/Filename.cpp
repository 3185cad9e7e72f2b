/*
 * Splits, edits and joins paths purely as text, without touching the file system. The suffix
 * methods share one search for the dot, so they agree on what counts as a suffix.
 */
#include "Platform/Host/Values/Filename.h"

#include <boost/algorithm/string/predicate.hpp>

namespace {

constexpr std::size_t NotFound = std::string::npos;

std::size_t FindSuffixDot(const std::string& path) {
    const std::size_t found = path.find_last_of("./");
    // Whichever of the two characters comes last decides: "a.b/c" has no suffix, because its last
    // match is the slash.
    return found != NotFound && path[found] == '.' ? found : NotFound;
}

}  // namespace

Filename Filename::GetDirectory() const {
    const std::size_t separator = Utf8().rfind('/');
    if (separator == NotFound) return {};
    // Keeps the slash of a root path, so "/a" gives "/" and not an empty name.
    return Utf8().substr(0, separator == 0 ? 1 : separator);
}

String Filename::GetFileString() const {
    const std::size_t separator = Utf8().rfind('/');
    return separator == NotFound ? path_ : Utf8().substr(separator + 1);
}

String Filename::GetSuffix() const {
    const std::size_t dot = FindSuffixDot(Utf8());
    return dot == NotFound ? String() : Utf8().substr(dot + 1);
}

bool Filename::CheckSuffix(const String& suffix) const {
    // The classic locale folds only ASCII letters, whatever the global locale is.
    return boost::iequals(GetSuffix().Utf8(), suffix.Utf8(), std::locale::classic());
}

void Filename::SetSuffix(const String& suffix) {
    ClearSuffix();
    path_ += "." + suffix;
}

void Filename::ClearSuffix() {
    // Without a dot the length is `npos`, which keeps the whole path.
    path_ = Utf8().substr(0, FindSuffixDot(Utf8()));
}

Filename operator+(const Filename& folder, const Filename& name) {
    if (folder.IsEmpty()) return name;
    if (name.IsEmpty()) return folder;
    const bool isSeparated = folder.Utf8().ends_with('/') || name.Utf8().starts_with('/');
    return folder.Utf8() + (isSeparated ? "" : "/") + name.Utf8();
}
