#include "Plumara/Private/Generators/HairFromGuides/StrandInterpolator.h"

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plumara {
namespace {

/// The vertex of a guide that a strand's point follows: the nearest one, never a blend of two.
int GetGuideVertex(int point, int pointCount, int guidePointCount) {
    if (guidePointCount == pointCount) return point;
    const float t = static_cast<float>(point) / static_cast<float>(pointCount);
    return std::min(static_cast<int>(std::round(static_cast<float>(guidePointCount) * t)), guidePointCount - 1);
}

template <class Transform = std::identity>
void AddGuide(Span<Vector3f> points, Span<const Vector3f> guide, float weight, const Transform& transform = {}) {
    if (guide.empty()) return;
    Vector3f* const sums = points.data();
    for (int point = 0; point < points.size(); ++point)
        sums[point] += transform(guide.data()[GetGuideVertex(point, points.size(), guide.size())]) * weight;
}

/// The frame turned about its origin, the shortest way, until its Z axis is `axis`, which must not be opposite.
Xform3f TurnByLeastRotationTowards(Xform3f frame, const Vector3f& axis) {
    // A smaller turn, in radians, leaves the frame as it is: the axis of the turn would be mostly rounding.
    constexpr double SmallestTurn = 1e-5;
    const float angle = std::acos(std::clamp(Dot(axis, frame.column(2)), -1.0f, 1.0f));
    if (!(angle >= SmallestTurn)) return frame;
    // Rotations about an axis go clockwise.
    const auto rotation = Geometry::GetRotationAroundAxis(GetDirectionOrXAxis(Cross(frame.column(2), axis)), -angle);
    for (int column = 0; column < 3; ++column) frame.setColumn(column, rotation * frame.column(column));
    return frame;
}

/// Each vertex's step from the one before, and the direction of the segment before that step, which the step turns
/// with. Vertices that have no whole segment before them count as going straight on along the first segment.
void GetSegmentSteps(Span<const Vector3f> points, Span<Vector3f> directions, Span<Vector3f> steps) {
    const int count = points.size();
    const Vector3f first = count >= 2 ? points[1] - points[0] : Vector3f();
    const Vector3f firstDirection = GetDirectionOrXAxis(first);
    for (int i = 0; i < count; ++i) {
        directions[i] = i >= 2 ? GetDirectionOrXAxis(points[i - 1] - points[i - 2]) : firstDirection;
        steps[i] = i >= 1 ? points[i] - points[i - 1] : firstDirection * first.length();
    }
}

/// The step turned by half a turn about `up` as seen across unit `from`, and on by the least rotation to `to`.
Vector3f TurnStepBackAbout(const Vector3f& up, const Vector3f& step, const Vector3f& from, const Vector3f& to) {
    const Vector3f axis = GetDirectionOrXAxis(up - Dot(up, from) * from);
    return TurnWithStrand((2 * Dot(axis, step)) * axis - step, -from, to);
}

/// A segment whose part across Y, squared, is below this share of its length squared lies along Y, and its frame
/// is set up against Z, as `GetUpDirectionFor` has it.
constexpr float AlongYAcrossShare = 2e-6f;
/// From this share on, ten times as much, a segment's step turns back about Y alone.
constexpr float OffYAcrossShare = 2e-5f;

/// The step turned back, as `TurnStep` turns it right against the strand. The up direction as seen across a segment
/// near Y goes over from Z to Y evenly, from the cone in which `GetUpDirectionFor` gives Z, 0.08 degrees round Y, out
/// to 0.26 degrees: the two turn the step a twist of up to a half turn apart, and a segment at the cone's edge would
/// otherwise take the one or the other by rounding. Where they are near a half turn apart the part of the step across
/// the strand shortens, as in `TurnStep`.
Vector3f TurnStepBack(const Vector3f& step, const Vector3f& from, const Vector3f& to) {
    constexpr Vector3f YAxis(0, 1, 0), ZAxis(0, 0, 1);
    const float across = from.x() * from.x() + from.z() * from.z();
    const float share = std::clamp(
        (across / (across + from.y() * from.y()) - AlongYAcrossShare) / (OffYAcrossShare - AlongYAcrossShare), 0.0f,
        1.0f);
    if (share >= 1) return TurnStepBackAbout(YAxis, step, from, to);
    const Vector3f aboutZ = TurnStepBackAbout(ZAxis, step, from, to);
    if (!(share > 0)) return aboutZ;
    return aboutZ + (TurnStepBackAbout(YAxis, step, from, to) - aboutZ) * share;
}

/// A guide's step turned by the least rotation from the direction of the guide's segment before it to that of the
/// strand's. Where the two run against each other, or all but, no least rotation is told by more than rounding; the
/// step then turns by half a turn about the up direction as seen across the guide's segment, as the frames of both set
/// up against that direction would turn it, and on by the least rotation from the turned direction to the strand's.
/// Between the two, from `GuideTurnedSumSquared` on by `GetReversedShare`, the step is an even blend of both turns:
/// they differ by a twist about the strand of twice the angle between the up direction and the axis of the least
/// rotation, and a turn that went over from the one to the other at a single angle would leave a guide that runs near
/// that angle against its strand to rounding, so that the strand at another size took another shape. Where the twist is
/// near a half turn the blend shortens the part of the step across the strand, for a twist of a half turn to nothing at
/// the middle of the hand-over, rather than turn it one way or the other: the twist winds twice round as the guide
/// leans round the strand's opposite, and no hand-over that kept the step's length would be even everywhere.
Vector3f TurnStep(const Vector3f& step, const Vector3f& from, const Vector3f& to) {
    const float sumSquared = (from + to).lengthSquared();
    if (sumSquared >= GuideTurnedSumSquared) return TurnByLeastRotation(step, from, to);
    const Vector3f reversed = TurnStepBack(step, from, to);
    if (!(sumSquared > ReversedSumSquared)) return reversed;
    const Vector3f turned = TurnByLeastRotation(step, from, to);
    return turned + (reversed - turned) * GetReversedShare(sumSquared, GuideTurnedSumSquared);
}

/// The frame turned about its origin until its Z axis is unit `axis`: the shortest way, unless the two run nearly
/// against each other. There the axis of the least rotation is told by the small parts of the two across each other,
/// which rounding decides for a normal measured on a mesh, and a guide from the far side of a thin part would bend its
/// strand one way or another by the size of the groom. Within 0.8 degrees of right against it the frame's axes turn as
/// `TurnStepBack` turns a step, by half a turn about the up direction as seen across the frame's Z axis and on by the
/// least rotation to `axis`; from there to 2.6 degrees short of it they go over evenly to the least rotation, by
/// `GetReversedShare` from `GuideTurnedSumSquared`. Both turns take the Z axis to `axis`, so the blend keeps it, and
/// the part of a guide along its normal; its X and Y axes the two turn apart by a twist about `axis` of twice the angle
/// between the up direction and the axis of the least rotation. For a normal that leans off the frame's opposite along
/// the up direction the twist is a half turn, and the blended X and Y axes, and with them the part of the guide across
/// its normal, shorten to nothing 1.9 degrees short of a half turn, rather than take the one way or the other by
/// rounding.
Xform3f TurnTowards(const Xform3f& frame, const Vector3f& axis) {
    const float sumSquared = (frame.column(2) + axis).lengthSquared();
    if (!(sumSquared < GuideTurnedSumSquared)) return TurnByLeastRotationTowards(frame, axis);
    Xform3f reversed = frame;
    for (int column = 0; column < 3; ++column)
        reversed.setColumn(column, TurnStepBack(frame.column(column), frame.column(2), axis));
    if (!(sumSquared > ReversedSumSquared)) return reversed;
    const Xform3f turned = TurnByLeastRotationTowards(frame, axis);
    const float share = GetReversedShare(sumSquared, GuideTurnedSumSquared);
    for (int column = 0; column < 3; ++column)
        reversed.setColumn(column, turned.column(column) + (reversed.column(column) - turned.column(column)) * share);
    return reversed;
}

}  // namespace

StrandInterpolator::StrandInterpolator(const IHair& guides, Interpolation type, bool keepSegmentLengths)
    : type_(type),
      keepSegmentLengths_(keepSegmentLengths),
      layout_(guides.GetStrandLayout()),
      frames_(guides.ReadStrandToObjectTransforms()),
      inStrandSpace_(guides.GetVertexCount()),
      inObjectSpace_(guides.GetVertexCount()),
      segmentDirections_(type == Interpolation::Segment ? guides.GetVertexCount() : 0),
      segmentSteps_(type == Interpolation::Segment ? guides.GetVertexCount() : 0) {
    using enum HairFromGuidesGenerator::Interpolation;
    QV_REQUIRE_ARGUMENT(type == Polar || type == Affine || type == Segment || type == Direct);
    guides.GetVertices(0, guides.GetVertexCount(), inStrandSpace_.data(), IHair::Strand);
    guides.GetVertices(0, guides.GetVertexCount(), inObjectSpace_.data(), IHair::Object);
    if (type != Segment) return;
    ParallelForEach(0, layout_.GetStrandCount(), [&](int guide) {
        GetSegmentSteps(GetPointsInObjectSpace(guide), layout_.Slice<Vector3f>(segmentDirections_, guide),
                        layout_.Slice<Vector3f>(segmentSteps_, guide));
    });
}

void StrandInterpolator::GenerateStrand(Span<const GuideDependency2> guides, const Xform3f& strandToObject,
                                        Span<Vector3f> points) const {
    std::ranges::fill(points, Vector3f());
    if (guides.empty() || points.empty()) return;

    for (const auto& [guide, weight] : guides) {
        if (type_ == Interpolation::Direct) {
            AddGuide(points, GetPointsInStrandSpace(guide), weight);
        } else if (type_ == Interpolation::Polar) {
            const Xform3f turned = TurnTowards(GetFrame(guide), strandToObject.column(2));
            AddGuide(points, GetPointsInStrandSpace(guide), weight,
                     [&](const Vector3f& point) { return turned * point; });
        } else {
            AddGuide(points, GetPointsInObjectSpace(guide), weight);
        }
    }
    if (type_ == Interpolation::Direct) return;

    if (type_ == Interpolation::Segment) {
        RebuildBySegments(guides, points);
    } else if (keepSegmentLengths_) {
        KeepSegmentLengths(guides, points);
    }

    const Xform3f objectToStrand = Inverse(strandToObject);
    const Vector3f root = objectToStrand * points[0];
    for (Vector3f& point : points) point = objectToStrand * point - root;
}

void StrandInterpolator::KeepSegmentLengths(Span<const GuideDependency2> guides, Span<Vector3f> points) const {
    for (int point = 1; point < points.size(); ++point) {
        float length = 0;
        for (const auto& [guide, weight] : guides) {
            const Span<const Vector3f> guidePoints = GetPointsInStrandSpace(guide);
            const int vertex = GetGuideVertex(point, points.size(), guidePoints.size());
            if (vertex > 0) length += weight * Distance(guidePoints[vertex], guidePoints[vertex - 1]);
        }
        const Vector3f segment = points[point] - points[point - 1];
        if (const float blended = segment.length(); blended != 0)
            points[point] = points[point - 1] + segment * length / blended;
    }
}

void StrandInterpolator::RebuildBySegments(Span<const GuideDependency2> guides, Span<Vector3f> points) const {
    // Each guide's step turns by the least rotation from the direction of the guide's segment before it to that of the
    // strand's: no axis is measured that a segment could lie along, so that guides along any axis, or within rounding
    // of it, bend the strand as they bend themselves, and a strand on a guide retraces it.
    for (int point = 2; point < points.size(); ++point) {
        const Vector3f direction = GetDirectionOrXAxis(points[point - 1] - points[point - 2]);
        Vector3f step;
        for (const auto& [guide, weight] : guides) {
            const Span<const Vector3f> steps = layout_.Slice<const Vector3f>(segmentSteps_, guide);
            if (steps.empty()) continue;
            const int vertex = GetGuideVertex(point, points.size(), steps.size());
            const Vector3f from = layout_.Slice<const Vector3f>(segmentDirections_, guide)[vertex];
            step += TurnStep(steps[vertex], from, direction) * weight;
        }
        points[point] = points[point - 1] + step;
    }
}

}  // namespace Quorvel::Plumara
