#pragma once

namespace Host {

/// Registers the host's own classes. The registry calls it before it is first used, and after each reset.
void RegisterBuiltIns();

}  // namespace Host
