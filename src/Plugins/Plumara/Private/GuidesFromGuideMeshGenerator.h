#pragma once

#include "Plugins/Plumara/Private/EngineTypes.h"

namespace Quorvel::Plugins::Plumara {

/// Rebuilds guides from a guide mesh: one with a tube or strip of cross-sections for each guide, as the mesh-from-hair
/// generator writes it when it exports guide data. A guide's points are the centres of its cross-sections; texture
/// channel 0 holds, for each guide, its point count and root triangle, then its root's first two weights.
///
/// The number of vertices of a cross-section is measured once and kept until `InvalidateMesh`, so that a guide mesh
/// that moves without changing its topology is read again without measuring.
class GuidesFromGuideMeshGenerator {
public:
    using Vector3i = Geometry::Vector3i;

    /// Measures the cross-sections again at the next `Apply`.
    void InvalidateMesh() { crossSectionVertexCount_ = -1; }

    /// The channel that a guide mesh must have. The guide data are read from channel 0 all the same.
    void SetMappingChannelIndex(unsigned index) { mappingChannelIndex_ = index; }

    /// Replaces the guides by those of the guide mesh, rooted on the distribution mesh when one is given. False, with
    /// a warning and the guides untouched, for a mesh that is not a valid guide mesh.
    bool Apply(const IPolygonMeshSA& guideMesh, const IPolygonMeshSA* distributionMesh, IHair& guides);

    /// The number of vertices of a cross-section, from the way the first triangles meet vertex 0; -1 when it cannot
    /// be told.
    static int GetNumberOfCrossSectionVertices(const IPolygonMeshSA& mesh);

    /// The three indices are a, b and c in some order.
    static bool AreAllIndicesPresent(const Vector3i& indices, int a, int b, int c);

    /// The smaller of the two indices besides `vertex`, or -1 when `vertex` is not among them.
    static int GetTheSmallestVertexIndex(const Vector3i& indices, int vertex);

private:
    int crossSectionVertexCount_ = -1;
    unsigned mappingChannelIndex_ = 0;
};

}  // namespace Quorvel::Plugins::Plumara
