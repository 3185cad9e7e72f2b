#pragma once

#include <string>

namespace Quorvel::Testing {

/// The absolute form of a path below the root of the checkout.
std::string SourcePath(const std::string& relativePath);

/// The absolute form of a path below the build folder.
std::string BuildPath(const std::string& relativePath);

/// The absolute form of a path below the optional folder of sample data that lies beside the checkout.
/// Empty when there is no such file or folder; the test should then skip.
std::string SharedPath(const std::string& relativePath);

}  // namespace Quorvel::Testing
