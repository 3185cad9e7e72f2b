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

/// A guide's segment no longer than this share of the guide's reach from its root, as where the guide repeats a
/// point, has no direction: a share, so that a guide and its copy at another size agree, and of its whole reach, not
/// of its reach so far, so that a root that it all but repeats has none either.
constexpr float ShortestSegmentShare = 1e-6f;
/// To that length this share of the guide's largest coordinate is added: far from the origin a point that the guide
/// repeats all but exactly may lie a float step or two from the one before once its matrix places it there, and such a
/// step points any way. A float step is a share of 6e-8 to 1.2e-7 of a number, so this is one step in each coordinate
/// or some more in one. Longer segments keep their direction, however short: it is rounded, but it is the guide's.
constexpr float ShortestSegmentMagnitudeShare = 2.5e-7f;

/// The length, squared, up to which a segment of the guide has no direction, by the two shares above. A point at
/// infinity is left out: it would leave every segment too short for a direction.
float GetShortestSegmentSquared(Span<const Vector3f> points) {
    float reachSquared = 0, magnitude = 0;
    for (const Vector3f& point : points)
        if (const float distance = DistanceSquared(point, points[0]);
            distance < std::numeric_limits<float>::infinity()) {
            reachSquared = std::max(reachSquared, distance);
            magnitude = std::max({magnitude, std::abs(point.x()), std::abs(point.y()), std::abs(point.z())});
        }
    const float shortest = ShortestSegmentShare * std::sqrt(reachSquared) + ShortestSegmentMagnitudeShare * magnitude;
    return shortest * shortest;
}

/// The unit direction of a guide's segment, or nothing if it is no longer than the root of `shortestSquared`.
Vector3f GetSegmentDirection(const Vector3f& segment, float shortestSquared) {
    return segment.lengthSquared() > shortestSquared ? GetDirectionOrXAxis(segment) : Vector3f();
}

/// Whether a direction of `GetSegmentSteps` is one, or stands for a segment too short for one.
bool HasDirection(const Vector3f& direction) {
    return direction.lengthSquared() > 0;
}

/// Each vertex's step from the one before, and the direction of the segment before that step, which the step turns
/// with, or nothing where that segment is too short for a direction. Vertices that have no whole segment before them
/// count as going straight on along the first segment.
void GetSegmentSteps(Span<const Vector3f> points, Span<Vector3f> directions, Span<Vector3f> steps) {
    const int count = points.size();
    const Vector3f first = count >= 2 ? points[1] - points[0] : Vector3f();
    const float shortestSquared = count >= 2 ? GetShortestSegmentSquared(points) : 0;
    const Vector3f firstDirection = GetSegmentDirection(first, shortestSquared);
    for (int i = 0; i < count; ++i) {
        directions[i] = i >= 2 ? GetSegmentDirection(points[i - 1] - points[i - 2], shortestSquared) : firstDirection;
        steps[i] = i >= 1 ? points[i] - points[i - 1] : GetDirectionOrXAxis(first) * first.length();
    }
}

/// The vector turned by half a turn about unit `axis`, which lies square to unit `from`, and on by the least rotation
/// from the opposite of `from` to `to`: a turn that takes `from` to `to`, told by the axis even where the two run
/// right against each other.
Vector3f TurnBackAbout(const Vector3f& axis, const Vector3f& vector, const Vector3f& from, const Vector3f& to) {
    return TurnWithStrand((2 * Dot(axis, vector)) * axis - vector, -from, to);
}

/// The unit axis square to unit `from` for a half turn that lies `share` of the way from the half turn about unit
/// `first` to that about unit `second`, both square to `from`. Two half turns about axes an angle apart differ by a
/// twist about `from` of twice that angle, and the even blend of them shortens what they turn across `from` but for
/// that twist, which the blend's turn keeps: it is the half turn about the axis that lies half the blend's twist from
/// `first`. Neither axis's sign matters, for a half turn has none. The blend passes through nothing only halfway
/// between axes square to each other, where `first` is kept.
Vector3f BlendHalfTurnAxes(const Vector3f& first, const Vector3f& second, const Vector3f& from, float share) {
    const Vector3f side = Cross(from, first);
    const float cosine = Dot(second, first), sine = Dot(second, side);
    const float x = (1 - share) + share * (cosine * cosine - sine * sine), y = share * (2 * cosine * sine);
    if (!(x * x + y * y > 0)) return first;
    const float half = 0.5f * std::atan2(y, x);
    return std::cos(half) * first + std::sin(half) * side;
}

/// A segment whose part across Y, squared, is below this share of its length squared lies along Y, and its frame
/// is set up against Z, as `GetUpDirectionFor` has it.
constexpr float AlongYAcrossShare = 2e-6f;
/// From this share on, ten times as much, a segment's step turns back about Y alone.
constexpr float OffYAcrossShare = 2e-5f;

/// The axis of the half turn that turns a step back across unit `from`, as `TurnStep` turns it right against the
/// strand: the up direction as seen across `from`, which goes over from Z to Y evenly, by `BlendHalfTurnAxes`, from
/// the cone in which `GetUpDirectionFor` gives Z, 0.08 degrees round Y, out to 0.26 degrees. The half turns about the
/// two are up to a half turn apart, and a segment at the cone's edge would otherwise take the one or the other by
/// rounding.
Vector3f GetTurnBackAxis(const Vector3f& from) {
    constexpr Vector3f YAxis(0, 1, 0), ZAxis(0, 0, 1);
    const float across = from.x() * from.x() + from.z() * from.z();
    const float share = std::clamp(
        (across / (across + from.y() * from.y()) - AlongYAcrossShare) / (OffYAcrossShare - AlongYAcrossShare), 0.0f,
        1.0f);
    const Vector3f aboutY = GetDirectionOrXAxis(YAxis - from.y() * from);
    if (share >= 1) return aboutY;
    const Vector3f aboutZ = GetDirectionOrXAxis(ZAxis - from.z() * from);
    if (!(share > 0)) return aboutZ;
    return BlendHalfTurnAxes(aboutZ, aboutY, from, share);
}

/// The axis of the half turn that, followed by the least rotation from the opposite of unit `from` to unit `to`, turns
/// a guide's step or frame from the one onto the other when the two run nearly against each other, their sum being
/// this long squared. Where they run right against each other no least rotation is told by more than rounding, and
/// the half turn is about the up direction across `from`, as the frames of both set up against that direction would
/// turn; from `ReversedSumSquared` on, by `GetReversedShare` to `GuideTurnedSumSquared`, it goes over by
/// `BlendHalfTurnAxes` to the axis of the least rotation, about which the half turn and the small turn after it are
/// the least rotation itself. The two are apart by the angle between the up direction and that axis, and a turn that
/// went over from the one to the other at a single angle would leave a guide that runs near that angle against its
/// strand to rounding, so that the strand at another size took another shape. Every axis gives a turn, which keeps the
/// guide's lengths. As the guide leans once round the strand's opposite, the least rotation's axis goes once round
/// and the two turns' twist about the strand twice round, so no hand-over is even everywhere: this one passes through
/// nothing at two points, for a guide that leans along the up direction either way and lies halfway through the
/// hand-over, 1.9 degrees short of a half turn, and there turns by the half turn about the up direction or the least
/// rotation by rounding.
[[gnu::noinline]] Vector3f GetHandOverAxis(const Vector3f& from, const Vector3f& to, float sumSquared) {
    const Vector3f up = GetTurnBackAxis(from);
    if (!(sumSquared > ReversedSumSquared)) return up;
    return BlendHalfTurnAxes(GetDirectionOrXAxis(Cross(from, to)), up, from,
                             GetReversedShare(sumSquared, GuideTurnedSumSquared));
}

/// A guide's step turned by the least rotation from the direction of the guide's segment before it to that of the
/// strand's; where the two run nearly or right against each other, by the turn of `GetHandOverAxis`. Inline: called
/// from two places, it would be left out of line in the loop over a strand's points, which then takes a fifth longer.
[[gnu::always_inline]] inline Vector3f TurnStep(const Vector3f& step, const Vector3f& from, const Vector3f& to) {
    const float sumSquared = (from + to).lengthSquared();
    if (sumSquared >= GuideTurnedSumSquared) return TurnByLeastRotation(step, from, to);
    return TurnBackAbout(GetHandOverAxis(from, to, sumSquared), step, from, to);
}

/// The frame's axes turned as `TurnStep` turns a step whose segment runs nearly against its strand's, from its Z axis
/// to unit `axis`, their sum being this long squared. Kept out of line, as few frames take it.
[[gnu::noinline]] Xform3f TurnNearlyBackTowards(Xform3f frame, const Vector3f& axis, float sumSquared) {
    const Vector3f from = frame.column(2);
    const Vector3f about = GetHandOverAxis(from, axis, sumSquared);
    for (int column = 0; column < 3; ++column)
        frame.setColumn(column, TurnBackAbout(about, frame.column(column), from, axis));
    return frame;
}

/// The frame turned about its origin until its Z axis is unit `axis`: the shortest way, unless the two run nearly
/// against each other. There the axis of the least rotation is told by the small parts of the two across each other,
/// which rounding decides for a normal measured on a mesh, and a guide from the far side of a thin part would bend its
/// strand one way or another by the size of the groom; the frame's axes then turn as `TurnStep` turns a step against
/// its strand, within 0.8 degrees of right against it by half a turn about the up direction across the frame's Z axis
/// and on to `axis`, and from there to 2.6 degrees short of it going over to the least rotation. Each is a turn, so the
/// guide keeps its shape, and lies as its strand's neighbours have it but for the twist of the hand-over about `axis`.
Xform3f TurnTowards(const Xform3f& frame, const Vector3f& axis) {
    const float sumSquared = (frame.column(2) + axis).lengthSquared();
    if (!(sumSquared < GuideTurnedSumSquared)) return TurnByLeastRotationTowards(frame, axis);
    return TurnNearlyBackTowards(frame, axis, sumSquared);
}

/// A guide's step at strand point `point` whose segment before it is too short for a direction, as past a repeated
/// point, turned as at the last strand point before it where the guide's segment had one: from that segment's
/// direction to that of the strand's segment there, or, before any, not at all, as the first two points are not. The
/// guide goes on past the repeat as it went, and so does its share of the strand: the strand's segment there is made
/// by the other guides alone, and may be no more than a short step aside of one of them, which this guide does not
/// take. `directions` are the guide's, and `strand` holds the points before `point`.
[[gnu::noinline]] Vector3f TurnStepAsBefore(const Vector3f& step, Span<const Vector3f> directions,
                                            Span<const Vector3f> strand, int point) {
    // Within a run of repeats the steps are nothing, and need no turn.
    if (!(step.lengthSquared() > 0)) return step;
    for (int before = point - 1; before >= 2; --before) {
        const Vector3f& from = directions[GetGuideVertex(before, strand.size(), directions.size())];
        if (HasDirection(from))
            return TurnStep(step, from, GetDirectionOrXAxis(strand[before - 1] - strand[before - 2]));
    }
    return step;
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
    // of it, bend the strand as they bend themselves, and a strand on a guide retraces it. Whether a guide's segment
    // has a direction is the guide's to say, once, and where it has none the guide's step turns as it did before, for
    // the guide and for its share of the strand alike: a guide that repeats a point goes on as if it did not, even
    // where the strand's segment there is only the short steps of other guides.
    for (int point = 2; point < points.size(); ++point) {
        const Vector3f direction = GetDirectionOrXAxis(points[point - 1] - points[point - 2]);
        Vector3f step;
        for (const auto& [guide, weight] : guides) {
            const Span<const Vector3f> steps = layout_.Slice<const Vector3f>(segmentSteps_, guide);
            if (steps.empty()) continue;
            const Span<const Vector3f> directions = layout_.Slice<const Vector3f>(segmentDirections_, guide);
            const int vertex = GetGuideVertex(point, points.size(), steps.size());
            const Vector3f& from = directions[vertex];
            if (HasDirection(from)) [[likely]]
                step += TurnStep(steps[vertex], from, direction) * weight;
            else
                step += TurnStepAsBefore(steps[vertex], directions, points, point) * weight;
        }
        points[point] = points[point - 1] + step;
    }
}

}  // namespace Quorvel::Plumara
