#pragma once

#include <unordered_set>
#include <vector>

#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {

/// The strands that go into a mesh, in their order, and how many points and segments come before each.
class StrandMeshLayout {
public:
    struct Strand {
        /// In the hair.
        int index, firstHairVertex, pointCount;
        /// Among the strands that are included.
        int slot, firstPoint, firstSegment;
    };

    /// Includes the strands that are in the groups and not hidden. `hidden` may be null.
    StrandMeshLayout(const IHair& hair, const StrandGroupApplicationTester& groups,
                     const std::unordered_set<StrandId>* hidden);

    Span<const Strand> GetStrands() const { return strands_; }
    int GetPointCount() const { return pointCount_; }
    int GetSegmentCount() const { return segmentCount_; }

private:
    std::vector<Strand> strands_;
    int pointCount_ = 0;
    int segmentCount_ = 0;
};

/// `count` times `factor` as the size of an array of a mesh; throws when it is too large for one.
inline int GetMeshElementCount(std::int64_t count, int factor = 1) {
    QV_REQUIRE_ARGUMENT(std::in_range<int>(count * factor), "A mesh cannot hold {} elements", count * factor);
    return static_cast<int>(count * factor);
}

}  // namespace Quorvel::Plumara
