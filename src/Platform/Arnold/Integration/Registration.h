#pragma once

/// The id by which render settings choose the renderer.
inline constexpr int ARNOLD_RENDERER = 1029988;

namespace Arnold {

/// Adds the renderer "Arnold" and its tag to the host. A render writes the dump of the nodes, and no image.
bool RegisterIntegration();

}  // namespace Arnold
