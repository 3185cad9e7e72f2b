/*
 * Checks the packing of texture islands by its results alone. PackAndBound folds the vertices that
 * GenerateTextureAtlasVertices returns into one box for each vertex index, and the tests compare
 * those boxes. The index given to MakeIsland is what ties a vertex to its box, so it must stay
 * below `islandCount`.
 */
#include <gtest/gtest.h>

#include "NativeTools/Random.h"
#include "Plumara/Private/Strands/StrandTextureAtlas.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Box2f;
using Geometry::Vector2f;

/// Two opposite corners, both with the index `index`.
StrandTextureIsland MakeIsland(const Vector2f& size, int index) {
    return {{{0, 0}, size}, {index, index}, {}};
}

std::vector<Box2f> PackAndBound(StrandTextureIslands& islands, int islandCount, bool useSummedSide) {
    std::vector<Box2f> boxes(islandCount);
    for (const auto& [index, uvw] : GenerateTextureAtlasVertices(islands, useSummedSide))
        boxes[index] += Vector2f(uvw.x(), uvw.y());
    return boxes;
}

TEST(TextureAtlas, GroupsFillTheUnitSquareWithoutOverlap) {
    constexpr int Count = 200;
    UniformRandomGenerator random(1);
    StrandTextureIslands islands;
    for (int i = 0; i < Count; ++i)
        islands[i][0] = MakeIsland({0.1f + 3 * random.GetNextFloatValue(), 0.1f + 3 * random.GetNextFloatValue()}, i);

    for (const bool useSummedSide : {false, true}) {
        const std::vector<Box2f> boxes = PackAndBound(islands, Count, useSummedSide);
        float area = 0;
        for (int i = 0; i < Count; ++i) {
            area += boxes[i].volume();
            EXPECT_TRUE(Box2f({0, 0}, {1, 1}).contains(boxes[i]));
            for (int j = 0; j < i; ++j) EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << i << " and " << j;
        }
        // The boxes lie in the unit square and do not overlap, so their sum is the share of it
        // that is filled.
        EXPECT_GT(area, 0.6f);
    }
}

TEST(TextureAtlas, IslandsOfAGroupShareItsRectangle) {
    StrandTextureIslands islands{{5, {{0, MakeIsland({1, 2}, 0)}, {1, MakeIsland({0.8f, 1.8f}, 1)}}}};
    const std::vector<Box2f> boxes = PackAndBound(islands, 2, false);
    // Each island is stretched over the whole rectangle with a margin of 0.1 in its own units:
    // island 0 starts at 0.1 / (1 + 0.2), and island 1 ends at (0.1 + 0.8) / (0.8 + 0.2) = 0.9.
    EXPECT_NEAR(boxes[0].pmin().x(), 0.1f / 1.2f, 1e-3);
    EXPECT_NEAR(boxes[0].pmax().y(), 2.1f / 2.2f, 1e-3);
    EXPECT_NEAR(boxes[1].pmax().x(), 0.9f, 1e-3);
}

TEST(TextureAtlas, GivesNothingForNoIslandsOrAnEndlessOne) {
    StrandTextureIslands islands;
    EXPECT_TRUE(GenerateTextureAtlasVertices(islands, false).empty());
    islands[0][0] = MakeIsland({INFINITY, 1}, 0);
    EXPECT_TRUE(GenerateTextureAtlasVertices(islands, false).empty());
}

}  // namespace
}  // namespace Quorvel::Plumara
