#pragma once

#include <exception>
#include <string>

namespace Quorvel::Plumara {

/// One line for a failure in a script: for a Python error "file, line N, in name: Type: message" at the innermost frame
/// in a file of the script writer's own (not Python's library), with none of the frames that called the script; for
/// any other exception its text. The caller holds the interpreter lock.
std::string DescribeScriptError(const std::exception& error);

}  // namespace Quorvel::Plumara
