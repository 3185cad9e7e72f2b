#include <algorithm>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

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
    EXPECT_THAT(distances, testing::ElementsAre(25, 7, std::numeric_limits<float>::max()));
    EXPECT_THROW(NearestNeighbourFinderCommon<3>(nullptr, 0).FindClosest({}), std::runtime_error);
}

TEST(NearestNeighbour, PassesOverPointsThatAreNotFinite) {
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        std::vector<Vector3f> points = RandomPoints(300);
        for (std::size_t i = 0; i < points.size(); i += 3) points[i][i / 3 % 3] = bad;
        const OwningNearestNeighborFinderCommon<3> finder(points);
        for (std::size_t i = 1; i < points.size(); i += 3) ASSERT_EQ(finder.FindClosest(points[i]), i) << bad;
        std::size_t index;
        EXPECT_EQ(finder.FindClosest(points[0], 1, &index, nullptr), 0);
        EXPECT_EQ(NearestNeighbourFinderCommon<3>(points.data(), 1).FindClosest({}, 1, &index, nullptr), 0);
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
