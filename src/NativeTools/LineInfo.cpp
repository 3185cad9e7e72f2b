#include "NativeTools/LineInfo.h"

#include <fmt/core.h>

#include <string_view>

namespace Quorvel {

LineInfo::LineInfo(const char* path, const char* signature, int lineNumber)
    : file(path), function(signature), line(lineNumber), fullPath(path) {
    constexpr std::string_view SourceRoot = PLUMARA_SOURCE_ROOT;
    if (path != nullptr && std::string_view(path).starts_with(SourceRoot)) file += SourceRoot.size();
}

std::string LineInfo::IdeFormat(const char* kind) const {
    if (file == nullptr && function == nullptr) return {};
    return fmt::format("{}({}): {}: ", fullPath ? fullPath : "", line, kind ? kind : "error");
}

}  // namespace Quorvel
