#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Geometry/Native/Box.h"

namespace Quorvel::Plumara {

/// The texture coordinates of one strand, in a space of its own.
struct StrandTextureIsland {
    std::vector<Geometry::Vector2f> points;
    /// For each point, the index of the texture coordinate that it becomes.
    std::vector<int> indices;
    /// Written by the atlas: the bounds of the points, with a margin.
    Geometry::Box2f bounds;
};

/// Islands by group, then by a key of the caller's.
using StrandTextureIslands = std::map<int, std::map<int, StrandTextureIsland>>;

/// Packs one rectangle a group into the unit square and stretches each island over its group's rectangle.
/// Returns every point's index with its new coordinate; nothing when the islands are too large or not finite.
/// With `useSummedSide` the atlas may be as long as all islands in a row; otherwise it is kept about square.
std::vector<std::pair<int, Geometry::Vector3f>> GenerateTextureAtlasVertices(StrandTextureIslands& islands,
                                                                             bool useSummedSide);

}  // namespace Quorvel::Plumara
