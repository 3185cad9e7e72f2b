#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Geometry/Native/Interpolation.h"
#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/RenderDynamicPolygonMesh.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

class IHair;

/// Grows render strands across polygon strips: hair cards (quad grids) and open tubes.
///
/// The generator finds every strip in its meshes, picks one boundary of each as the root, walks edge rings from it
/// across the strip and fills a hair with strands that run from the root boundary to the opposite one. It remembers
/// each strip's growth direction, so that strips found again after a change of topology keep growing the same way.
///
/// One evaluation: fill `stripHostMeshes_`, set the parameters, optionally restore `stripBoundaryIndices_`, call
/// `ValidateBoundaryVertices`, fill the per-strip overrides by `stripKey`, then call `Validate`.
class HairFromMeshStripsGenerator : public Core::ParameterContainer {
public:
    enum Parameter {
        InheritTextureCoordinatesFromStrips,
        Distribution,
        HairsPerStripCount,
        Volume,
        VolumeNormalBias,
        PointsPerStrandCount,
        RandomSeed,
        AddStripIdChannel,
    };

    enum DistributionMethod : std::int32_t {
        /// A strand on every vertex of the root boundary.
        PerVertex = 0,
        /// "hairsPerStrip" strands spread evenly along the root boundary.
        Even = 1,
        /// "hairsPerStrip" strands at random places along the root boundary.
        Random = 2,
    };

    /// How `RotateStripOrientations` picks a new root boundary.
    enum RotateOperationType : std::int32_t {
        NextBoundary = 0,
        OppositeBoundary = 1,
        FacingNegativeZ = 2,
        FacingPositiveZ = 3,
        FacingNegativeX = 4,
        FacingPositiveX = 5,
        FacingNegativeY = 6,
        FacingPositiveY = 7,
        FacingNegativeV = 8,
        FacingPositiveV = 9,
        FacingNegativeU = 10,
        FacingPositiveU = 11,
    };

    static constexpr const char* OperatorName = "HairFromMeshStrips";
    static constexpr const char* InheritTextureCoordinatesFromStripsParameterName =
        "inheritTextureCoordinatesFromStrips";
    static constexpr const char* DistributionParameterName = "distribution";
    static constexpr const char* HairsPerStripCountParameterName = "hairsPerStrip";
    static constexpr const char* VolumeParameterName = "volume";
    static constexpr const char* VolumeNormalBiasParameterName = "volumeNormalBias";
    static constexpr const char* PointsPerStrandCountParameterName = "pointsPerStrand";
    static constexpr const char* AddStripIdChannelParameterName = "addStripIdChannel";
    /// The per-strand channel that "addStripIdChannel" adds, holding each strand's strip index.
    static constexpr std::wstring_view StripIdChannelName = L"StripId";

    static constexpr float DefaultVolumeValue = 0;
    static constexpr float DefaultVolumeNormalBiasValue = 0;
    /// As "pointsPerStrand": one point on each edge ring.
    static constexpr int PointPerEdgeRing = -1;
    /// The fewest points of a strand: its root and its end on the opposite boundary. A curve of one point renders in
    /// no basis.
    static constexpr int MinimumPointsPerStrand = 2;

    /// A "pointsPerStrand" as it is grown: one point on each edge ring, or at least the fewest points of a strand.
    static constexpr int HoldPointsPerStrand(int count) {
        return count == PointPerEdgeRing || count >= MinimumPointsPerStrand ? count : MinimumPointsPerStrand;
    }

    /// One input mesh.
    struct StripHostMesh {
        /// With vertex normals, texture coordinates and material ids where the source has them.
        Geometry::PolygonMesh mesh;
        /// The caller's id of the mesh's source; the high half of the keys of its strips.
        std::int32_t stripHostId = 0;
        /// From the mesh's space to world space.
        Xform3f transform = Xform3f::Identity();
    };

    /// One strip found in a mesh.
    struct MeshBoundaryVertices {
        std::int32_t meshIndex = 0;
        /// The host id in the high 32 bits, the strip's ordinal in its mesh in the low ones.
        std::uint64_t stripKey = 0;
        /// The candidate root boundaries. For a quad patch its sides, the third and later reversed so that opposite
        /// sides run the same way; for a tube its first end, its seam, its second end and its seam again.
        std::vector<std::vector<int>> boundaries;
    };

    /// One strip prepared for growing.
    struct StripData {
        std::int32_t meshIndex = 0;
        /// Ring 0 is the root boundary, each next one an edge further across, the last the opposite boundary.
        std::vector<std::vector<int>> vertexRings;
        /// Texture-coordinate indices beside `vertexRings`; empty without texture coordinates.
        std::vector<std::vector<int>> textureRings;
        /// Through the middle of the rings, in the output's object space; for drawing.
        std::vector<Vector3f> centerLine;
        /// The root ring's vertices in the output's object space; for drawing.
        std::vector<Vector3f> rootBoundaryPositions;
        /// The candidate boundary that is the root.
        std::int32_t boundaryIndex = -1;
        /// For each edge of the root ring, the first face that has it, or -1; the strand groups come from its material.
        std::vector<int> rootEdgeFaces;
    };

    /// The adjacency of one strip host mesh, which exists only while strips are detected.
    struct TemporaryTriObject {
        Geometry::RenderDynamicPolygonMesh adjacency;
    };

    static const Core::OperatorDefinition& GetOperatorDefinition();

    HairFromMeshStripsGenerator();
    ~HairFromMeshStripsGenerator() override;

    /// Brings strips and hair up to date. False when strips cannot be detected; the caller then empties its output.
    bool Validate(IHair& hair, const Xform3f& hairToWorld);

    /// Detects the strips and prepares their rings unless they are prepared. False when a mesh is not made of strips.
    bool ValidateBoundaryVertices(const Xform3f& hairToWorld);

    /// Fills the hair with strands across the prepared strips; only the points when the layout is still valid.
    void GenerateHairBetweenBoundaries(IHair& hair, const Xform3f& hairToWorld);

    /// Remembers the growth directions and drops the strips, so that the next validation detects them again.
    void InvalidateMeshStrips();

    void Invalidate(bool positions, bool topology);

    /// Strips are prepared and the hair is up to date.
    bool IsValid() const;

    /// Whether a mesh gained or lost vertices or faces since the last check; false while no strips are prepared.
    bool HasMeshStripTopologyChanged();

    /// Stores the mesh count and each mesh's vertex and face counts; true when any differed.
    bool UpdateMeshStripTopologyCache();

    /// Builds the adjacency of every host mesh when `buildAdjacency`; false at the first that has none. The second
    /// flag is kept for callers and has no effect.
    bool InitializeTemporaryTriObjects(bool buildAdjacency, bool);
    void CleanupTemporaryTriObjects() { temporaryTriObjects_.clear(); }

    /// Remembers each prepared strip's direction from root to tip.
    void InitializeBoundaryDirections();
    void CleanupBoundaryDirections() { boundaryDirections_.clear(); }

    /// The candidate that points most along a world direction towards its opposite one; 0 when none does.
    int GetBoundaryIndexFacingVector(int strip, const Vector3f& direction) const;

    /// The same in texture space; -1 when the mesh has no texture coordinates.
    int GetBoundaryIndexFacingUvVector(int strip, const Vector3f& uvDirection) const;

    /// Picks new root boundaries, which the next detection takes. Throws `std::logic_error` for an unknown operation.
    void RotateStripOrientations(bool selectedOnly, RotateOperationType operation);

    /// Copies the given bits and clears the rest; null clears all.
    void SelectStrips(const std::vector<bool>* selection);

    void SetUsingMaterialIdsAsStrandGroups(bool use) { usingMaterialIdsAsStrandGroups_ = use; }
    void SetHairsPerStripFraction(float fraction) { hairsPerStripFraction_ = fraction; }
    /// The ids of the hairs that a render grows on the strips found and that a share of `fraction` of them leaves
    /// out: on a strip whose hairs stand at random, those past the share's count; where they stand evenly, all but as
    /// many, evenly picked. None where a render's hairs would run out of ids.
    std::vector<StrandId> GetIdsLeftOutOfShare(float fraction) const;
    /// The ids of the hairs that a render grows on the strips found, in its order. None where they would run out.
    std::vector<StrandId> GetRenderIds() const;

    // The walks over a strip mesh. A visited bit per vertex marks the strips found before.

    /// The vertex has exactly two edges: the corner of a quad patch.
    static bool IsCornerVertex(const Geometry::RenderDynamicPolygonMesh& mesh, int vertex);

    /// The vertex has exactly three edges: on the border of a grid between its corners, or on a tube's end.
    static bool IsBoundaryVertex(const Geometry::RenderDynamicPolygonMesh& mesh, int vertex);

    /// The lowest unvisited corner from `from` on, or -1.
    static int GetFirstCornerVertexIndex(const Geometry::RenderDynamicPolygonMesh& mesh,
                                         const std::vector<bool>& visited, int from = 0);

    /// The lowest unvisited vertex of three edges from `from` on, or -1.
    static int GetFirstBoundaryVertexIndex(const Geometry::RenderDynamicPolygonMesh& mesh,
                                           const std::vector<bool>& visited, int from = 0);

    /// Walks the border from a vertex along a first edge, until a corner when `stopAtCorner`, back at the start, or
    /// at an edge walked before.
    static void GetBoundaryVertices(const Geometry::RenderDynamicPolygonMesh& mesh, int startVertex, int startEdge,
                                    std::vector<int>& vertices, bool stopAtCorner,
                                    std::unordered_set<int>& walkedEdges);

    /// Appends the sides of the quad patch at the lowest unvisited corner from `*searchStart` on, and moves the start
    /// there. False, with nothing appended, when there is no such corner or its border has more than 11 sides.
    static bool GetQuadBoundaryVertices(const Geometry::RenderDynamicPolygonMesh& mesh,
                                        std::vector<std::vector<int>>& boundaries, const std::vector<bool>& visited,
                                        int* searchStart = nullptr);

    /// Appends the ends and the seam of the open tube at the lowest unvisited vertex of three edges from
    /// `*searchStart` on, and moves the start there. True with nothing appended when there is no such vertex; false,
    /// with nothing appended, when the vertex is on no tube.
    static bool GetCylinderBoundaryVertices(const Geometry::RenderDynamicPolygonMesh& mesh,
                                            std::vector<std::vector<int>>& boundaries, const std::vector<bool>& visited,
                                            int* searchStart = nullptr);

    /// The straight line of edges from a tube's end to its other end, leaving along an edge not in `loopEdges`.
    static bool GetCylinderVerticalEdgeLoop(const Geometry::RenderDynamicPolygonMesh& mesh, int startVertex,
                                            const std::unordered_set<int>& loopEdges, std::vector<int>& vertices);

    /// One step across a strip: the first unvisited neighbour of each ring vertex, flagged as visited.
    static void GetNextEdgeRing(const Geometry::RenderDynamicPolygonMesh& mesh, const std::vector<int>& ring,
                                std::vector<int>& nextRing, std::vector<bool>& visited);

    /// The point at `t` in [0, 1] along a ring, by index; also the two vertices and the fraction between them.
    static Vector3f GetPositionOnEdgeRing(const Vector3f* vertices, const std::vector<int>& ring, float t, int* first,
                                          int* second, float* fraction);

    /// The normal at `t` along a ring, blended as `GetPositionOnEdgeRing` does and not normalised.
    static Vector3f GetNormalOnEdgeRing(const Vector3f* normals, const std::vector<int>& ring, float t);

    /// One per detected strip.
    std::vector<MeshBoundaryVertices> meshBoundaryVertices_;
    /// The topology cache: the counts of each host mesh at the last check.
    std::vector<std::int32_t> stripMeshVertexCounts_, stripMeshFaceCounts_;
    std::int32_t stripHostMeshCount_ = 0;
    /// Beside `meshBoundaryVertices_`; empty while no strips are prepared.
    std::vector<StripData> stripData_;
    /// Empty between calls.
    std::vector<TemporaryTriObject> temporaryTriObjects_;
    /// The growth direction of each strip, from an invalidation to the next detection.
    std::vector<Vector3f> boundaryDirections_;
    std::vector<bool> selectedStrips_;
    bool isTopologyValid_ = false;
    bool arePositionsValid_ = false;
    bool isCheckingTopology_ = false;

    // Per-strip overrides by `stripKey`, filled by the caller.

    std::map<std::uint64_t, std::uint32_t> hairsPerStripOverrides_;
    std::map<std::uint64_t, DistributionMethod> distributionOverrides_;
    std::map<std::uint64_t, float> volumeOverrides_;
    std::map<std::uint64_t, std::uint32_t> strandGroupOverrides_;
    std::map<std::uint64_t, std::vector<Geometry::ControlPoint>> volumeCurveOverrides_;

    /// Shapes the volume along the strands. Borrowed, and may be null.
    const RampFunction* volumeFunction_ = nullptr;
    bool usingMaterialIdsAsStrandGroups_ = false;
    float hairsPerStripFraction_ = 1;
    /// The input, filled by the caller.
    std::vector<StripHostMesh> stripHostMeshes_;
    /// The root boundary chosen for each strip, -1 for none. The caller may restore it and saves it.
    std::vector<std::int32_t> stripBoundaryIndices_;
    /// Set whenever the generator writes `stripBoundaryIndices_`; the caller clears it after saving.
    bool stripBoundaryIndicesChanged_ = false;

private:
    bool DetectStrips(int meshIndex);
    void ChooseRootBoundary(int strip, const Xform3f& hairToWorld);
    void PrepareStrip(int strip, std::vector<bool>& visited);
    int GetBoundaryIndexFacingUvVector(int strip, const Vector3f& uvDirection,
                                       const std::vector<int>& vertexTextureIndices) const;
};

}  // namespace Quorvel::Plumara
