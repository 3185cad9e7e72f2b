#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// An exact search for the nearest of a fixed set of points in 2, 3 or 4 dimensions. Distances are squared.
///
/// It refers to the points, which must outlive it unchanged. Any number of threads may search at once. `FindClosest`
/// allocates nothing; `FindClosestSettlingTies` allocates only where it must look past some 60 points, for a large
/// `k` or a tie at the cut, and `SettleTies` only for a tie of more than 16 points. Points that are not finite are
/// never found. Searching an empty set throws `std::runtime_error`.
template <int N>
class NearestNeighbourFinderCommon {
public:
    using Point = Matrix<N, 1, float>;

    NearestNeighbourFinderCommon();
    NearestNeighbourFinderCommon(const Point* points, unsigned count);
    NearestNeighbourFinderCommon(const NearestNeighbourFinderCommon&) = delete;
    NearestNeighbourFinderCommon& operator=(const NearestNeighbourFinderCommon&) = delete;
    ~NearestNeighbourFinderCommon();

    /// Builds the tree.
    void Set(const Point* points, unsigned count);

    /// Writes the `k` nearest points, nearest first, and returns how many it found: fewer in a smaller set, and none
    /// for a point that is not finite. The other entries stay as they were, except that the last distance is then the
    /// largest float. `distances` may be null when `k` is 1.
    int FindClosest(const Point& point, int k, std::size_t* indices, float* distances) const;

    /// The index of the nearest point; 0 when none is found.
    std::size_t FindClosest(const Point& point, float* distance = nullptr) const;

    /// As `FindClosest`, but points whose distances differ by no more than rounding could make them differ come by
    /// index, the lowest first, both among those written and where they are cut off: the same points moved, scaled or
    /// rounded otherwise give the same answer. Distances are then in order only up to that tolerance. Points tie when
    /// their distances lie within `TieShare` of the nearer one's, or within `TieMagnitudeShare` of the largest
    /// coordinate of `point`, from the first of their tie on. A tie at the cut of more than some thousand points past
    /// it is settled among the points found, the same way each time, so that a search over any set ends soon.
    /// `nearestDistances`, where given, takes the `k` + 1 smallest distances, smallest first, whichever point of a
    /// tie each belongs to, so that each moves with `point` without a jump: the last is that of the nearest point
    /// that is not written. The largest float stands for those that the set is too small to give.
    int FindClosestSettlingTies(const Point& point, int k, std::size_t* indices, float* distances,
                                float* nearestDistances = nullptr) const;
    std::size_t FindClosestSettlingTies(const Point& point, float* distance = nullptr) const;

    /// Puts `count` points found about `point`, nearest first, in the order of `FindClosestSettlingTies`, each tie
    /// that begins among the first `k` by index; the points past the `k`th that tie with it compete for its place.
    static void SettleTies(const Point& point, int k, int count, std::size_t* indices, float* distances);

    /// The largest squared distance from `point` that ties with `distanceSquared` by the rule above, for searches of
    /// their own that settle ties as these do. Inline: some searches take one for every point they place.
    static float GetTieBound(const Point& point, float distanceSquared) {
        return GetTieBound(distanceSquared, GetTieSlack(point));
    }

    /// The coordinates' part of the rule above, as a distance.
    static float GetTieSlack(const Point& point) {
        float magnitude = 0;
        for (int axis = 0; axis < N; ++axis) magnitude = std::max(magnitude, std::abs(point[axis]));
        return TieMagnitudeShare * magnitude;
    }

    /// The tie bound of a squared distance from a point whose slack is given.
    static float GetTieBound(float distanceSquared, float slack) {
        const float reach = std::sqrt(distanceSquared) * (1 + TieShare) + slack;
        return reach * reach;
    }

    // A float keeps 24 bits, a share of 6e-8: these are some 150 and 15 times that, for the few roundings by which
    // a point and its scaled or moved copy come apart.
    static constexpr float TieShare = 1e-5f;
    static constexpr float TieMagnitudeShare = 1e-6f;

private:
    struct Index;
    std::unique_ptr<Index> index_;
};

/// A finder that keeps its own copy of the points.
template <int N>
class OwningNearestNeighborFinderCommon : public NearestNeighbourFinderCommon<N> {
public:
    explicit OwningNearestNeighborFinderCommon(std::vector<Matrix<N, 1, float>> points) : points_(std::move(points)) {
        this->Set(points_.data(), unsigned(points_.size()));
    }

private:
    std::vector<Matrix<N, 1, float>> points_;
};

}  // namespace Quorvel::Geometry
