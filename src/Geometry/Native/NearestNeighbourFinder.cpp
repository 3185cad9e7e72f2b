#include "Geometry/Native/NearestNeighbourFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nanoflann.hpp>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "NativeTools/Assert.h"

namespace Quorvel::Geometry {
namespace {

constexpr int MaxPointsPerLeaf = 10;

/// Ties of more points are sorted aside, at a cost that grows no faster than their count times its logarithm.
constexpr int MostSortedInPlace = 16;
/// A larger tie at the cut is settled among the points found, so that a search over any set ends in bounded time.
constexpr int MostTiedPastTheCut = 1024;

/// The points, under the names by which nanoflann reads them.
template <int N>
struct NearestNeighbourFinderCommonData {
    const Matrix<N, 1, float>* points;
    unsigned count;

    std::size_t kdtree_get_point_count() const { return count; }
    float kdtree_get_pt(std::size_t index, std::size_t axis) const { return points[index][int(axis)]; }

    /// False leaves it to the tree to compute the bounds.
    template <class Bounds>
    bool kdtree_get_bbox(Bounds&) const {
        return false;
    }
};

/// The largest squared distance from a point that ties with a tie's first, at a squared distance.
template <int N>
struct TieBound {
    explicit TieBound(const Matrix<N, 1, float>& point) : slack(NearestNeighbourFinderCommon<N>::GetTieSlack(point)) {}

    float operator()(float distanceSquared) const {
        return NearestNeighbourFinderCommon<N>::GetTieBound(distanceSquared, slack);
    }

    float slack;
};

}  // namespace

template <int N>
struct NearestNeighbourFinderCommon<N>::Index {
    using Data = NearestNeighbourFinderCommonData<N>;
    using Metric = nanoflann::L2_Simple_Adaptor<float, Data, float, std::size_t>;

    Index(const Point* points, unsigned count)
        : data(SelectFinite(points, count)),
          tree(N, data, nanoflann::KDTreeSingleIndexAdaptorParams(MaxPointsPerLeaf)) {}

    /// One point that is not finite would spoil the splits, and with them the search for all others.
    Data SelectFinite(const Point* points, unsigned count) {
        if (std::all_of(points, points + count, [](const Point& point) { return point.IsFinite(); }))
            return {points, count};
        for (unsigned i = 0; i < count; ++i) {
            if (!points[i].IsFinite()) continue;
            finitePoints.push_back(points[i]);
            finiteIndices.push_back(i);
        }
        return {finitePoints.data(), unsigned(finitePoints.size())};
    }

    // Both are empty when all points are finite.
    std::vector<Point> finitePoints;
    std::vector<std::size_t> finiteIndices;

    Data data;
    nanoflann::KDTreeSingleIndexAdaptor<Metric, Data, N, std::size_t> tree;
};

template <int N>
NearestNeighbourFinderCommon<N>::NearestNeighbourFinderCommon() = default;

template <int N>
NearestNeighbourFinderCommon<N>::NearestNeighbourFinderCommon(const Point* points, unsigned count) {
    Set(points, count);
}

template <int N>
NearestNeighbourFinderCommon<N>::~NearestNeighbourFinderCommon() = default;

template <int N>
void NearestNeighbourFinderCommon<N>::Set(const Point* points, unsigned count) {
    index_ = count > 0 ? std::make_unique<Index>(points, count) : nullptr;
}

template <int N>
int NearestNeighbourFinderCommon<N>::FindClosest(const Point& point, int k, std::size_t* indices,
                                                 float* distances) const {
    if (!index_) throw std::runtime_error("Cannot search for the nearest point of an empty set");
    if (k < 1) return 0;
    QV_REQUIRE_ARGUMENT(distances != nullptr || k == 1);
    float onlyDistance;
    nanoflann::KNNResultSet<float, std::size_t> results(k);
    results.init(indices, distances ? distances : &onlyDistance);
    index_->tree.findNeighbors(results, point.data(), nanoflann::SearchParams());
    if (!index_->finiteIndices.empty())
        for (std::size_t i = 0; i < results.size(); ++i) indices[i] = index_->finiteIndices[indices[i]];
    return int(results.size());
}

template <int N>
std::size_t NearestNeighbourFinderCommon<N>::FindClosest(const Point& point, float* distance) const {
    std::size_t index = 0;
    FindClosest(point, 1, &index, distance);
    return index;
}

template <int N>
void NearestNeighbourFinderCommon<N>::SettleTies(const Point& point, int k, int count, std::size_t* indices,
                                                 float* distances) {
    const TieBound<N> getTieBound(point);
    for (int first = 0; first < std::min(k, count);) {
        const float bound = getTieBound(distances[first]);
        int end = first + 1;
        while (end < count && distances[end] <= bound) ++end;
        if (end - first <= MostSortedInPlace) {
            for (int i = first + 1; i < end; ++i)
                for (int j = i; j > first && indices[j] < indices[j - 1]; --j) {
                    std::swap(indices[j], indices[j - 1]);
                    std::swap(distances[j], distances[j - 1]);
                }
        } else {
            std::vector<std::pair<std::size_t, float>> tie(end - first);
            for (int i = first; i < end; ++i) tie[i - first] = {indices[i], distances[i]};
            std::sort(tie.begin(), tie.end());
            for (int i = first; i < end; ++i) std::tie(indices[i], distances[i]) = tie[i - first];
        }
        first = end;
    }
}

template <int N>
int NearestNeighbourFinderCommon<N>::FindClosestSettlingTies(const Point& point, int k, std::size_t* indices,
                                                             float* distances, float* nearestDistances) const {
    if (!index_) throw std::runtime_error("Cannot search for the nearest point of an empty set");
    if (k < 1) return 0;
    QV_REQUIRE_ARGUMENT(distances != nullptr || k == 1);
    // Most searches find no tie at the cut with one point past it, and need no more room than this.
    constexpr int InlineCount = 64;
    std::size_t inlineIndices[InlineCount];
    float inlineDistances[InlineCount];
    std::vector<std::size_t> moreIndices;
    std::vector<float> moreDistances;

    const TieBound<N> getTieBound(point);
    std::size_t* found = inlineIndices;
    float* foundDistances = inlineDistances;
    int count = 0;
    for (int wanted = k < std::numeric_limits<int>::max() ? k + 1 : k;; wanted *= 2) {
        if (wanted > InlineCount) {
            moreIndices.resize(wanted);
            moreDistances.resize(wanted);
            found = moreIndices.data();
            foundDistances = moreDistances.data();
        }
        count = FindClosest(point, wanted, found, foundDistances);
        if (count < wanted) break;
        // The first of the tie that the last point kept belongs to; then whether the last found ties with it.
        int first = 0;
        for (int next = 1; next < k; ++next)
            if (foundDistances[next] > getTieBound(foundDistances[first])) first = next;
        if (foundDistances[count - 1] > getTieBound(foundDistances[first])) break;
        if (wanted - k >= MostTiedPastTheCut || wanted >= std::numeric_limits<int>::max() / 2) break;
    }

    // Found nearest first, so these are in order until ties are settled.
    if (nearestDistances) {
        const auto getDistance = [&](int i) {
            return i < count ? foundDistances[i] : std::numeric_limits<float>::max();
        };
        for (int i = 0; i < k; ++i) nearestDistances[i] = getDistance(i);
        nearestDistances[k] = getDistance(k);
    }
    SettleTies(point, k, count, found, foundDistances);
    const int kept = std::min(k, count);
    std::copy(found, found + kept, indices);
    if (distances) {
        std::copy(foundDistances, foundDistances + kept, distances);
        if (kept < k) distances[k - 1] = std::numeric_limits<float>::max();
    }
    return kept;
}

template <int N>
std::size_t NearestNeighbourFinderCommon<N>::FindClosestSettlingTies(const Point& point, float* distance) const {
    std::size_t index = 0;
    float onlyDistance;
    FindClosestSettlingTies(point, 1, &index, distance ? distance : &onlyDistance);
    return index;
}

template class NearestNeighbourFinderCommon<2>;
template class NearestNeighbourFinderCommon<3>;
template class NearestNeighbourFinderCommon<4>;

}  // namespace Quorvel::Geometry
