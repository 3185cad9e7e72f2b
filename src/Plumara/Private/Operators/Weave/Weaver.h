#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/PolylineMesh.h"
#include "Geometry/Native/RenderDynamicPolygonMesh.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Operators/Weave/WeavePattern.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

/// Lays weave patterns over the quads of a reference mesh and turns them into continuous curves on a target mesh.
///
/// Each reference quad is cut into a grid of cells, one pattern instance a cell, and neighbouring instances are
/// linked boundary to boundary, across the quad's edges and, where texture islands meet, across boundary edges that
/// run along each other on the target. Tracing follows a curve that leaves a tile into the one across, so that the
/// tiles' curves join into strands without gaps or doubled curves. Points are laid out in the target's texture space
/// (its flat mesh) and carried onto its surface; a set of source curves can be carried the same way.
class Weaver : public Core::ParameterContainer {
public:
    enum Parameter {
        /// Points a source curve is sampled at.
        CurveSampleCount,
        /// Texture space is this much larger in the reference mesh and the source curves.
        UvSpaceScale,
        /// Gives points in the target's transformed space rather than its own.
        PutIntoTargetSpace,
        /// Pulls the start of each curve onto the straight continuation of the one before.
        UsePatternSmoothing,
        ConnectNearbyBoundaryEdges,
        BoundaryEdgesSampleCount,
        BoundaryEdgesDistanceThreshold,
        PerFaceDataFaceIndices,
        PerFaceDataBoundaryRotations,
        PerFaceDataPatternIndicesOffsets,
        PerFaceDataPatternIndices,
        PerEdgeDataVertexIndices,
        PerEdgeDataDivisionMethods,
        PerEdgeDataDivisionLengths,
        PerEdgeDataDivisionCounts,
    };

    /// The ids of the values that `SetValue` takes, which are not parameters.
    enum Value { TargetMeshValue = 15, TargetTransformValue = 16 };

    /// How the number of instances along an edge is found.
    enum DivisionMethod {
        /// From the default edge data.
        Default,
        /// From the opposite edge of a neighbouring quad.
        FromOppositeEdge,
        /// `divisionCount`.
        Count,
        /// The edge's length on the target over `divisionLength`.
        Length,
    };

    static constexpr const char* OperatorName = "Weaver";
    static constexpr const char* CurveSampleCountParameterName = "curveSampleCount";
    static constexpr const char* UvSpaceScaleParameterName = "uvSpaceScale";
    static constexpr const char* PutIntoTargetSpaceParameterName = "putIntoTargetSpace";
    static constexpr const char* UsePatternSmoothingParameterName = "usePatternSmoothing";
    static constexpr const char* ConnectNearbyBoundaryEdgesParameterName = "connectNearbyBoundaryEdges";
    static constexpr const char* BoundaryEdgesSampleCountParameterName = "boundaryEdgesSampleCount";
    static constexpr const char* BoundaryEdgesDistanceThresholdParameterName = "boundaryEdgesDistanceThreshold";
    static constexpr const char* PerFaceDataFaceIndicesParameterName = "perFaceDataFaceIndices";
    static constexpr const char* PerFaceDataBoundaryRotationsParameterName = "perFaceDataBoundaryRotations";
    static constexpr const char* PerFaceDataPatternIndicesOffsetsParameterName = "perFaceDataPatternIndicesOffsets";
    static constexpr const char* PerFaceDataPatternIndicesParameterName = "perFaceDataPatternIndices";
    static constexpr const char* PerEdgeDataVertexIndicesParameterName = "perEdgeDataVertexIndices";
    static constexpr const char* PerEdgeDataDivisionMethodsParameterName = "perEdgeDataDivisionMethods";
    static constexpr const char* PerEdgeDataDivisionLengthsParameterName = "perEdgeDataDivisionLengths";
    static constexpr const char* PerEdgeDataDivisionCountsParameterName = "perEdgeDataDivisionCounts";

    /// The most instances along one edge.
    static constexpr int MaximumDivisionCount = 1000;

    struct PerFaceData {
        /// Turns the pattern by whole sides in the face.
        std::int32_t boundaryRotation = 0;
        /// Into the source patterns; empty for all of them.
        std::vector<std::int32_t> patternIndices;
    };

    struct PerEdgeData {
        std::int32_t divisionMethod = Default;
        float divisionLength = 10;
        std::int32_t divisionCount = 1;
    };

    /// A place on the flat mesh.
    struct BarycentricFaceCoordinate {
        std::int32_t triangleIndex = -1;
        Vector3f barycentricCoordinate{-1, -1, -1};
    };

    struct PatternInstance;

    /// The instance across a boundary and the number that the boundary has there.
    struct PatternInstanceAndBoundaryIndex {
        PatternInstance* patternInstance = nullptr;
        std::int32_t boundaryIndex = -1;
        /// Whether the two run the shared side the same way, so that positions along it need no mirroring.
        bool isSameDirection = false;
    };

    /// One cell of a quad with its pattern. Corners and sides are numbered from the cell's lower left, counter to
    /// the clock when the face is: side 0 is the bottom, 1 the right, 2 the top and 3 the left.
    struct PatternInstance {
        WeavePattern* pattern = nullptr;
        std::int32_t faceIndex = -1;
        std::vector<PatternInstanceAndBoundaryIndex> neighborPatternInstances;
        /// Per pattern curve, the tracing path that holds it and its entry there; (-1, -1) while untraced.
        std::vector<std::pair<std::int32_t, std::int32_t>> processedCurves;
        std::vector<BarycentricFaceCoordinate> cornerCoordinates;
        /// Texture space.
        std::vector<Vector2f> cornerPositions;
        /// The mean length of the cell's sides at each corner.
        std::vector<float> cornerMeanLengths;
    };

    /// A boundary edge, or the stretch of another one that it runs along, from 0 to 1.
    struct EdgeOccupation {
        std::int32_t edgeIndex = -1;
        float start = 0;
        float end = 1;
    };

    static const Core::OperatorDefinition& GetOperatorDefinition();

    Weaver();
    ~Weaver() override;

    /// The target mesh (`TargetMeshValue`), copied. Other ids record an assertion and change nothing.
    void SetValue(int id, const Geometry::PolygonMesh& mesh);
    /// The target's transform (`TargetTransformValue`). Other ids record an assertion and change nothing.
    void SetValue(int id, const Xform3f& transform);

    /// The mesh whose quads carry the cells: the mesh itself with `asIs`, else the mesh of its texture coordinates.
    /// Positions of a mesh taken as it is are in the target's texture space times "uvSpaceScale".
    void SetReferenceMesh(const Geometry::PolygonMesh& mesh, bool asIs);

    /// Curves in the target's texture space (times "uvSpaceScale"), for `GetResultCurves`.
    void SetSourceCurves(const Geometry::PolylineMesh& curves);

    /// Borrowed; they must outlive the weaver's use of them.
    void SetSourcePatterns(const std::vector<WeavePattern*>& patterns);

    const Geometry::PolygonMesh& GetReferenceMesh() const { return referenceMesh_; }
    const Geometry::RenderDynamicPolygonMesh& GetDynamicReferenceMesh() const { return referenceAdjacency_; }

    /// The target mesh laid out in its texture space.
    const Geometry::PolygonMesh& GetFlatmesh();

    /// -1 is the default data; null for a face without its own.
    const PerFaceData* GetPerFaceData(int face) const;
    PerFaceData* GetPerFaceData(int face, bool create);
    /// A pair whose first index is -1 is the default data.
    const PerEdgeData* GetPerEdgeData(std::pair<int, int> vertices) const;
    PerEdgeData* GetPerEdgeData(std::pair<int, int> vertices, bool create);
    void ClearPerFaceData(int face) { perFaceData_.erase(face); }

    void GetPerFacePatternOrientations(Span<int>& orientations) const;
    void SetPerFacePatternOrientations(Span<const int> orientations);

    /// Stores the per-face and per-edge data in the array parameters, and reads them back, emptying those.
    void SetPerFaceDataToParameters();
    void GetPerFaceDataFromParameters();

    void ValidatePerEdgePatternCounts();
    void ValidateConnectedBoundaryEdges();
    /// Whether boundary edge `b` runs along boundary edge `a` on the target, and where along `a` its ends lie.
    bool AreReferenceEdgesOnSameLine(int edgeA, int edgeB, float range[2]);
    void ValidatePatternInstances();
    void InvalidatePatternInstances();
    void InvalidatePerEdgePatternCounts();

    const std::vector<int>& GetPerEdgePatternCounts() const { return perEdgePatternCounts_; }
    const std::vector<PatternInstance>& GetPatternInstances() const { return patternInstances_; }
    /// The turn of a face's pattern: its own rotation and the one that lines it up with its neighbours.
    int GetPatternRotation(int face) const;
    /// The cells on a side of the flat mesh's search grid.
    int GetSearchGridResolution() const { return gridResolution_; }
    const std::map<int, std::pair<EdgeOccupation, std::vector<EdgeOccupation>>>& GetConnectedBoundaryEdges() const {
        return connectedBoundaryEdges_;
    }

    /// Samples the curve sources into the source curves and appends their result curves to the hair, unless
    /// `tracedOnly`; then appends the traced patterns, which `tracedOnly` leaves in texture space.
    void Evaluate(const std::vector<const ICurves*>& curves, const std::vector<Xform3f>& transforms, IHair& hair,
                  bool tracedOnly);

    /// The source curves carried onto the target.
    const Geometry::PolylineMesh& GetResultCurves();

    /// Traces the curves of all pattern instances into strands and appends them: on the target, or in texture
    /// space with `flatOnly`.
    void GetTracedPatterns(IHair& hair, bool flatOnly);

    /// The points of each traced path as the last `GetTracedPatterns` made them, before paths without points were
    /// left out.
    const std::vector<std::vector<Vector3f>>& GetTracedPoints() const;

    /// How much a smoothed join pulls each point of the first half of the curve after it, by the point's place from
    /// the join (0) to the middle (1); null, the default, for a pull that falls from 1 to 0 along the way. Borrowed.
    void SetSmoothingWeights(const RampFunction* weights) { smoothingWeights_ = weights; }

    /// Smooths a join of the stored traced points as tracing does with "usePatternSmoothing": the first half of the
    /// first `pointCount` points of `entry` in `path` is pulled onto the straight line that runs on through the
    /// point before them. That point is the last point of `previousEntry` of the same path with
    /// `previousIsEntryEnd`, which the line comes to from the point before it, else its first point, which the line
    /// comes to from the point after it; so the start of a closed path can be smoothed against its end. Entries
    /// that are not there record an assertion and change nothing.
    void SmoothTracedPoints(int path, int entry, int pointCount, int previousEntry, bool previousIsEntryEnd);

    /// The flat triangle under a texture-space point and the point's weights there; points off the flat mesh's box
    /// are clamped into it. False when no triangle holds it. This and the lookups below need the flat mesh built
    /// (`GetFlatmesh`).
    bool GetWorldSpacePoint(const Vector2f& point, int& triangle, Vector3f& barycentric) const;

    /// A texture-space point, with a height in its third coordinate, on the target surface. `wrap` brings points
    /// from beyond the flat mesh's box back in from the other side; `scale` divides by "uvSpaceScale" first.
    bool GetWorldSpacePoint(const Vector3f& point, Vector3f& result, bool wrap, bool scale) const;

    /// The target point and its normal, scaled from flat to target lengths and, with `lengthScaling`, by the flat
    /// mesh's mean edge length there.
    Vector3f GetPointOnTargetMesh(int triangle, const Vector3f& barycentric, Vector3f& normal,
                                  bool lengthScaling) const;
    /// The flat point, with the normal (0, 0, mean flat edge length).
    Vector3f GetPointOnFlatMesh(int triangle, const Vector3f& barycentric, Vector3f& normal) const;

    /// The first fan triangle of a polygon that holds a point, with the point's weights; the last one's when none.
    static BarycentricFaceCoordinate GetBarycentricFaceCoordinate(const Vector2f& point,
                                                                  const std::vector<Geometry::Vector3i>& triangles,
                                                                  const Vector2f* vertices, int count);

protected:
    void OnParameterChanged(int id) override;

private:
    friend class WeavePathTracer;

    struct Triangle2;
    struct Triangle3;
    struct TracedPathEntry;
    struct Tracing;

    float GetReferenceScale() const;
    /// A reference vertex in the target's texture space, with its height over it.
    Vector3f GetReferencePoint(int vertex) const;
    Vector2f GetReferencePosition(int vertex) const;
    /// A texture-space point on the target surface, raised along its normal by the point's height; `fallback` when
    /// it lies on no triangle.
    Vector3f GetTargetPointOfFlat(const Vector3f& point, const Vector3f& fallback) const;

    void BuildFlatMesh();
    void BuildSearchGrid();
    int SplitTriangleIndicesGrid();

    int GetDivisionCount(int edge, const PerEdgeData& data);
    std::vector<Vector3f> SampleEdgeOnTarget(int edge, int sampleCount) const;

    void GeneratePatternInstances();
    /// Fills `regions` with the face that each face's fill started from.
    void FloodFillFaces(int startFace, std::vector<int>& regions, std::map<int, bool>& boundaryEdges);
    void AssignPatterns(int face, int firstInstance, int endInstance, int floodStartFace);
    void GenerateQuadPatternInstances(int face, int firstInstance);
    void AssociateEdgePatternInstances(int edgeA, int faceA, int edgeB, int faceB, int startA, int countA, int startB,
                                       int countB, bool reversed);
    void ConnectBoundaryEdges(const std::map<int, bool>& boundaryEdges, const std::vector<int>& regions);
    /// Turns the patterns of one of two regions that meet along boundary edges to line up with the other's.
    void AlignRegions(int edgeA, int faceA, int edgeB, int faceB, const std::vector<int>& regions,
                      std::vector<bool>& isAligned);
    void SetLinkDirections();

    void ValidateTracingPaths();
    void ClearTracing();
    /// Appends an entry's curve points, in texture space or on the target.
    void TraceCurvePoints(const TracedPathEntry& entry, bool onTarget, std::vector<Vector3f>& points) const;

    bool resultsValid_ = false;
    bool flatMeshValid_ = false;
    bool perFaceDataInParameters_ = false;

    Geometry::PolygonMesh targetMesh_;
    Xform3f targetTransform_ = Xform3f::Identity();

    Geometry::PolylineMesh sourceCurves_, resultCurves_;

    Geometry::PolygonMesh flatMesh_;

    Geometry::PolygonMesh referenceMesh_;
    Geometry::RenderDynamicPolygonMesh referenceAdjacency_;
    std::uint32_t referenceTopologyHash_ = static_cast<std::uint32_t>(-1);
    bool useReferenceMeshAsIs_ = false;

    Geometry::Box2f flatBox_;
    std::vector<Triangle2> flatTriangles_;
    std::vector<Triangle3> targetTriangles_;
    std::vector<std::vector<int>> flatFaceTriangles_, targetFaceTriangles_;

    std::vector<std::vector<int>> triangleIndicesGrid_;
    int gridResolution_ = 0;
    Vector2f cellSize_;

    std::vector<WeavePattern*> sourcePatterns_;
    std::vector<std::uint32_t> boundaryPointsHashes_;

    std::vector<PatternInstance> patternInstances_;
    std::vector<int> facePatternInstanceOffsets_;
    /// Per face, the turn of its pattern that lines it up with the face that the flood fill came from.
    std::vector<int> faceOrientations_;

    std::map<int, PerFaceData> perFaceData_;
    std::map<std::pair<int, int>, PerEdgeData> perEdgeData_;
    PerFaceData defaultPerFaceData_;
    PerEdgeData defaultPerEdgeData_{FromOppositeEdge, 10, 1};

    std::vector<int> perEdgePatternCounts_;
    std::map<std::pair<int, int>, std::vector<PatternInstanceAndBoundaryIndex>> edgePatternInstances_;

    std::unique_ptr<Tracing> tracing_;
    const RampFunction* smoothingWeights_ = nullptr;

    std::map<int, std::pair<EdgeOccupation, std::vector<EdgeOccupation>>> connectedBoundaryEdges_;
};

}  // namespace Quorvel::Plumara
