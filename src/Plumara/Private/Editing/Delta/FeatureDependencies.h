#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Plumara/Private/Editing/Delta/DeltaRecords.h"
#include "Plumara/Private/Strands/Searches/SpatialPointInterpolator.h"

namespace Quorvel::Plumara::Delta {

/// The positions of features in their order. Appends to `emptyFlags`, unless that is null, whether each is empty.
template <class T>
std::vector<MeshSurfacePosition> GetMeshSurfacePositions(const std::vector<TriangleSurfaceFeature<T>>& features,
                                                         std::vector<bool>* emptyFlags = nullptr) {
    std::vector<MeshSurfacePosition> positions;
    positions.reserve(features.size());
    for (const TriangleSurfaceFeature<T>& feature : features) {
        positions.push_back(feature.surfacePosition);
        if (emptyFlags) emptyFlags->push_back(IsEmpty(feature.data));
    }
    return positions;
}

/// True when the position is a finite point of one of the mesh's triangles.
bool IsOnMesh(const MeshSurfacePosition& position, const IPolygonMeshSA& mesh);

/// The point in object space of a position that is on the mesh.
Vector3f GetPointOnMesh(const MeshSurfacePosition& position, const IPolygonMeshSA& mesh);

/// Finds, and remembers by strand, which features of a list reach a place and with what weights.
/// Features that are not on the mesh reach nothing. Call `Invalidate` whenever the list changes.
class FeatureDependencies {
public:
    explicit FeatureDependencies(SpatialPointInterpolator::Method method) : interpolator_(method) {}

    void Invalidate();

    /// Forgets only what was found for the strands.
    void InvalidateStrands();

    /// Takes over the search of a list that has just been copied.
    void ShareInterpolator(const FeatureDependencies& source);

    /// Builds the search, unless it was built for the mesh as it stands. False when no feature is on the mesh.
    template <class T>
    bool ValidateSpatialInterpolator(const std::vector<TriangleSurfaceFeature<T>>& features,
                                     const IPolygonMeshSA& mesh) {
        std::vector<bool> emptyFlags;
        const std::vector<MeshSurfacePosition> positions = GetMeshSurfacePositions(features, &emptyFlags);
        return BuildInterpolator(positions, emptyFlags, mesh);
    }

    /// Finds the features of every strand, unless they are known for guides of this topology.
    template <class T>
    void ValidateHairFeatureDependencies(const std::vector<TriangleSurfaceFeature<T>>& features, const IHair& guides,
                                         const IPolygonMeshSA& mesh) {
        ForgetOtherTopology(guides);
        if (dependencies_.empty() && ValidateSpatialInterpolator(features, mesh)) FindStrandDependencies(guides);
    }

    /// The features around a point in object space, given a valid search. False when one of them is empty.
    bool GetClosest(const Vector3f& point, GuideDependency& dependency) const;

    /// Null when no feature reaches the strand.
    const GuideDependency* Find(StrandId strandId) const;

private:
    bool BuildInterpolator(Span<const MeshSurfacePosition> positions, const std::vector<bool>& emptyFlags,
                           const IPolygonMeshSA& mesh);
    void ForgetOtherTopology(const IHair& guides);
    void FindStrandDependencies(const IHair& guides);

    SpatialPointInterpolator interpolator_;
    /// The points that the search was built over, and the feature of each.
    std::vector<Vector3f> points_;
    std::vector<int> featureIndices_;

    std::unordered_map<StrandId, GuideDependency> dependencies_;
    std::uint64_t dependenciesTopologyHash_ = 0;
};

}  // namespace Quorvel::Plumara::Delta
