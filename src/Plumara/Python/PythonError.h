#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Quorvel::Plumara {

/// One line for a failure in a script: for a Python error "file, line N, in name: Type: message" at the innermost frame
/// in a file of the script writer's own (not Python's library), with none of the frames that called the script; for
/// any other exception its text. Where no frame lies in the writer's files, `fallbackPlace` (the script, or the
/// function that was called) stands in for one, if it is given. The caller holds the interpreter lock.
std::string DescribeScriptError(const std::exception& error, std::string_view fallbackPlace = {});

}  // namespace Quorvel::Plumara
