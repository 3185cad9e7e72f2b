#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

/// How much a brush moves each vertex of a strand, from where the vertex lies on the screen, where it sits along the
/// strand and the falloff curves. All positions are in view pixels.
namespace Quorvel::Plumara::Brushes::Falloff {

/// A brush as the weight pass sees it.
struct BrushShape {
    Parameters::PlumaraEditGuidesBrushShape shape = Parameters::Circle;
    /// A brush on the surface weights every vertex of a picked strand alike.
    bool surface = false;
    Vector2f center;
    float radius = 1;
    /// Half the height of the square.
    float height = 1;
    Vector2f lineStart, lineEnd;
    /// The circle's outline, relative to the centre.
    Span<const Vector2f> circle;
    /// Over the distance from the centre, 0 there and 1 at the rim; may be null.
    const RampFunction* brushCurve = nullptr;
    /// Over the position along the strand; may be null.
    const RampFunction* strandCurve = nullptr;
    bool attenuateAlongStrand = true;
    /// The root is weighted too, instead of keeping 0.
    bool includeRoot = false;
};

/// The distance from a point to a segment.
float DistanceToSegment(const Vector2f& point, const Vector2f& start, const Vector2f& end);

/// The factor of vertex `index` of `count` along its strand.
float GetStrandFactor(const BrushShape& brush, int index, int count);

/// Where the segment from `from` to `to` first crosses the brush's outline, as a share of its length from `from`;
/// negative when it crosses none.
float GetCrossingFraction(const BrushShape& brush, const Vector2f& from, const Vector2f& to);

/// The vertex that the weight pass found nearest the brush centre, by the distance that the shape defines.
struct Nearest {
    float distance = 100000000;
    int vertex = -1;
};

/// Weights one strand's vertices, clamped to [0, 1], from their screen positions. With `crossing`, each vertex is
/// weighted by where the segment ending at it crosses the outline, for cutting. `nearest` is updated when a vertex of
/// this strand is nearer than what it holds; its vertex is then an index of this strand, and -1 otherwise.
void WeighStrand(const BrushShape& brush, bool crossing, Span<const Vector2f> screen, Span<float> weights,
                 Nearest& nearest);

}  // namespace Quorvel::Plumara::Brushes::Falloff
