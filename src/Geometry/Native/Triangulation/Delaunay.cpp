#include "Geometry/Native/Triangulation/Delaunay.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Geometry/Native/Triangulation/Lattice.h"
#include "Geometry/Native/Triangulation/LowerHull.h"
#include "Geometry/Native/Triangulation/SimplexLinker.h"

// The Delaunay simplices are the underside of the convex hull of the points lifted onto a paraboloid. Qhull finds that
// hull in floating point; what it finds is then checked in exact arithmetic.

namespace Quorvel::Geometry {
namespace {

/// Points on a common sphere lift onto a common facet, which Qhull does not always cut up soundly. Raising each by a
/// tiny random share of the whole height decides such ties and moves no point sideways. Too little is lost in
/// rounding, and too much hides points in tight clusters, so these shares are tried in turn.
constexpr double HeightNoises[] = {1e-9, 0, 1e-7};

/// The places of the values that no earlier value equals, ascending.
template <class Vector>
std::vector<int> FindFirstOccurrences(const std::vector<Vector>& values) {
    std::vector<int> places(values.size());
    std::iota(places.begin(), places.end(), 0);
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        return std::lexicographical_compare(values[a].data(), values[a].data() + 3, values[b].data(),
                                            values[b].data() + 3);
    });
    places.erase(std::unique(places.begin(), places.end(), [&](int a, int b) { return values[a] == values[b]; }),
                 places.end());
    std::sort(places.begin(), places.end());
    return places;
}

/// The points in steps of a power of two about `precision` times smaller than their extent, so that a cloud snaps
/// alike at any size: exactly so when it is scaled by a power of two. A planar cloud goes by the extent of its x and y,
/// or of its z where they have none. Empty if a point is not finite.
std::vector<Vector3d> Snap(Span<const Vector3f> points, double precision, bool planar) {
    if (points.empty()) return {};
    const auto getExtent = [&](int axis) {
        const auto [low, high] = std::ranges::minmax(points, {}, [&](const Vector3f& point) { return point[axis]; });
        return static_cast<double>(high[axis]) - low[axis];
    };
    double extent = std::max(getExtent(0), getExtent(1));
    if (!planar || extent == 0) extent = std::max(extent, getExtent(2));
    if (!std::isfinite(extent)) return {};
    const int steps = extent > 0 ? std::ilogb(precision) - std::ilogb(extent) : 0;
    std::vector<Vector3d> snapped;
    snapped.reserve(points.size());
    for (const Vector3f& point : points) {
        snapped.push_back(Vector3d::Generate([&](int axis) { return std::round(std::ldexp(point[axis], steps)); }));
        if (!snapped.back().IsFinite()) return {};
    }
    return snapped;
}

void AppendDuplicates(const std::vector<Vector3d>& snapped, std::vector<int>& duplicates) {
    std::vector<bool> isFirst(snapped.size());
    for (const int index : FindFirstOccurrences(snapped)) isFirst[index] = true;
    for (int index = 0; index < std::ssize(snapped); ++index)
        if (!isFirst[index]) duplicates.push_back(index);
}

/// Moves the snapped points into the range of a lattice, on a coarser grid if they lie too far apart for it.
std::vector<Lattice::Site> ToSites(const std::vector<Vector3d>& snapped, bool planar) {
    Vector3d min = snapped.front(), max = min;
    for (const Vector3d& point : snapped) {
        min = MinElements(min, point);
        max = MaxElements(max, point);
    }
    const Vector3d size = max - min;
    const double extent = std::max({1.0, size.x(), size.y(), planar ? 0 : size.z()});
    const double scale = std::ldexp(1.0, std::min(0, Lattice::CoordinateBits - 1 - std::ilogb(extent)));

    std::vector<Lattice::Site> sites;
    sites.reserve(snapped.size());
    for (const Vector3d& point : snapped) {
        const Vector3d site = (point - min) * scale;
        sites.emplace_back(site.x(), site.y(), planar ? 0 : site.z());
    }
    return sites;
}

/// In [0, 1), the same on every run: the SplitMix64 generator's output at `index`.
double GetNoise(int index) {
    std::uint64_t bits = (index + 1ull) * 0x9e3779b97f4a7c15;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111eb;
    return static_cast<double>((bits ^ (bits >> 31)) >> 11) * 0x1p-53;
}

/// Each site's squared distance to its nearest other site, in the units of its coordinates. Float distances serve: a
/// share of them is all that is asked of them.
std::vector<double> GetNearestSquaredDistances(const Lattice& lattice) {
    std::vector<Vector3f> sites;
    sites.reserve(lattice.GetSiteCount());
    for (int site = 0; site < lattice.GetSiteCount(); ++site)
        sites.push_back(Vector3f::Generate([&](int axis) { return static_cast<float>(lattice.GetSite(site)[axis]); }));
    const NearestNeighbourFinderCommon<3> finder(sites.data(), static_cast<unsigned>(sites.size()));
    std::vector<double> nearest(sites.size());
    for (int site = 0; site < std::ssize(sites); ++site) {
        std::size_t found[2];
        float distancesSquared[2];
        const int count = finder.FindClosest(sites[site], 2, found, distancesSquared);
        nearest[site] = count == 2 ? distancesSquared[1] : 0;
    }
    return nearest;
}

/// The sites' squared distances from the middle of their bounds, less their weights, with noise, spread over [0, 1].
std::vector<double> GetHeights(const Lattice& lattice, double noise, double tieShare) {
    Lattice::Site size;
    for (int site = 0; site < lattice.GetSiteCount(); ++site) size = MaxElements(size, lattice.GetSite(site));
    std::vector<Lattice::Exact> squares(lattice.GetSiteCount());
    for (int site = 0; site < lattice.GetSiteCount(); ++site) {
        const Lattice::Site offset = lattice.GetSite(site) * 2 - size;
        for (int axis = 0; axis < 3; ++axis) squares[site] += Lattice::Exact{offset[axis]} * offset[axis];
    }

    // The weights come off the squares, taken from their least, before the heights are spread over [0, 1]: a cloud
    // on one sphere has squares that hardly differ, and its weights alone then cut it. Without weights, the heights
    // are those of the squares alone, to the bit.
    const Lattice::Exact lowestSquare = *std::min_element(squares.begin(), squares.end());
    std::vector<double> heights(squares.size());
    for (int site = 0; site < lattice.GetSiteCount(); ++site)
        heights[site] = static_cast<double>(squares[site] - lowestSquare);
    if (tieShare > 0) {
        const std::vector<double> nearest = GetNearestSquaredDistances(lattice);
        // The squares are of doubled coordinates, and so are the weights.
        for (int site = 0; site < lattice.GetSiteCount(); ++site)
            heights[site] -= tieShare * GetNoise(site) * 4 * nearest[site];
    }
    const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
    const double low = *lowest, range = *highest - *lowest;
    for (int site = 0; site < lattice.GetSiteCount(); ++site) {
        // When all the sites lie on one sphere, any heights will do.
        heights[site] = range == 0 ? GetNoise(site) : (heights[site] - low) / range + noise * GetNoise(site);
    }
    return heights;
}

/// Coordinates are taken along the edges of the lattice's frame. That changes no facet of the hull, and makes a thin
/// cloud, such as a tilted plane that snapping has roughened, as easy for Qhull as a round one.
std::vector<double> Lift(const Lattice& lattice, double heightNoise, double tieShare) {
    const std::vector<double> heights = GetHeights(lattice, heightNoise, tieShare);
    const auto frameVolume = static_cast<double>(lattice.GetVolume(lattice.GetFrame()));
    std::vector<double> coordinates;
    for (int site = 0; site < lattice.GetSiteCount(); ++site) {
        for (int corner = 1; corner <= lattice.GetRank(); ++corner) {
            SimplexPointIndices part = lattice.GetFrame();
            part[corner] = site;
            coordinates.push_back(static_cast<double>(lattice.GetVolume(part)) / frameVolume);
        }
        coordinates.push_back(heights[site]);
    }
    return coordinates;
}

/// Turns the cells to positive volume and brings them into an order that depends on nothing else.
std::vector<SimplexPointIndices> Normalize(const Lattice& lattice, std::vector<SimplexPointIndices> cells) {
    for (SimplexPointIndices& cell : cells) {
        const Span<int> used = Span<int>(cell).first(lattice.GetRank() + 1);
        std::sort(used.begin(), used.end());
        if (lattice.GetVolume(cell) < 0) std::swap(used[used.size() - 2], used.back());
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

std::vector<SimplexPointIndices> GetSegments(const Lattice& lattice) {
    std::vector<int> order(lattice.GetSiteCount());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return lattice.GetVolume({a, b}) > 0; });
    std::vector<SimplexPointIndices> segments;
    for (std::size_t i = 1; i < order.size(); ++i) segments.push_back({order[i - 1], order[i]});
    return segments;
}

int CountUsedSites(const Lattice& lattice, const std::vector<SimplexPointIndices>& cells) {
    std::vector<bool> isUsed(lattice.GetSiteCount());
    for (const SimplexPointIndices& cell : cells)
        for (int slot = 0; slot <= lattice.GetRank(); ++slot) isUsed[cell[slot]] = true;
    return static_cast<int>(std::count(isUsed.begin(), isUsed.end(), true));
}

/// The first exactly valid triangulation that has every site, or failing that the one that has most; empty if none.
std::vector<Simplex> TriangulateSoundly(const Lattice& lattice, double tieShare) {
    const int dimension = lattice.GetRank() + 1;
    std::vector<Simplex> best;
    int bestSiteCount = 0;
    for (const double noise : HeightNoises) {
        std::vector<SimplexPointIndices> cells = GetLowerHull(Lift(lattice, noise, tieShare), dimension, false);
        std::erase_if(cells, [&](const SimplexPointIndices& cell) { return lattice.GetVolume(cell) == 0; });
        const int siteCount = CountUsedSites(lattice, cells);
        if (siteCount <= bestSiteCount) continue;

        std::vector<Simplex> simplices = LinkSimplices(Normalize(lattice, std::move(cells)), dimension);
        if (simplices.empty() || !IsEmbedded(lattice, simplices)) continue;
        best = std::move(simplices);
        bestSiteCount = siteCount;
        if (siteCount == lattice.GetSiteCount()) break;
    }
    return best;
}

std::vector<Simplex> Triangulate(const Lattice& lattice, double tieShare) {
    const int dimension = lattice.GetRank() + 1;
    if (lattice.GetSiteCount() == dimension) return LinkSimplices(Normalize(lattice, {lattice.GetFrame()}), dimension);
    if (lattice.GetRank() == 1) return LinkSimplices(GetSegments(lattice), dimension);
    if (std::vector<Simplex> simplices = TriangulateSoundly(lattice, tieShare); !simplices.empty()) return simplices;

    // What is left has slivers thinner than Qhull can resolve. The hull of the joggled points always hangs together.
    return LinkSimplices(Normalize(lattice, GetLowerHull(Lift(lattice, 0, tieShare), dimension, true)), dimension);
}

}  // namespace

std::vector<Simplex> GetDelaunayTriangulation(Span<const Vector3f> points, std::vector<int>& duplicates, int& dimension,
                                              float precision, bool planar, double tieShare) {
    dimension = -1;
    const std::vector<Vector3d> snapped = Snap(points, precision, planar);
    if (snapped.empty()) return {};
    AppendDuplicates(snapped, duplicates);

    const std::vector<Lattice::Site> pointSites = ToSites(snapped, planar);
    const std::vector<int> siteToPointMap = FindFirstOccurrences(pointSites);
    std::vector<Lattice::Site> sites;
    sites.reserve(siteToPointMap.size());
    for (const int point : siteToPointMap) sites.push_back(pointSites[point]);
    const Lattice lattice(std::move(sites));

    std::vector<Simplex> simplices = Triangulate(lattice, tieShare);
    if (!simplices.empty()) dimension = lattice.GetRank() + 1;
    for (Simplex& simplex : simplices)
        for (int& index : Span<int>(simplex.pointIndices).first(dimension))
            if (index != Simplex::Infinity) index = siteToPointMap[index];
    return simplices;
}

}  // namespace Quorvel::Geometry
