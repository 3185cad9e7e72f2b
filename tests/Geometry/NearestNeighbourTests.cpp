/*
 * Compares the nearest neighbour searches with brute force and with point sets whose answer is
 * known. FindClosest orders by squared distance, while FindClosestSettlingTies treats distances
 * that differ only by rounding as equal and orders those by index. Both fill arrays owned by the
 * caller and return how many entries were found, which can be fewer than asked for. The later
 * tests cover very large ties and coordinates that are not finite.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

// The pairs sort by distance and then by index, so of two equally distant points the lower index
// is expected first. Distances are compared exactly, which works only while the finder computes
// the same squared distance, bit for bit, as DistanceSquared.
template <int N>
void ExpectAgreementWithBruteForce() {
    constexpr int K = 5;
    const auto points = RandomPoints<N>(400);
    const NearestNeighbourFinderCommon<N> finder(points.data(), unsigned(points.size()));
    for (const auto& query : RandomPoints<N>(40, 1.2f, 2)) {
        std::vector<std::pair<float, std::size_t>> all;
        for (std::size_t i = 0; i < points.size(); ++i) all.emplace_back(DistanceSquared(query, points[i]), i);
        std::ranges::partial_sort(all, all.begin() + K);
        std::size_t indices[K];
        float distances[K];
        ASSERT_EQ(finder.FindClosest(query, K, indices, distances), K);
        for (int k = 0; k < K; ++k) ASSERT_EQ(std::pair(distances[k], indices[k]), all[k]);
        ASSERT_EQ(finder.FindClosest(query), all[0].second);
    }
}

TEST(NearestNeighbour, AgreesWithBruteForce) {
    ExpectAgreementWithBruteForce<2>();
    ExpectAgreementWithBruteForce<3>();
    ExpectAgreementWithBruteForce<4>();
}

TEST(NearestNeighbour, LeavesEntriesThatASmallSetCannotFill) {
    const OwningNearestNeighborFinderCommon<3> finder({Vector3f::Zero()});
    std::size_t indices[] = {7, 7, 7};
    float distances[] = {7, 7, 7};
    EXPECT_EQ(finder.FindClosest({3, 4, 0}, 3, indices, distances), 1);
    EXPECT_THAT(indices, testing::ElementsAre(0, 7, 7));
    // Distances are squared: 9 + 16 = 25. The last slot is overwritten with the largest float even
    // though nothing was found for it, while the middle one keeps its old value, so only the
    // returned count tells which entries are valid.
    EXPECT_THAT(distances, testing::ElementsAre(25, 7, std::numeric_limits<float>::max()));
    EXPECT_THROW(NearestNeighbourFinderCommon<3>(nullptr, 0).FindClosest({}), std::runtime_error);
}

// Points on a circle about the query lie at distances that only rounding tells apart, and so does a circle scaled:
// the lowest indices are found, before and past the cut, and past as many as fit in one search. Points apart by more
// come nearest first as ever. The smallest distances come in order, whichever point of a tie each belongs to.
TEST(NearestNeighbour, TiesGoByIndexAtAnyScale) {
    for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f})
        for (const int count : {4, 40}) {
            std::vector<Vector3f> points;
            for (int i = 0; i < count; ++i) {
                // Neither 4 nor 40 shares a factor with 7, so the steps visit every angle once but
                // out of order, and neighbours by index are not neighbours on the circle.
                const float angle = 2 * 3.14159265f * static_cast<float>((i * 7) % count) / static_cast<float>(count);
                points.push_back(Vector3f(std::cos(angle), std::sin(angle), 0) * scale + Vector3f(3, 0, 0) * scale);
            }
            // Index count lies 0.5 from the centre, nearer than the circle at 1, and index count +
            // 1 lies 3 above it.
            points.push_back(Vector3f(3.5f, 0, 0) * scale);
            points.push_back(Vector3f(3, 0, 3) * scale);
            const OwningNearestNeighborFinderCommon<3> finder(points);
            const Vector3f centre = Vector3f(3, 0, 0) * scale;
            std::size_t indices[3];
            float distances[3];
            // Takes one entry more than the number of points asked for, so that the first distance
            // past the cut is known too.
            float nearest[4] = {};
            ASSERT_EQ(finder.FindClosestSettlingTies(centre, 3, indices, distances, nearest), 3);
            EXPECT_THAT(indices, testing::ElementsAre(count, 0, 1)) << scale;
            EXPECT_FLOAT_EQ(distances[1], scale * scale);
            for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(nearest[i], scale * scale) << scale;
            EXPECT_EQ(finder.FindClosestSettlingTies(Vector3f(3, 0, 0.001f) * scale), count) << scale;
            // From here the upper point is 0.5 away, against about 2.55 for index count and 2.69
            // for the circle.
            EXPECT_EQ(finder.FindClosestSettlingTies(Vector3f(3, 0, 2.5f) * scale), count + 1) << scale;

            // Asks for more than the 6 or 42 points there are, so the tail of the arrays stays
            // without a point.
            std::size_t all[60];
            float allDistances[60];
            ASSERT_EQ(finder.FindClosestSettlingTies(centre, 60, all, allDistances), count + 2);
            EXPECT_EQ(all[0], count);
            for (int i = 0; i < count; ++i) EXPECT_EQ(all[i + 1], i) << scale;
            EXPECT_EQ(allDistances[59], std::numeric_limits<float>::max());
            float allNearest[61];
            ASSERT_EQ(finder.FindClosestSettlingTies(centre, 60, all, allDistances, allNearest), count + 2);
            // The last real entry is the upper point, the farthest of all; the entries after it
            // hold the largest float.
            EXPECT_EQ(allNearest[count + 1], allDistances[count + 1]);
            EXPECT_EQ(allNearest[count + 2], std::numeric_limits<float>::max());
            EXPECT_EQ(allNearest[60], std::numeric_limits<float>::max());
        }

    const auto points = RandomPoints<3>(400);
    const NearestNeighbourFinderCommon<3> finder(points.data(), unsigned(points.size()));
    for (const auto& query : RandomPoints<3>(40, 1.2f, 2)) {
        std::size_t expected[6], found[5];
        float expectedDistances[6], foundDistances[5], nearest[6] = {};
        // Random points hardly ever tie, so both searches must agree here. The sixth neighbour of
        // the plain search supplies the expected extra entry of nearest.
        ASSERT_EQ(finder.FindClosest(query, 6, expected, expectedDistances), 6);
        ASSERT_EQ(finder.FindClosestSettlingTies(query, 5, found, foundDistances, nearest), 5);
        EXPECT_THAT(found, testing::ElementsAreArray(expected, 5));
        EXPECT_THAT(foundDistances, testing::ElementsAreArray(expectedDistances, 5));
        EXPECT_THAT(nearest, testing::ElementsAreArray(expectedDistances));
    }
}

// However many points tie, a search settles them in bounded time: all points of a large set at one place, and a far
// query about which a whole slab of a cube ties (some 10000 points). Past a bounded number the tie is settled among
// the points found, by index and the same way each time.
TEST(NearestNeighbour, SettlesLargeTiesInBoundedTime) {
    const OwningNearestNeighborFinderCommon<3> alike(std::vector<Vector3f>(50'000, Vector3f(1, 2, 3)));
    const auto cubePoints = RandomPoints<3>(200'000);
    const NearestNeighbourFinderCommon<3> cube(cubePoints.data(), unsigned(cubePoints.size()));
    for (const int k : {1, 5, 40}) {
        std::size_t indices[40], again[40];
        float distances[40], againDistances[40];
        ASSERT_EQ(alike.FindClosestSettlingTies({1, 2, 3.5f}, k, indices, distances), k);
        for (int i = 0; i < k; ++i) EXPECT_EQ(distances[i], 0.25f) << k;
        EXPECT_TRUE(std::ranges::is_sorted(indices, indices + k)) << k;
        // Finds duplicates only because the indices were just shown to be sorted.
        EXPECT_EQ(std::ranges::adjacent_find(indices, indices + k), indices + k) << k;
        ASSERT_EQ(alike.FindClosestSettlingTies({1, 2, 3.5f}, k, again, againDistances), k);
        EXPECT_TRUE(std::equal(indices, indices + k, again)) << k;

        // The squared distance is near 1e8, where neighbouring floats are 8 apart, so many
        // different points come out equally far away.
        const Vector3f far(1e4f, 0.3f, 0.6f);
        float nearest = std::numeric_limits<float>::max();
        for (const Vector3f& point : cubePoints) nearest = std::min(nearest, DistanceSquared(far, point));
        // The reach of a tie is a length, not a square: the nearest distance plus a share of
        // itself and a share of the largest coordinate, here 1e4. It is squared below to be
        // compared with the squared distances.
        const float tieReach = std::sqrt(nearest) * (1 + NearestNeighbourFinderCommon<3>::TieShare) +
                               NearestNeighbourFinderCommon<3>::TieMagnitudeShare * 1e4f;
        ASSERT_EQ(cube.FindClosestSettlingTies(far, k, indices, distances), k);
        ASSERT_EQ(cube.FindClosestSettlingTies(far, k, again, againDistances), k);
        EXPECT_TRUE(std::equal(indices, indices + k, again)) << k;
        EXPECT_TRUE(std::ranges::is_sorted(indices, indices + k)) << k;
        for (int i = 0; i < k; ++i) EXPECT_LE(distances[i], tieReach * tieReach) << k;
    }
}

TEST(NearestNeighbour, PassesOverPointsThatAreNotFinite) {
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        std::vector<Vector3f> points = RandomPoints(300);
        // Spoils one coordinate of every third point, taking the axes in turn: point 0 in x, 3 in
        // y, 6 in z, 9 in x again.
        for (std::size_t i = 0; i < points.size(); i += 3) points[i][i / 3 % 3] = bad;
        const OwningNearestNeighborFinderCommon<3> finder(points);
        // Checks points 1, 4, 7 and so on, which are still finite and must each find themselves
        // among the spoiled ones.
        for (std::size_t i = 1; i < points.size(); i += 3) ASSERT_EQ(finder.FindClosest(points[i]), i) << bad;
        std::size_t index;
        // A query that is not finite finds nothing, and the count of 0 means index was never given
        // a meaning. A set holding only a spoiled point behaves the same way, unlike an empty set,
        // which throws.
        EXPECT_EQ(finder.FindClosest(points[0], 1, &index, nullptr), 0);
        EXPECT_EQ(NearestNeighbourFinderCommon<3>(points.data(), 1).FindClosest({}, 1, &index, nullptr), 0);
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
