#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Core/ParameterContainer.h"
#include "Geometry/Native/PolylineMesh.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/ICurves.h"

namespace Quorvel::Plumara {

/// A tile of curves over a regular polygon, its boundary. Curves that end on a side continue in the tile across it.
///
/// For each rotation of the tile, which renumbers the sides, the pattern knows which curve ends lie on which side and
/// where, and where every curve point lies in a fan of triangles over the polygon. All of it is built on first use and
/// kept, so a pattern may only be shared between threads once the caches that they read are built.
///
/// Pattern space is the polygon's plane: the polygon is centred on (0.5, 0.5) and about a unit wide; with four sides
/// it is the unit square, with the corners (0, 0), (0, 1), (1, 1), (1, 0). The third coordinate is a height.
class WeavePattern : public Core::ParameterContainer {
public:
    enum Parameter {
        /// The number of sides of the polygon, at least 3. Caches that are built already keep the old number.
        BoundaryCount,
    };

    static constexpr const char* BoundaryCountParameterName = "boundaryCount";

    /// Where two curves on either side of a boundary may meet: within this squared distance of the side.
    static constexpr float EndPointDistanceSquared = 0.002f;

    /// A curve point in a triangle of the rotation's fan.
    struct CurvePoint {
        std::int32_t triangleIndex = 0;
        /// The weights of the triangle's corners; all of them non-negative inside it.
        Vector3f barycentricCoordinate;
        /// The height over the mean length of the polygon's edges there.
        float relativeHeight = 0;
    };

    /// Names one end point on one boundary; (-1, -1) names none.
    struct EndPointIndex {
        std::int32_t boundaryIndex = -1;
        std::int32_t endPointIndex = -1;

        bool IsValid() const { return boundaryIndex >= 0; }
        friend bool operator==(const EndPointIndex&, const EndPointIndex&) = default;
    };

    /// A curve end that lies on a boundary.
    struct CurveEndPoint {
        std::int32_t curveIndex = 0;
        std::int32_t boundaryIndex = 0;
        bool isCurveStart = false;
        /// From the boundary's first corner (0) to its second (1).
        float boundaryPosition = 0;
        /// The curve's other end on a boundary, if any.
        EndPointIndex oppositeEndPoint;
    };

    /// What one rotation of the tile knows.
    struct PerBoundaryCurveData {
        /// Per curve, per point; empty until asked for.
        std::vector<std::vector<CurvePoint>> barycentricCurvePoints;
        /// Per boundary.
        std::vector<std::vector<CurveEndPoint>> boundaryEndPoints;
        /// Per boundary, its end points by ascending position.
        std::vector<std::vector<std::int32_t>> sortedEndPointIndices;
        /// Per curve: where its first and its last point lie.
        std::vector<std::pair<EndPointIndex, EndPointIndex>> endPointsByCurve;
    };

    static const Core::ParameterContainerDefinition& GetParameterContainerDefinition();

    WeavePattern() : ParameterContainer(GetParameterContainerDefinition()) {}

    /// Samples the first curve of each source, and maps a tile of `width` by `length` centred on the origin onto the
    /// unit square; heights are scaled by the width. The transforms are not applied.
    void SetCurves(const std::vector<const ICurves*>& curves, const std::vector<Xform3f>& transforms,
                   int pointsPerCurve, float width, float length);

    /// In pattern space.
    const Geometry::PolylineMesh& GetCurves() const { return curves_; }

    /// Replaces the hair's strands with the curves, in pattern space.
    void Evaluate(IHair& hair) const;

    int GetBoundaryCount() const;
    const std::vector<Vector2f>& GetBoundaryVertices();
    const std::vector<std::vector<CurvePoint>>& GetBarycentricCurvePoints(int rotation);
    const std::vector<std::vector<CurveEndPoint>>& GetBoundaryEndPoints(int rotation);
    const std::vector<std::pair<EndPointIndex, EndPointIndex>>& GetEndPointsByCurve(int rotation);

    /// The end point of a boundary nearest to a position along it, the earlier of two as near; null for none.
    const CurveEndPoint* GetClosestEndPoint(int rotation, int boundary, float position);

    /// The boundary across the polygon.
    int GetOppositeBoundaryIndex(int boundary) const;

    /// Tells which curve ends sit on which boundary, and in which order, but not where.
    std::uint32_t GetBoundaryPointsHash();

    void ValidateBoundary();
    void ValidateBoundaryCurves();
    void ValidateBarycentricCurvePoints(int rotation);
    void InvalidateBoundary() { boundaryVertices_.clear(); }
    void InvalidateBoundaryCurves() { perBoundaryCurveData_.clear(); }
    void InvalidateBarycentricPoints();

    /// Per vertex, the mean length of the distinct edges of the triangles that meet there; 0 on no edge.
    template <class T, int Dimension>
    static void GetVertexAverageEdgeLength(const std::vector<Geometry::Vector3i>& triangles,
                                           const Geometry::Matrix<Dimension, 1, T>* vertices, int vertexCount,
                                           std::vector<T>& lengths);

    /// Sets the position of the point along the segment, and tells whether it lies on it.
    static bool GetCurveEndPoint(const std::pair<Vector2f, Vector2f>& segment, const Vector3f& point,
                                 CurveEndPoint& endPoint);

    /// Records the end point on its boundary and links it with the curve's other end, recorded before.
    static void RecordBoundaryEndPoint(PerBoundaryCurveData& data, int boundary, CurveEndPoint& endPoint,
                                       std::vector<EndPointIndex>& firstEnds);

    /// Whether the undirected edge is in the set already; inserts it otherwise.
    static bool WasEdgeProcessed(int vertexA, int vertexB, std::set<std::uint64_t>& edges);

private:
    int Reduce(int rotation) const;
    PerBoundaryCurveData& GetRotation(int rotation);
    void BuildRotation(int rotation, PerBoundaryCurveData& data);

    Geometry::PolylineMesh curves_;
    std::vector<PerBoundaryCurveData> perBoundaryCurveData_;
    std::vector<Vector2f> boundaryVertices_;
    std::uint32_t boundaryPointsHash_ = static_cast<std::uint32_t>(-1);
};

}  // namespace Quorvel::Plumara
