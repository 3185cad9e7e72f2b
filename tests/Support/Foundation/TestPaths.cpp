/*
 * Joins relative paths to root folders fixed at compile time; only the shared lookup touches the
 * disk, and it turns a missing entry into an empty string.
 */
#include "Support/Foundation/TestPaths.h"

#include <filesystem>

namespace Quorvel::Testing {

std::string SourcePath(const std::string& relativePath) {
    return PLUMARA_SOURCE_DIR "/" + relativePath;
}

std::string BuildPath(const std::string& relativePath) {
    return PLUMARA_BUILD_DIR "/" + relativePath;
}

std::string SharedPath(const std::string& relativePath) {
    const std::string path = SourcePath("../shared/" + relativePath);
    return std::filesystem::exists(path) ? path : std::string();
}

}  // namespace Quorvel::Testing
