#pragma once

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Geometry/Native/Triangulation/MeshFromPointCloud.h"
#include "Plumara/Private/Generators/BallTree.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Hair/GuideLists.h"

#include <optional>
#include <string>

namespace Quorvel::Plumara {

/// Decides which guides each root follows, and how much: first by the guide area, then through the filters.
///
/// A "coordinate" is a place in the space in which guides are chosen: object space, or the mesh's texture space.
class HairFromGuidesGenerator::GuideBinder {
public:
    /// The generator must have a mesh and guides.
    explicit GuideBinder(HairFromGuidesGenerator& generator);

    /// Builds the searches. False, with a warning, when the mesh lacks texture coordinates that they need.
    bool Prepare();

    /// Why no root can take a guide whatever its place, such as circles that all have no size; empty where some can.
    std::string SayWhyNoRootBinds() const;

    /// Why binding left out every one of these roots, each of which `Bind` dropped.
    std::string SayWhyNoRootIsKept(Span<const MeshSurfacePosition> roots) const;

    /// For each root its guides by id, the heaviest first; none for a root that is to be dropped.
    ListArray<GuideDependency2> Bind(Span<const MeshSurfacePosition> roots) const;

private:
    using Candidates = std::vector<GuideDependency2>;

    /// What the filters compare.
    struct Guide {
        Vector3f firstPoint;
        Vector3f tip;
        Vector3f direction;
        Vector3f partingColor;
        int group = 0;
    };

    Vector3f GetPoint(const MeshSurfacePosition& root) const;
    Vector3f GetTextureCoordinate(const MeshSurfacePosition& root) const;

    void DescribeGuides(bool usePartingMap);
    bool AreGuidesOnVertices() const;
    bool PrepareTriangles();
    void PrepareCircles();

    // Each appends the candidates by index and returns the squared distance that the proximity limit applies to.
    float FindClosest(const Vector3f& coordinate, Candidates& out) const;
    float FindOnGuideSurface(const Vector3f& coordinate, Candidates& out) const;
    float FindAtFaceCorners(const MeshSurfacePosition& root, const Vector3f& point, Candidates& out) const;
    float FindInCircles(const Vector3f& coordinate, Candidates& out) const;

    bool IsParted(const Vector3f& point, int guide) const;
    bool CanMix(const Guide& primary, const Guide& other) const;
    /// Filters the candidates from `first` on, for a root at `point`.
    void Filter(const Vector3f& point, Candidates& out, size_t first) const;

    HairFromGuidesGenerator& settings_;
    const IPolygonMeshSA& mesh_;
    const IHair& hair_;
    const int triangleCount_;
    const bool inUvSpace_;

    Core::Array<MeshSurfacePosition> guideRoots_;
    std::vector<Vector3f> guidePoints_;
    std::vector<Vector3f> guideCoordinates_;
    Core::Array<Guide> guides_;

    Geometry::NearestNeighbourFinderCommon<3> finder_;
    std::shared_ptr<Geometry::MeshFromPointCloud> guideSurface_;
    Core::Array<int> guideOfVertex_;
    std::optional<BallTree> circles_;
};

}  // namespace Quorvel::Plumara
