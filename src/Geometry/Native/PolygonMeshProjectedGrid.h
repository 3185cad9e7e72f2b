#pragma once

#include <vector>

#include "Geometry/Native/Box.h"

namespace Quorvel::Geometry {

class PolygonMesh;

/// Tells whether a point is inside a closed mesh, and which face lies nearest to it along one axis, by sorting the
/// faces into a grid of bins as seen along that axis.
///
/// The mesh must outlive the grid unchanged. Queries find nothing when the mesh is empty or has no width or no height
/// as seen along the axis, and for a point that is not finite. Any number of threads may query at once.
class PolygonMeshProjectedGrid {
public:
    /// Sorts the faces into `resolution` x `resolution` bins, or 10 x 10 when that is not positive.
    /// `axis` is 0, 1 or 2 for X, Y or Z; any other throws.
    void Initialize(const PolygonMesh& mesh, int axis, int resolution);

    /// True when the surface passes both above and below the point, an odd number of times on at least one side.
    bool IsInside(const Vector3f& point) const;

    /// The face nearest along the axis, the lowest on a tie, with the place where it is met and the triangle of its fan
    /// that holds that place. When there is none the result is -1, and `distance` is NaN off the grid and the largest
    /// float on it.
    int GetClosestPolygonIndex(const Vector3f& point, float& distance, Vector3f& hit, int& triangleIndex) const;

    /// True when the point lies on or behind the face nearest along the axis. Writes nothing when there is none.
    bool IsInsideDistanceAndNormal(const Vector3f& point, float& distance, Vector3f& normal) const;

private:
    /// The projection of a face, a little inflated so that no point slips between two neighbours.
    struct Polygon {
        Box2f bounds;
        std::vector<Vector2f> points;
    };

    /// The faces that may cover a cell, in ascending order.
    using Bin = std::vector<int>;

    Vector2f Project(const Vector3f& point) const;
    Polygon ProjectFace(int face) const;
    void AddToBins(int face);
    const Bin* FindBin(const Vector3f& point) const;

    /// Whether the line along the axis through the point meets a face. Writes nothing when it does not.
    bool Intersects(int face, const Vector3f& point, Vector3f& hit, int& triangleIndex) const;

    const PolygonMesh* mesh_ = nullptr;
    int axis_ = 0;
    int resolution_ = 0;
    Vector2f gridMin_;
    Vector2f cellSize_;
    float heightTolerance_ = 0;
    std::vector<Polygon> polygons_;

    /// Row after row.
    std::vector<Bin> bins_;
};

}  // namespace Quorvel::Geometry
