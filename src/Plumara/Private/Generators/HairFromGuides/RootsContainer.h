// The hair-from-guides generator keeps its roots in a hair of their own: a strand without points for each root.

#pragma once

#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Empties the container and switches on roots on triangles, guide lists and ids.
inline void ClearRoots(IHair& roots) {
    roots.SetUseSurfaceDependency(true);
    roots.SetUsesProperty(IHair::NoSurfaceDependency2Property);
    roots.SetUsesGuideDependency(true);
    roots.SetUseStrandIds(false);
    roots.SetStrandCount(0);
    roots.SetUseStrandIds(true);
}

inline void SetGuideLists(IHair& hair, Span<const unsigned> starts, Span<const GuideDependency2> entries) {
    hair.SetGuideDependencies2Impl(0, starts.size(), starts.data(), entries.size(), entries.data());
}

/// Fills a cleared container.
inline void StoreRoots(IHair& roots, Span<const MeshSurfacePosition> positions, Span<const StrandId> ids,
                       const ListArray<GuideDependency2>& guides) {
    roots.SetStrandCount(positions.size());
    roots.SetSurfaceDependencies(0, positions.size(), positions.data());
    roots.SetStrandIds(0, ids.size(), ids.data());
    SetGuideLists(roots, guides.starts, guides.entries);
}

template <class T>
Core::Array<T> Gather(Span<const T> values, Span<const int> indices) {
    return Tabulate(indices.size(), [&](int i) { return values[indices[i]]; });
}

}  // namespace Quorvel::Plumara
