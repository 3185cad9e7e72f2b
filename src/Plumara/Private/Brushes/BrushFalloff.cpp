/*
 * Computes how strongly a brush acts on each vertex of one strand, from screen positions and a
 * description of the brush. The weight pass picks its rule by surface mode, outline shape and
 * whether the stroke cuts, then clamps the result. Plain strokes fall off with distance, while
 * cutting looks at where the segment ending at a vertex meets the outline. Nothing is kept between
 * calls, and results go just to the buffers passed in, which lets a caller weigh strands in
 * parallel.
 */
#include "Plumara/Private/Brushes/BrushFalloff.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Native/LineSegment.h"

namespace Quorvel::Plumara::Brushes::Falloff {
namespace {

using Segment = Geometry::LineSegment<2, float>;

/// The share of the strand segment that lies before its first crossing with an edge, or -1.
float CrossingShare(const Segment& strandSegment, const Segment& edge) {
    Vector2f first, second;
    if (edge.GetIntersection(strandSegment, &first, &second) == 0) return -1;
    return Distance(first, strandSegment.start) / Distance(strandSegment.end, strandSegment.start);
}

/// Falls from 1 at the centre to 0 at the rim, or follows the brush curve.
double GetCentreFalloff(const BrushShape& brush, float distance) {
    const float a = distance / brush.radius;
    return brush.brushCurve ? brush.brushCurve->Evaluate(a) : 1.0 - a;
}

/// A round or line brush moves a vertex by how far it lies from the centre and how long its segment is on the screen,
/// so that a densely sampled strand is not bent more than a coarse one.
float GetStrokeWeight(const BrushShape& brush, float distance, const Vector2f& position, const Vector2f& previous,
                      float strandFactor) {
    // Past the rim the curveless falloff would turn negative. With radius 50, distance 25, a
    // segment of 2.5 pixels, strand factor 0.5 and no curve, the weight is 0.5 * 0.05 * 0.5 * 20 =
    // 0.25.
    if (distance > brush.radius) return 0;
    const double segmentShare = Distance(position, previous) / brush.radius;
    return static_cast<float>(GetCentreFalloff(brush, distance) * segmentShare * strandFactor * 20);
}

// NaN fails both comparisons and comes out as 0.
float Clamp(float weight) {
    if (weight > 1) return 1;
    return weight > 0 ? weight : 0;
}

}  // namespace

float DistanceToSegment(const Vector2f& point, const Vector2f& start, const Vector2f& end) {
    const Vector2f d = end - start, v = point - start;
    // Where the point projects onto the segment, 0 at its start and 1 at its end. For the point
    // (3, 4) and a segment from (0, 0) to (10, 0), t is 30 / 100 = 0.3 and the distance is 4.
    const float t = Dot(v, d) / d.lengthSquared();
    if (t < 0) return v.length();
    if (t > 1) return (v - d).length();
    // A segment of no length gives no finite t and counts as its start.
    if (!std::isfinite(t)) return v.length();
    return (v - d * t).length();
}

float GetStrandFactor(const BrushShape& brush, int index, int count) {
    if (!brush.attenuateAlongStrand) return 1;
    // Runs from 0 at the root to 1 at the tip: index 2 of 5 gives 2 / 4 = 0.5. A lone vertex would
    // divide by 0, so it takes 0.
    const float t = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0;
    return brush.strandCurve ? brush.strandCurve->Evaluate(t) : t;
}

float GetCrossingFraction(const BrushShape& brush, const Vector2f& from, const Vector2f& to) {
    // A segment of no length would make the share 0 / 0, so it counts as crossing nothing.
    if (from == to) return -1;
    const Segment strandSegment{from, to};
    const Vector2f c = brush.center;
    switch (brush.shape) {
        case Parameters::Line: return CrossingShare(strandSegment, {brush.lineStart, brush.lineEnd});
        case Parameters::Square: {
            const float r = brush.radius, h = brush.height;
            const Segment edges[] = {{c + Vector2f(r, -h), c + Vector2f(-r, -h)},
                                     {c + Vector2f(r, -h), c + Vector2f(r, h)},
                                     {c + Vector2f(r, h), c + Vector2f(-r, h)},
                                     {c + Vector2f(-r, h), c + Vector2f(-r, -h)}};
            for (const Segment& edge : edges)
                if (const float share = CrossingShare(strandSegment, edge); share >= 0) return share;
            return -1;
        }
        case Parameters::Circle: {
            const Span<const Vector2f> outline = brush.circle;
            if (outline.size() < 2) return -1;
            for (int k = 0; k < outline.size(); ++k) {
                // The outline is closed, so its first point also pairs with its last.
                const int previous = k == 0 ? outline.size() - 1 : k - 1;
                const Segment edge = k == 0 ? Segment{c + outline[0], c + outline[previous]}
                                            : Segment{c + outline[previous], c + outline[k]};
                if (const float share = CrossingShare(strandSegment, edge); share >= 0) return share;
            }
            return -1;
        }
    }
    return -1;
}

void WeighStrand(const BrushShape& brush, bool crossing, Span<const Vector2f> screen, Span<float> weights,
                 Nearest& nearest) {
    const int n = screen.size();
    std::fill(weights.begin(), weights.end(), 0.0f);
    const int start = brush.includeRoot ? 0 : 1;
    if (n <= start) return;
    // The root has no vertex before it, so when it is weighted, the segment to vertex 1 gives its
    // length. Otherwise the loop starts at vertex 1, which measures back to the root.
    Vector2f previous = screen[start == 1 || n == 1 ? 0 : 1];
    const Vector2f c = brush.center;
    const float r = brush.radius, h = brush.height;
    nearest.vertex = -1;

    for (int i = start; i < n; ++i) {
        const Vector2f s = screen[i];
        const float f = GetStrandFactor(brush, i, n);
        float g = 0;
        if (brush.surface) {
            g = f * 0.2f;
        } else if (brush.shape == Parameters::Square) {
            const float dx = std::abs(c.x() - s.x()), dy = std::abs(c.y() - s.y());
            if (dx * dy < nearest.distance) nearest = {dx * dy, i};
            if (dx <= r && dy <= h) {
                if (!crossing) {
                    // The axis on which the vertex is relatively nearer its edge decides. With r =
                    // 20, h = 10 and offsets of 5 each way, max(0.25, 0.5) leaves half of the
                    // strand factor.
                    g = f * (1 - std::max(dx / r, dy / h));
                } else if (i == 0) {
                    g = 1;
                } else {
                    const float share = GetCrossingFraction(brush, s, screen[i - 1]);
                    // The share runs from this vertex back to the previous one, so a crossing
                    // halfway gives 0.25. With no crossing the whole segment lies inside the
                    // square and gets full weight.
                    g = share >= 0 ? share * share : 1;
                }
            }
        } else {
            const bool line = brush.shape == Parameters::Line;
            const float distance = line ? DistanceToSegment(s, brush.lineStart, brush.lineEnd) : Distance(c, s);
            if (distance < nearest.distance) nearest = {distance, i};
            if (!crossing) {
                g = GetStrokeWeight(brush, distance, s, previous, f);
            } else if (distance <= r && i > 0) {
                g = std::max(GetCrossingFraction(brush, s, screen[i - 1]), 0.0f);
            }
        }
        weights[i] = Clamp(g);
        previous = s;
    }
}

}  // namespace Quorvel::Plumara::Brushes::Falloff
