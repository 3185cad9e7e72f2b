#pragma once

#include <string>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Puts a failure in the status bar. Any thread may call it.
void ShowFailureStatus(const std::string& text);

/// Clears the status bar where it still shows this failure, which is over: an artist would read the text as a
/// failure that still holds. Any thread may call it.
void ClearFailureStatus(const std::string& text);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
