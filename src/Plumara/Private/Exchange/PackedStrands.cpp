/*
 * Maps between a hair's own vertex layout and the gapless order of files and caches. The
 * constructor checks each strand's range and sums the counts into packed starts, on which reading
 * points and packing arrays then rely. ResetToPackedStrands goes the other way and shapes a hair
 * to given counts, after which its points can be written in packed order. GetRootRotation stands
 * apart and needs no hair.
 */
#include "Plumara/Private/Exchange/PackedStrands.h"

#include <algorithm>
#include <cmath>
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
        // Comparing with storedCount - start, rather than adding start and count, keeps the test
        // from overflowing.
        QV_REQUIRE_RANGE(start >= 0 && count >= 0 && count <= storedCount - start);
        // Counts 3 and 2 are packed with starts 0 and 3, but not with 0 and 4. One mismatch
        // settles it for the whole hair, and arrays are then copied strand by strand.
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
    // Strands write to disjoint slices, so the threads need no lock.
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
    // Counts 4, 4, 4 are uniform; 4, 5 and 0, 0 are not. An empty list passes too, with a global
    // count of 0.
    const bool isUniform =
        std::ranges::all_of(pointCounts, [&](int count) { return count == firstCount && count > 0; });
    hair.SetUsesStrandTopology(!isUniform);
    hair.SetStrandCount(pointCounts.size());
    if (isUniform) hair.SetGlobalStrandPointCount(firstCount);
    hair.SetVertexCount(std::accumulate(pointCounts.begin(), pointCounts.end(), 0));

    const Span<StrandTopology> topologies = hair.WriteStrandTopologies();
    // The start moves on by the count of the strand just written: counts 3, 2, 4 give starts 0, 3,
    // 5. An empty span skips the loop.
    for (int strand = 0, start = 0; strand < topologies.size(); start += pointCounts[strand++]) {
        topologies[strand] = {start, pointCounts[strand]};
    }
    const Span<Xform3f> transforms = hair.WriteStrandToObjectTransforms();
    ParallelForEach(0, transforms.size(), [&](int strand) { transforms[strand] = Xform3f::Identity(); });
    hair.SetCoordinateSpaceInternal(IHair::Object);
    hair.InvalidateGeometryCache();
}

namespace {
/// The direction of a finite vector however long or short it is, as its square may overflow or vanish; none for zero.
Vector3f GetDirection(const Vector3f& vector) {
    // After the division the largest component is 1 in size, so the squared length lies between 1
    // and 3.
    const float largest = std::max({std::abs(vector.x()), std::abs(vector.y()), std::abs(vector.z())});
    return largest > 0 ? (vector / largest).normalized() : Vector3f();
}
}  // namespace

Matrix3f GetRootRotation(const Matrix3f& axes) {
    constexpr float SmallestSine = 1e-3f;
    if (!axes.IsFinite()) return Matrix3f::Identity();
    const Vector3f z = GetDirection(axes.column(2)), up = GetDirection(axes.column(1));
    if (z.lengthSquared() == 0 || up.lengthSquared() == 0) return Matrix3f::Identity();
    // Removes from the second axis its part along Z. Both are unit vectors, so the length left is
    // the sine of the angle between them.
    const Vector3f across = up - Dot(up, z) * z;
    // Written as a negation so that NaN is refused as well.
    if (!(across.length() > SmallestSine)) return Matrix3f::Identity();
    const Vector3f y = across.normalized();
    // X is derived rather than read, which makes the result a proper rotation even where the
    // stored axes are mirrored. Stored Y (0, 1, 1) and Z (0, 0, 2) give the identity.
    return Matrix3f::FromColumns(Cross(y, z), y, z);
}

}  // namespace Quorvel::Plumara
