#pragma once

#include "Platform/Arnold/Renderer/AtUniverse.h"

namespace Arnold {

/// All nodes as text, with numbers that read back bit for bit. The README describes the format.
std::string DumpNodes(const AtUniverse& universe);

}  // namespace Arnold
