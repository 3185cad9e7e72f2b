#pragma once

#include <set>
#include <vector>

#include "Plugins/HostMesh.h"
#include "Plugins/Plumara/Private/EngineTypes.h"

namespace Quorvel::Plugins::Plumara {

/// A set of isolated strands, and the list of strands to show or work on that it makes: the isolated ones, thinned to
/// a fraction, and for context a fraction of the others, spread evenly over the hair.
///
/// Strands are named by id, or by index on a hair without ids. When the hair is made anew, the isolation is recovered
/// by region: every strand rooted in a polygon that held an isolated strand becomes isolated.
class HairIsolator {
public:
    /// Fills an empty list with the strands to take, or keeps of a given list its isolated entries first and then its
    /// others; each part thinned by bisection to its fraction (of 0 to 1). An `otherFraction` of 0 or less adds no
    /// others to an empty list, and keeps all the others of a given one. False, with the list untouched, when no
    /// strand is isolated.
    bool FilterIsolatedStrands(const IHair& hair, std::vector<int>& strandIndices, float isolatedFraction,
                               float otherFraction) const;

    /// Makes the set that of the strands rooted in the polygons of the isolated strands that are still in the hair.
    /// Without an open mesh, or for a strand that is not rooted on it, just those strands stay isolated.
    bool RecoverIsolatedStrandIds(const IHair& hair, HostTriangleMeshAccessHandle distributionMesh);

    /// Ascending, which is the order in which they are taken.
    std::set<StrandId> isolatedStrandIds;

private:
    /// The strands of the isolated ids that the hair has, in the set's order.
    std::vector<int> GetIsolatedStrandIndices(const IHair& hair) const;
};

}  // namespace Quorvel::Plugins::Plumara
