#pragma once

// The weaver's own records, shared by its source files.

#include "Plumara/Private/Operators/Weave/Weaver.h"

namespace Quorvel::Plumara {

/// A flat-mesh triangle with what point location needs of it.
struct Weaver::Triangle2 {
    Triangle2() = default;
    Triangle2(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector3f& cornerLengths);

    /// The weights of a point; false when one is below -tolerance.
    bool IsPointInsideTriangle(const Vector2f& point, float tolerance, Vector3f& barycentric) const;

    Vector2f a, b, c;
    Vector2f ab, ac;
    float d00 = 0, d01 = 0, d11 = 0, inverseDenominator = 0;
    /// The mean flat edge length at each corner.
    Vector3f meanLengths;
};

/// A target-mesh triangle; its corner normals are scaled from flat to target lengths.
struct Weaver::Triangle3 {
    Vector3f points[3];
    Vector3f normals[3];
};

/// One pattern curve along a traced path.
struct Weaver::TracedPathEntry {
    PatternInstance* patternInstance = nullptr;
    std::int32_t curveIndex = -1;
    /// The curve runs from its last point to its first.
    bool isReversed = false;
    /// The curve's first point is where the previous one ended, and is left out.
    bool skipsFirstPoint = false;
    std::int32_t rotation = 0;
    /// The path and entry whose first, or with `joinsEntryEnd` last, point the path's last point joins; -1 for none.
    std::int32_t joinPath = -1;
    std::int32_t joinEntry = -1;
    bool joinsEntryEnd = false;
};

/// The paths that the pattern curves are traced along, and their points.
struct Weaver::Tracing {
    std::vector<std::vector<TracedPathEntry>> paths;
    /// Per path, the first point of each entry.
    std::vector<std::vector<int>> entryFirstPoints;
    std::vector<std::vector<Vector3f>> points;
};

}  // namespace Quorvel::Plumara
