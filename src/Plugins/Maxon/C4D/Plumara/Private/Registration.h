#pragma once

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Registers the plug-in's classes with the host. It stops at the first that is refused, and names it on the console.
bool RegisterClasses();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
