/*
 * Keeps a set of isolated strand keys and turns it into strand lists, or rebuilds it after the
 * hair has changed. Filtering either builds a list from the set or reorders and thins a given one,
 * and both ways spread their picks by breadth-first bisection. Recovery finds the surviving
 * strands first, then widens the set to all strands rooted in the same polygons. Both go through
 * the same lookup from keys to indices, which drops keys that the hair does not have.
 */
#include "Plugins/Plumara/Private/HairIsolator.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace Quorvel::Plugins::Plumara {
namespace {

/// A half-open range of positions.
struct Range {
    int lo, hi;
};

/// The middle of a range, rounded up.
int Middle(const Range& range) {
    // For {0, 8} this is 4, and for {3, 4} it is 3, so the middle of a range that is not empty
    // lies inside it.
    return int(std::ceil(float(range.lo + range.hi - 1) * 0.5f));
}

/// Keeps a prefix of `fraction` of the range, picked by repeated bisection so that the kept elements are spread over
/// all of it, and returns its end. The rest stays behind it.
std::vector<int>::iterator DownSample(std::vector<int>::iterator first, std::vector<int>::iterator last,
                                      float fraction) {
    const int count = int(last - first);
    const int target = std::min(int(std::floor(float(count) * std::clamp(fraction, 0.0f, 1.0f))), count);
    std::deque<Range> queue{{0, count}};
    int kept = 0;
    // With 8 elements and a fraction of 0.5 the target is 4. The swaps bring elements 4, 2 and 6
    // to the front; the fourth range, {1, 2}, is used up by then, so the element already in fourth
    // place, 3, is kept.
    while (kept < target && !queue.empty()) {
        Range range = queue.front();
        queue.pop_front();
        // The first `kept` places hold elements already picked, and swapping one of them away
        // would lose it from the prefix.
        range.lo = std::max(range.lo, kept);
        if (range.lo < range.hi) {
            const int mid = Middle(range);
            std::iter_swap(first + kept, first + mid);
            if (range.lo < mid) queue.push_back({range.lo, mid});
            // Unlike the left half, this one includes the middle, as the swap has put another
            // element there. The range that ends at `count` is therefore always put back, and the
            // queue cannot run dry before the target.
            if (mid < range.hi) queue.push_back({mid, range.hi});
        }
        ++kept;
    }
    return first + kept;
}

/// The key of every strand: its id, or its index on a hair without ids.
std::vector<StrandId> GetStrandKeys(const IHair& hair) {
    const int strandCount = hair.GetStrandCount();
    std::vector<StrandId> keys(strandCount);
    if (!hair.HasStrandIds() || !hair.GetStrandIds(0, strandCount, keys.data())) {
        for (int strand = 0; strand < strandCount; ++strand) keys[strand] = StrandId(strand);
    }
    return keys;
}

}  // namespace

std::vector<int> HairIsolator::GetIsolatedStrandIndices(const IHair& hair) const {
    const std::vector<StrandId> ids(isolatedStrandIds.begin(), isolatedStrandIds.end());
    const int strandCount = hair.GetStrandCount();
    // An id that is not found stays -1 and is removed below, so the result can be shorter than the
    // set.
    std::vector<int> indices(ids.size(), -1);
    if (hair.HasStrandIds()) {
        hair.GetStrandIndices(ids.data(), int(ids.size()), indices.data());
    } else {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] < StrandId(strandCount)) indices[i] = int(ids[i]);
    }
    std::erase_if(indices, [&](int index) { return index < 0 || index >= strandCount; });
    return indices;
}

bool HairIsolator::FilterIsolatedStrands(const IHair& hair, std::vector<int>& strandIndices, float isolatedFraction,
                                         float otherFraction) const {
    if (isolatedStrandIds.empty()) return false;
    const std::vector<StrandId> keys = GetStrandKeys(hair);
    // The bounds test matters for a list from the caller: an index outside the hair counts as one
    // of the others instead of reading past the keys.
    const auto isIsolated = [&](int strand) {
        return strand >= 0 && strand < int(keys.size()) && isolatedStrandIds.contains(keys[strand]);
    };

    if (strandIndices.empty()) {
        strandIndices = GetIsolatedStrandIndices(hair);
        if (isolatedFraction < 1)
            strandIndices.erase(DownSample(strandIndices.begin(), strandIndices.end(), isolatedFraction),
                                strandIndices.end());
        if (otherFraction <= 0) return true;

        // The others, spread over the hair by bisection of the index range.
        const int strandCount = hair.GetStrandCount();
        // With 10 strands, 2 isolated ids and a fraction of 0.5 this is 4.
        const int target = int(std::floor(float(strandCount - int(isolatedStrandIds.size())) * otherFraction));
        std::deque<Range> queue{{0, strandCount}};
        // For 10 strands the middles come as 5, 2, 8 and so on. The middle belongs to neither
        // half, so no strand is taken twice, and an isolated one is passed over without counting
        // towards the target.
        for (int picked = 0; picked < target && !queue.empty(); queue.pop_front()) {
            const Range range = queue.front();
            const int mid = Middle(range);
            if (!isIsolated(mid)) strandIndices.push_back(mid), ++picked;
            if (range.lo < mid) queue.push_back({range.lo, mid});
            if (mid + 1 < range.hi) queue.push_back({mid + 1, range.hi});
        }
        return true;
    }

    const auto others = std::stable_partition(strandIndices.begin(), strandIndices.end(), isIsolated);
    // Kept as a number because the erasure below can invalidate `others`. The others are thinned
    // first, as they lie at the end and the isolated part keeps its place.
    const std::ptrdiff_t isolatedCount = others - strandIndices.begin();
    if (otherFraction > 0)
        strandIndices.erase(DownSample(others, strandIndices.end(), otherFraction), strandIndices.end());
    if (isolatedFraction < 1) {
        const auto isolatedBegin = strandIndices.begin();
        strandIndices.erase(DownSample(isolatedBegin, isolatedBegin + isolatedCount, isolatedFraction),
                            isolatedBegin + isolatedCount);
    }
    return true;
}

bool HairIsolator::RecoverIsolatedStrandIds(const IHair& hair, HostTriangleMeshAccessHandle distributionMesh) {
    if (isolatedStrandIds.empty()) return true;
    // The indices must be looked up before the set is cleared, since they come from it.
    const std::vector<int> isolated = GetIsolatedStrandIndices(hair);
    isolatedStrandIds.clear();

    const int strandCount = hair.GetStrandCount();
    std::vector<MeshSurfacePosition> roots(strandCount, MeshSurfacePosition{-1, {}});
    if (!hair.GetSurfaceDependencies(0, strandCount, roots.data())) roots.assign(strandCount, {-1, {}});
    const std::vector<StrandId> keys = GetStrandKeys(hair);
    for (const int strand : isolated) isolatedStrandIds.insert(keys[strand]);

    // Without an open mesh the count is 0, so no face passes `onMesh` and the set stays at the
    // strands inserted above.
    const int triangleCount = IsBeingEdited(distributionMesh) ? GetTriangleFaceCount(distributionMesh) : 0;
    const auto onMesh = [&](int face) { return face >= 0 && face < triangleCount; };
    std::vector<bool> region(triangleCount);
    for (const int strand : isolated) {
        if (!onMesh(roots[strand].faceIndex)) continue;
        int polygon = -1, triangleInPolygon = -1;
        GetPolygonIndex(distributionMesh, roots[strand].faceIndex, polygon, triangleInPolygon);
        if (polygon < 0) continue;
        // Marks all triangles of the polygon, so that for a quad a root on one half also takes in
        // strands rooted on the other.
        for (int k = 0, count = GetPolygonTriangleCount(distributionMesh, polygon); k < count; ++k) {
            const int triangle = GetPolygonTriangleIndex(distributionMesh, polygon, k);
            if (onMesh(triangle)) region[triangle] = true;
        }
    }
    for (int strand = 0; strand < strandCount; ++strand)
        if (onMesh(roots[strand].faceIndex) && region[roots[strand].faceIndex]) isolatedStrandIds.insert(keys[strand]);
    return true;
}

}  // namespace Quorvel::Plugins::Plumara
