#pragma once

#include <functional>

#include "Platform/Host/Descriptions/Description.h"

namespace Host {

/// Gives the description that an `include` names, or throws a `ResourceError`.
using IncludeResolver = std::function<std::shared_ptr<const Description>(const String& name)>;

/// Reads the description format (see the host's README). Throws a `ResourceError` that names the line.
Description ParseDescription(const std::string& text, const std::string& sourceName, const IncludeResolver& include);

}  // namespace Host
