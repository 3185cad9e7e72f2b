#pragma once

// How records are matched to the strands of a hair.

#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Plumara/Private/Editing/Delta/DeltaRecords.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Delta {

/// What names each strand in a record: its id, or its index when the hair has no ids.
inline std::vector<StrandId> GetStrandKeys(const IHair& hair) {
    if (hair.HasStrandIds()) return hair.GetStrandIds();
    std::vector<StrandId> indices(hair.GetStrandCount());
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

inline MeshSurfacePosition GetRoot(const IHair& hair, int strand) {
    const Span<const MeshSurfacePosition> roots = hair.ReadSurfaceDependencies();
    return strand < roots.size() ? roots[strand] : NoSurfacePosition;
}

/// 0 when the hair has no rotations.
inline float GetRotation(const IHair& hair, int strand) {
    float angle = 0;
    return hair.GetStrandRotationsImpl(strand, 1, &angle, IHair::PerStrand) ? angle : 0;
}

inline std::vector<Vector3f> GetRootPoints(const IHair& hair) {
    std::vector<Vector3f> points(hair.GetStrandCount());
    hair.GetRootPositionsInObjectSpace(0, hair.GetStrandCount(), points.data());
    return points;
}

using IdMapping = std::unordered_map<StrandId, StrandId>;

inline StrandId Remap(StrandId id, const IdMapping& mapping) {
    const auto found = mapping.find(id);
    return found == mapping.end() ? id : found->second;
}

/// Replaces all ids at once, so that a new id is never taken for an old one.
inline void ApplyRemapping(std::unordered_set<StrandId>& ids, const IdMapping& mapping) {
    if (mapping.empty()) return;
    std::unordered_set<StrandId> remapped;
    for (const StrandId id : ids) remapped.insert(Remap(id, mapping));
    ids = std::move(remapped);
}

template <class T>
void ApplyRemapping(std::map<StrandId, T>& records, const IdMapping& mapping) {
    std::map<StrandId, T> remapped;
    for (auto& [id, record] : records) remapped.insert_or_assign(Remap(id, mapping), std::move(record));
    records = std::move(remapped);
}

}  // namespace Quorvel::Plumara::Delta
