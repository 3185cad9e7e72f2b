/*
 * Checks the noise generator's tables, its blending of corner gradients, its period of 512, its
 * cell cache and a few fixed values. The float and double generators are shared instances, and
 * their tables serve both as the subject of one test and as input to the hand-made blend in
 * another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

#include "Geometry/Native/NoiseGenerator.h"

namespace Quorvel::Geometry {
namespace {

const NoiseGenerator<float>& Noise() {
    return NoiseGenerator<float>::GetInstance();
}

TEST(Noise, TablesHoldAPermutationAndUnitGradientsThatRepeat) {
    const auto& tables = Noise().GetTables();
    const auto& wide = NoiseGenerator<double>::GetInstance().GetTables();
    EXPECT_EQ(std::set(tables.p.begin(), tables.p.end()).size(), 512);
    EXPECT_EQ(tables.p, wide.p);
    for (int i = 0; i < 514; ++i) {
        // The permutation of 512 entries is stored again behind itself, so a hash below 512 plus a
        // lattice index below 512 can be looked up without wrapping the sum.
        EXPECT_EQ(tables.p[i], tables.p[i + 512]);
        EXPECT_EQ(tables.g1[i][0], wide.g1[i + 512][0]);
        EXPECT_NEAR(tables.g4[i].length(), 1, 1e-6f);
    }
    EXPECT_NEAR(wide.pointProbs.back(), 0.996197, 1e-6);
}

TEST(Noise, BlendsTheGradientsAtTheCornersOfTheCell) {
    const auto& tables = Noise().GetTables();
    const Vector4f point(3.25f, -7.5f, 0.875f, 239.125f);
    float expected = 0;
    for (int corner = 0; corner < 16; ++corner) {
        int hash = 0;
        float weight = 1;
        Vector4f offset;
        for (int axis = 0; axis < 4; ++axis) {
            // Bit number axis of corner picks the lower or upper lattice plane. For -7.5 these are
            // -8 and -7.
            const int plane = int(std::floor(point[axis])) + (corner >> axis & 1);
            // Adding 10000 keeps the remainder from going negative here, but also shifts the
            // lattice by 10000 % 512 = 272: plane -8 lands on 264.
            const int index = hash + (plane + 10000) % 512;
            // The last axis is not hashed again; its sum indexes the gradients directly.
            hash = axis < 3 ? tables.p[index] : index;
            offset[axis] = point[axis] - plane;
            const float nearness = 1 - std::abs(offset[axis]);
            // The weights of the two planes add up to 1: for 3.25 they are 0.84375 and 0.15625.
            weight *= nearness * nearness * (3 - 2 * nearness);
        }
        expected += weight * Dot(tables.g4[hash], offset);
    }
    EXPECT_NEAR(Noise().GetValue(point), expected, 1e-6f);
    // On a lattice point the only corner with weight has a zero offset, so the noise vanishes.
    EXPECT_EQ(Noise().GetValue(Vector4f(3, -7, 0, 239)), 0);
}

TEST(Noise, RepeatsEverywhereAndIsZeroWhereItHasNoValue) {
    const auto& wide = NoiseGenerator<double>::GetInstance();
    EXPECT_NE(wide.GetValue(1234.25), 0);
    for (const double periods : {1.0, -40.0, 1e9, -1e9})
        EXPECT_EQ(wide.GetValue(1234.25 + 512 * periods), wide.GetValue(1234.25));
    // The shifted coordinate, -20479.75, is still exact in a float, so equality can be demanded.
    EXPECT_EQ(Noise().GetValue(Vector2f(0.25f - 512 * 40, 0.5f)), Noise().GetValue(Vector2f(0.25f, 0.5f)));
    for (const float x : {NAN, INFINITY, -INFINITY, 3e38f, -3e38f}) EXPECT_EQ(Noise().GetValue(Vector2f(x, 0)), 0);
}

TEST(Noise, ACellCacheGivesTheSameBitsAcrossCellsAndWraps) {
    // Small steps that stay in a cell and leap across it, past the wrap of the lattice, out of range and back.
    const Vector4f walk[] = {{0.1f, 0.2f, 0.3f, 5.5f},     {0.4f, 0.25f, 0.9f, 5.5f},  {1.1f, 0.2f, 0.3f, 5.5f},
                             {1.1f, 0.2f, 0.3f, 6.5f},     {513.1f, 0.2f, 0.3f, 6.5f}, {-9e3f, 0.2f, 0.3f, 6.5f},
                             {-2e4f, 7.75f, -0.5f, 6.5f},  {NAN, 0.2f, 0.3f, 6.5f},    {3e38f, 0.2f, 0.3f, 6.5f},
                             {-2e4f, 7.75f, -0.25f, 6.5f}, {0.1f, 0.2f, 0.3f, 5.5f}};
    // One cache serves the whole walk, so each point meets what the previous ones left behind.
    // Comparing bits also tells 0 from -0.
    NoiseCellCache<4> cache;
    for (const Vector4f& point : walk)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(Noise().GetValue(point, cache)),
                  std::bit_cast<std::uint32_t>(Noise().GetValue(point)))
            << point[0] << " " << point[1] << " " << point[2] << " " << point[3];
}

// Saved grooms depend on these values.
TEST(Noise, IsTheSameInEveryRun) {
    // The blending test reads the generator's own tables and would accept a different permutation;
    // these constants would not.
    EXPECT_NEAR(Noise().GetValue(0.3f), 0.191757f, 1e-6f);
    EXPECT_NEAR(Noise().GetValue(Vector2f(0.3f, 1.6f)), -0.122645f, 1e-6f);
    EXPECT_NEAR(Noise().GetValue(Vector4f(0.3f, 1.6f, -2.2f, 9.9f)), 0.135391f, 1e-6f);
    EXPECT_NEAR(Noise().GetValue(Vector4f(0.3f, 1.7f, -2.2f, 0.45f)), -0.109752f, 1e-6f);
}

}  // namespace
}  // namespace Quorvel::Geometry
