#include "Plumara/Private/Exchange/PackedStrands.h"

#include <functional>
#include <numeric>

namespace Quorvel::Plumara {

PackedStrands::PackedStrands(const IHair& hair)
    : hair_(hair),
      layout_(hair.GetStrandLayout()),
      pointCounts_(layout_.GetStrandCount()),
      firstVertices_(layout_.GetStrandCount()) {
    const int storedCount = hair.GetVertexCount();
    for (int strand = 0; strand < GetStrandCount(); ++strand) {
        const auto [start, count] = layout_[strand];
        QV_REQUIRE_RANGE(start >= 0 && count >= 0 && count <= storedCount - start);
        isPacked_ &= start == vertexCount_;
        pointCounts_[strand] = count;
        firstVertices_[strand] = vertexCount_;
        vertexCount_ += count;
    }
}

void PackedStrands::ReadPoints(Core::Array<Vector3f>& points) const {
    // Brings stale frames up to date before the threads need them.
    if (hair_.GetCoordinateSpace() != IHair::Object) hair_.ReadStrandToObjectTransforms();
    points.clear();
    points.ResizeUninitialized(vertexCount_);
    ParallelForEach(0, GetStrandCount(), [&](int strand) {
        hair_.GetStrandPoints(strand, 0, pointCounts_[strand], Slice(points, strand).data(), IHair::Object);
    });
}

std::vector<StrandId> PackedStrands::GetStrandIds() const {
    if (hair_.HasStrandIds()) return hair_.GetStrandIds();
    std::vector<StrandId> indices(GetStrandCount());
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

void ResetToPackedStrands(IHair& hair, Span<const int> pointCounts) {
    hair.SetUsesGuideDependency(false);
    hair.SetUseSurfaceDependency(false);
    hair.SetUsesProperty(IHair::NoSurfaceDependency2Property);

    // Strands without points can be counted only by their topologies.
    const int firstCount = pointCounts.empty() ? 0 : pointCounts.front();
    const bool isUniform =
        std::ranges::all_of(pointCounts, [&](int count) { return count == firstCount && count > 0; });
    hair.SetUsesStrandTopology(!isUniform);
    hair.SetStrandCount(pointCounts.size());
    if (isUniform) hair.SetGlobalStrandPointCount(firstCount);
    hair.SetVertexCount(std::accumulate(pointCounts.begin(), pointCounts.end(), 0));

    const Span<StrandTopology> topologies = hair.WriteStrandTopologies();
    for (int strand = 0, start = 0; strand < topologies.size(); start += pointCounts[strand++]) {
        topologies[strand] = {start, pointCounts[strand]};
    }
    const Span<Xform3f> transforms = hair.WriteStrandToObjectTransforms();
    ParallelForEach(0, transforms.size(), [&](int strand) { transforms[strand] = Xform3f::Identity(); });
    hair.SetCoordinateSpaceInternal(IHair::Object);
    hair.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plumara
