/*
 * Finds, in two cached stages, the surface features that reach each strand. Features on the mesh
 * become object-space points for a spatial search; each strand's root is then looked up there and
 * the answer kept under the strand's key. The search numbers only the usable features, so its
 * answers are translated back to places in the caller's list. Kept answers go when they are
 * invalidated or the guides' topology hash changes.
 */
#include "Plumara/Private/Editing/Delta/FeatureDependencies.h"

#include <optional>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/HashCombine.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"

namespace Quorvel::Plumara::Delta {

bool IsOnMesh(const MeshSurfacePosition& position, const IPolygonMeshSA& mesh) {
    // Generous, so as to refuse damage and nothing else. NaN fails the comparison.
    constexpr float LargestWeightsSquared = 100;
    // At a triangle's centre the squares add up to 1/3 and at a corner to 1, while weights of (8,
    // -7, 0) give 113 and are refused.
    return IsRootedOnMesh(position, mesh.GetTriangleCount()) &&
           position.barycentricCoordinate.lengthSquared() < LargestWeightsSquared;
}

Vector3f GetPointOnMesh(const MeshSurfacePosition& position, const IPolygonMeshSA& mesh) {
    return position.Interpolate(mesh.GetTriangleVertices(position.faceIndex).data());
}

void FeatureDependencies::Invalidate() {
    interpolator_.Invalidate();
    InvalidateStrands();
}

void FeatureDependencies::InvalidateStrands() {
    // This runs for each recorded edit, and clearing even an empty map goes over all its buckets.
    if (!dependencies_.empty()) dependencies_.clear();
}

// The points and indices travel with the search: the first tell whether it is out of date, the
// second translate its answers.
void FeatureDependencies::ShareInterpolator(const FeatureDependencies& source) {
    interpolator_ = source.interpolator_;
    points_ = source.points_;
    featureIndices_ = source.featureIndices_;
    dependencies_.clear();
}

bool FeatureDependencies::BuildInterpolator(Span<const MeshSurfacePosition> positions,
                                            const std::vector<bool>& emptyFlags, const IPolygonMeshSA& mesh) {
    std::vector<MeshSurfacePosition> usablePositions;
    std::vector<bool> usableEmptyFlags;
    std::vector<Vector3f> points;
    std::vector<int> featureIndices;
    // The four lists grow together, so entry i of each is the same feature. If feature 1 of four
    // is off the mesh, the indices are 0, 2, 3, and a hit on entry 1 means feature 2.
    for (int feature = 0; feature < positions.size(); ++feature) {
        if (!IsOnMesh(positions[feature], mesh)) continue;
        usablePositions.push_back(positions[feature]);
        usableEmptyFlags.push_back(emptyFlags[feature]);
        points.push_back(GetPointOnMesh(positions[feature], mesh));
        featureIndices.push_back(feature);
    }
    // The search lives in object space, so one built before the mesh moved would pick the wrong features.
    if (points != points_ || featureIndices != featureIndices_) interpolator_.Invalidate();
    points_ = std::move(points);
    featureIndices_ = std::move(featureIndices);
    return interpolator_.Validate(usablePositions, &mesh, usableEmptyFlags, false);
}

void FeatureDependencies::ForgetOtherTopology(const IHair& guides) {
    // The hash of guides with neither ids nor topologies does not tell how many they are.
    std::uint64_t hash = guides.GetTopologyHash();
    HashCombine(hash, guides.GetStrandCount());
    if (std::exchange(dependenciesTopologyHash_, hash) != hash) dependencies_.clear();
}

void FeatureDependencies::FindStrandDependencies(const IHair& guides) {
    const std::vector<StrandId> keys = GetStrandKeys(guides);
    const std::vector<Vector3f> roots = GetRootPoints(guides);
    std::vector<std::optional<GuideDependency>> found(roots.size());
    // Each strand writes only its own slot, because the map cannot take insertions from several
    // threads; it is filled afterwards on one.
    ParallelForEach(0, guides.GetStrandCount(), [&](int strand) {
        if (GuideDependency dependency; GetClosest(roots[strand], dependency)) found[strand] = dependency;
    });

    dependencies_.reserve(found.size());
    for (size_t strand = 0; strand < found.size(); ++strand) {
        if (found[strand]) dependencies_.emplace(keys[strand], *found[strand]);
    }
}

bool FeatureDependencies::GetClosest(const Vector3f& point, GuideDependency& dependency) const {
    if (!point.IsFinite() || !interpolator_.GetClosest(point, dependency)) return false;
    for (int& index : dependency.guideIndices) {
        if (index != GuideDependency::NoGuide) index = featureIndices_[index];
    }
    return true;
}

// The pointer goes into the map and dangles once the strand answers are cleared.
const GuideDependency* FeatureDependencies::Find(StrandId strandId) const {
    const auto found = dependencies_.find(strandId);
    return found == dependencies_.end() ? nullptr : &found->second;
}

}  // namespace Quorvel::Plumara::Delta
