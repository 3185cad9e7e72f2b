#pragma once

#include <string>

namespace Quorvel {

/// A place in the source code. The texts are literals of the build and are not owned.
struct LineInfo {
    LineInfo() = default;
    LineInfo(const char* path, const char* signature, int lineNumber);

    /// "path(line): kind: ", which editors can jump to; empty for an empty location. A null kind is "error".
    std::string IdeFormat(const char* kind = nullptr) const;

    const char* file = nullptr;      ///< The path for display: `fullPath` less the source root of the build.
    const char* function = nullptr;  ///< The full signature.
    int line = 0;
    const char* fullPath = nullptr;
};

}  // namespace Quorvel

/// The location at which the macro stands.
#define QV_HERE ::Quorvel::LineInfo(__FILE__, __PRETTY_FUNCTION__, __LINE__)
