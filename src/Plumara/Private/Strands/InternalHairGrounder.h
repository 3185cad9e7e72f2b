#pragma once

#include <vector>

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Attaches strands to the distribution mesh again after an operator has made them or moved their roots.
class InternalHairGrounder {
public:
    struct UpdateSurfaceDependenciesParams {
        /// The strands from this one to the last are attached.
        int firstStrandIndex = 0;
        /// Pulls each root point onto its new place on the surface.
        bool moveRootsToSurface = false;
        /// Gives each strand the rotation that undoes the turn of its frame.
        bool updateStrandRotations = false;
        /// Empty for all strands, or as long as the hair, with entry i choosing strand `firstStrandIndex` + i.
        std::vector<bool> applyToRoot;
    };

    /// Roots the strands at the nearest points of the mesh, except those that grow on other strands. Their points stay
    /// where they are in object space. Does nothing without a mesh or without roots on triangles.
    static void UpdateSurfaceDependencies(IHair& hair, const IPolygonMeshSA* mesh,
                                          const UpdateSurfaceDependenciesParams& params);

    /// Gives the strands from `firstStrandIndex` on these roots and new frames, without moving them in object space.
    static void SetSurfaceDependenciesPreservingStrandPoints(IHair& hair, Span<const MeshSurfacePosition> positions,
                                                             int firstStrandIndex, const IPolygonMeshSA* mesh,
                                                             bool updateStrandRotations);
};

}  // namespace Quorvel::Plumara
