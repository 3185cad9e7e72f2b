#include "Geometry/Native/NearestNeighbourFinder.h"

#include <algorithm>
#include <nanoflann.hpp>
#include <stdexcept>

#include "NativeTools/Assert.h"

namespace Quorvel::Geometry {
namespace {

constexpr int MaxPointsPerLeaf = 10;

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

template class NearestNeighbourFinderCommon<2>;
template class NearestNeighbourFinderCommon<3>;
template class NearestNeighbourFinderCommon<4>;

}  // namespace Quorvel::Geometry
