#include "Plumara/Private/Operators/Shaping/Gravity.h"

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// A force below this weight leaves the hair as it is.
constexpr float Negligible = 1e-5f;

/// How many float steps of its ends' coordinates a segment must be long to have a direction of its own.
constexpr float SegmentRoundingSteps = 8;

/// Whether a segment is so short against its ends' coordinates that its way is rounding's: such a segment has no length
/// to hang. It is told by the rounding where it lies, not by a fixed length, so that a strand of short segments, or the
/// same strand at another size, hangs as the strand at its own size. No coordinate of its ends lies farther out than
/// `reach`, and one that is longer than twice the rounding there is beyond its ends' rounding without measuring it.
bool IsWithinRounding(float length, float reach, const Vector3f& start, const Vector3f& end) {
    return !(length > GetRoundingAt(reach, 2 * SegmentRoundingSteps)) &&
           !(length > GetRoundingBetween(start, end, SegmentRoundingSteps));
}

/// Rebuilds a strand from its root, with each segment turned towards a force that is given in the points' space.
void HangStrand(Span<Vector3f> points, int strand, const Vector3f& force, const StrandFactor& factor) {
    if (points.empty()) return;
    Vector3f segmentStart = points[0];
    // No coordinate of a point lies farther out than the root's farthest and the length of the segments from the root
    // to the point.
    float reach = GetFarthestCoordinate(segmentStart);
    for (int point = 1; point < points.size(); ++point) {
        const Vector3f segment = points[point] - segmentStart;
        const float length = segment.length();
        if (IsWithinRounding(length, reach + length, segmentStart, points[point])) {
            points[point] = points[point - 1];
            continue;
        }
        reach += length;
        const float slack = factor.HasRamp() ? 1 - factor.Ramp(point, points.size()) : 1;
        const float weight = slack * factor.Map(strand, GetPointPosition(point, points.size()));
        const Vector3f blend = Lerp(segment / length, force * factor.Channel(strand, point), weight);
        segmentStart = std::exchange(points[point], points[point - 1] + GetDirectionOrXAxis(blend) * length);
    }
}

/// A force is a weight against each segment's own direction, not a length: a space that is scaled or sheared turns
/// it, but keeps its strength. A space that only turns it (to the rounding of its rotation) gives the turned vector as
/// it is.
Vector3f GetForceIn(const Xform3f& toSpace, const Vector3f& direction, float force = 1) {
    constexpr float RotationRounding = 1e-5f;
    const Vector3f turned = force * TransformVector(toSpace, direction);
    const float length = turned.length(), strength = force * direction.length();
    if (!(length > 0) || !std::isfinite(length) || std::abs(length - strength) <= RotationRounding * strength)
        return turned;
    return turned * (strength / length);
}

}  // namespace

const Core::OperatorDefinition& Gravity::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Gravity,
        {{Constants::StrandGroupParameterName, Type::Int, 0},
         // Weights of the force against each segment's own direction, the same at any size.
         {ForceParameterName, Type::Float, DefaultForceValue, Units::Fraction},
         {RepelParameterName, Type::Float, DefaultRepelValue, Units::Fraction},
         {AmountCurveParameterName, Type::FloatArray},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue}});
    return definition;
}

void Gravity::Compute(const IPolygonMeshSA* mesh) {
    QV_PROFILE_FUNCTION();
    if (force_ < Negligible) return;
    hair_.ValidateStrandToObjectTransforms(mesh, true);

    const Vector3f objectForce = GetForceIn(Inverse(objectToWorld_), forceDirection_, force_);
    const Span<const Xform3f> strandToObject = hair_.ReadStrandToObjectTransforms();
    const StrandFactor factor(hair_, mesh, forceMap_, forceChannel, amountCurve_);
    const StrandGroupApplicationTester groups(hair_, strandGroupPattern_.c_str());
    EditStrands(hair_, groups, IHair::Strand, [&](int strand, Span<Vector3f> points) {
        const bool hasFrame = strand < strandToObject.size();
        HangStrand(points, strand, hasFrame ? GetForceIn(Inverse(strandToObject[strand]), objectForce) : objectForce,
                   factor);
    });
}

}  // namespace Quorvel::Plumara
