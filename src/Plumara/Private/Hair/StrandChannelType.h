#pragma once

#include <cstdint>

namespace Quorvel::Plumara {

/// Where the values of a channel live. The numbers are stored in scenes.
enum class StrandChannelType : std::int32_t {
    None = -1,
    PerStrand = 0,
    PerVertex = 1,
    /// A vertex-colour set of the distribution mesh, read at the strand's root.
    VertexColor = 2,
};

}  // namespace Quorvel::Plumara
