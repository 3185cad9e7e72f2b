#pragma once

#include <string>

namespace Quorvel {

/// Why the file at `path` cannot be a shared library of this machine, or nothing when its headers and the segments
/// that they map lie within it. A file that does not exist is left to the loader to report.
///
/// The loader maps a library by what its headers say: a truncated one would be mapped past its end, and the process
/// would be killed at the first touch of a missing page. So a library from outside is checked with this first.
std::string FindSharedLibraryDamage(const std::string& path);

}  // namespace Quorvel
