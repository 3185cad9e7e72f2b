/*
 * Carries out whole edits of one strand in place by putting the steps of CurveManipulator in
 * order. An edit that can keep lengths first copies the points, since the edit overwrites the only
 * record of the old lengths, then changes them and last restores the lengths from that copy. Move
 * and Transform share the helpers that read the options.
 */
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"

#include <algorithm>

#include "Plumara/Private/Strands/CurveManipulator.h"
#include "Plumara/Private/Strands/PointsCopy.h"

namespace Quorvel::Plumara::GuideGeometryOptimizer {
namespace {

using Mode = GuideGeometryOptimizerMode;

// Two segments have one point between them, so each window pulls a single point towards the line
// between its neighbours.
constexpr int SmoothingWindow = 2;

void SmoothIfFree(const CurveManipulator& curve, Span<const float> weights, float distance, const Options& options) {
    // When lengths are kept, `optimize` does not smooth but selects the bidirectional fit in
    // RestoreLength.
    if (options.optimize && !options.preserveLength)
        curve.Smoothen(1, Mode::SmoothWeightedPoints, distance, weights, SmoothingWindow);
}

void RestoreLength(const CurveManipulator& curve, Span<const Vector3f> before, Span<const float> weights,
                   const Options& options) {
    if (!options.preserveLength) return;
    // This takes precedence over `optimize`, and has no effect unless `preserveLength` is set too.
    if (options.totalLengthOnly) return curve.PreserveTotalLength(before, true);
    curve.PreserveLengths(before, weights, options.optimize ? Mode::FitBidirectional : Mode::FitForward);
}

}  // namespace

void Move(Span<Vector3f> points, Span<const float> weights, const Vector3f& offset, float amount,
          const Options& options, int iterations) {
    const PointsCopy before(points);
    const CurveManipulator curve(points);
    iterations = std::max(iterations, 1);
    // With an offset of length 6, an amount of 0.5 and 3 iterations, each step has length 2 and
    // moves a point of weight 1 by 1. The smoothing distance is then also 1.
    const Vector3f step = offset * (1 / static_cast<float>(iterations));
    for (int i = 0; i < iterations; ++i) {
        curve.Move(weights, step, amount);
        if (i == 0) SmoothIfFree(curve, weights, (step * amount).length(), options);
        // Each round measures against the points from before the first step, so length errors do
        // not build up over the rounds.
        RestoreLength(curve, before, weights, options);
    }
}

void Transform(Span<Vector3f> points, Span<const float> weights, const Xform3f& transform, float amount,
               const Options& options) {
    const PointsCopy before(points);
    const CurveManipulator curve(points);
    curve.Transform(weights, transform, amount);
    SmoothIfFree(curve, weights, amount, options);
    RestoreLength(curve, before, weights, options);
}

void Smooth(Span<Vector3f> points, Span<const float> weights, float distanceFactor, bool preserveLength,
            float strength) {
    constexpr float FullStrength = 10;
    const PointsCopy before(points);
    const CurveManipulator curve(points);
    // The pull is capped at 1 but the distance keeps growing: with a factor of 0.5, strength 5
    // gives 0.5 and 2.5, strength 20 gives 1 and 10.
    curve.Smoothen(std::min(1.0f, strength / FullStrength), Mode::SmoothWeightedPoints, distanceFactor * strength,
                   weights, SmoothingWindow);
    if (preserveLength) curve.FitWithPreservedLengths2(before);
}

void Resample(Span<Vector3f> points) {
    CurveManipulator(points).Resample();
}

void PreserveLengths(Span<const Vector3f> originalPoints, Span<Vector3f> points, bool forward) {
    const CurveManipulator curve(points);
    forward ? curve.PreserveLengthsForward(originalPoints) : curve.FitWithPreservedLengths2(originalPoints);
}

void PreserveTotalLength(Span<const Vector3f> originalPoints, Span<Vector3f> points, bool adjustLast) {
    CurveManipulator(points).PreserveTotalLength(originalPoints, adjustLast);
}

void LegacyMoveBrush(Span<Vector3f> points, Span<const float> weights, const Vector3f& offset, bool preserveLength,
                     float amount) {
    if (!preserveLength) return CurveManipulator(points).Move(weights, offset, amount);
    const PointsCopy before(points);
    for (int i = 1; i < points.size(); ++i) {
        // Segments come from the copy because `points[i - 1]` has already been replaced. Building
        // on the new point carries each turn on to the rest of the strand, while the root stays
        // put.
        const Vector3f segment = before[i] - before[i - 1];
        // Points beyond the end of the weights count as unweighted: their segments keep their
        // direction and only shift along.
        const float weight = i <= weights.size() ? weights[i - 1] : 0;
        // A segment (3, 0, 0) with a weighted offset of (0, 4, 0) points along (3, 4, 0) and, cut
        // back to length 3, becomes (1.8, 2.4, 0).
        points[i] = points[i - 1] + (segment + weight * offset * amount).normalized() * segment.length();
    }
}

}  // namespace Quorvel::Plumara::GuideGeometryOptimizer
