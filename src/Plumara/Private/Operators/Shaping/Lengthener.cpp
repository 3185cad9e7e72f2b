#include "Plumara/Private/Operators/Shaping/Lengthener.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/PointBlend.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// The point at a fractional index. Past the tip the last segment runs on, so that length grows with the index.
template <PointBlend blend = Blend>
Vector3f GetPointAtIndex(Span<const Vector3f> points, float index) {
    const int tip = points.size() - 1;
    const float pastTip = index - static_cast<float>(tip);
    if (pastTip > 0) return points[tip] + pastTip * (points[tip] - points[tip - 1]);
    if (pastTip == 0) return points[tip];
    const int before = index > 0 ? static_cast<int>(index) : 0;
    return blend(points[before], points[before + 1], index - static_cast<float>(before));
}

/// Places every point at the factor times its index along the strand as it was, in place. A point that moves towards
/// the root takes its place from points no further out than its own, and one that moves out from points no nearer
/// the root, but for the last segment that runs on past the tip, which is kept aside: so they are placed from the tip
/// inwards when cutting and from the root outwards when extending, and each is what it would be from a copy.
template <PointBlend blend>
void PlaceAtFactorOfIndices(Span<Vector3f> points, float factor) {
    const int tip = points.size() - 1;
    if (tip < 1) return;
    if (factor < 1) {
        // Every index lies below the tip.
        for (int point = tip; point > 0; --point) {
            const float index = static_cast<float>(point) * factor;
            const int before = index > 0 ? static_cast<int>(index) : 0;
            points[point] = blend(points[before], points[before + 1], index - static_cast<float>(before));
        }
        return;
    }
    const Vector3f last = points[tip], lastSegment = points[tip] - points[tip - 1];
    for (int point = 1; point <= tip; ++point) {
        const float index = static_cast<float>(point) * factor, pastTip = index - static_cast<float>(tip);
        points[point] = pastTip > 0 ? last + pastTip * lastSegment : GetPointAtIndex<blend>(points, index);
    }
}

/// Cuts or extends the strand by index, keeping shared coordinates where rounding them could cost it its length.
void CutOrExtendByIndex(Span<Vector3f> points, float factor, bool keepsShared) {
    if (keepsShared) return PlaceAtFactorOfIndices<BlendKeepingShared>(points, factor);
    PlaceAtFactorOfIndices<Blend>(points, factor);
}

/// The share of a strand's length that rounding may take or add when it is cut or extended.
constexpr float Rounding = 0x1p-21f;

/// The sum over the segments of the squared length of each less `step`. Four segments at a time, whose twelve
/// coordinates are worked on side by side.
float SumSquaredDifferences(Span<const Vector3f> points, const Vector3f& step) {
    static_assert(sizeof(Vector3f) == 3 * sizeof(float));
    const int tip = points.size() - 1;
    const float* coordinates = reinterpret_cast<const float*>(points.data());
    const float steps[12] = {step.x(), step.y(), step.z(), step.x(), step.y(), step.z(),
                             step.x(), step.y(), step.z(), step.x(), step.y(), step.z()};
    float sums[12] = {};
    int segment = 0;
    for (; segment + 4 <= tip; segment += 4) {
        const float* at = coordinates + 3 * segment;
        for (int k = 0; k < 12; ++k) {
            const float difference = at[k + 3] - at[k] - steps[k];
            sums[k] += difference * difference;
        }
    }
    float sum = 0;
    for (const float part : sums) sum += part;
    for (; segment < tip; ++segment) sum += (points[segment + 1] - points[segment] - step).lengthSquared();
    return sum;
}

/// Whether the points at the factor times their indices make a strand of the factor times the length of this one, but
/// for `Rounding`, as on a straight strand of even segments. Measured without a root, so that such strands cost little.
///
/// Let each point be off the even line from the root to the tip by e, and each segment be the line's step s plus the
/// change r of e. Along the line a length changes by the changes of e, which add up to e at the tip, none, for the
/// strand as it is, and to the offset of its last point for the new one. Across it, each chord gains at most its
/// change squared over its own step. The new strand's changes are shares of the old ones, so that their squares add
/// up to at most the sum V of all |r|^2 times the factor and the spread 1 + tip * (factor - 1) of what runs on past
/// the tip: the chords of either strand gain at most V * spread / |s| together. Over the new length, factor * tip *
/// |s|, the offset and the gains come to (|offset . chord| + V * tip * spread) / (factor * |chord|^2).
///
/// The offset is that of the new tip, rounded to floats, from where it lies exactly: far from the origin, beside a
/// short strand, that rounding alone can miss the length, and the line's point, were it rounded alike, would hide it.
/// A strand of two points is straight and even, and meets the factor in the same way.
bool IsStraightAndEven(Span<const Vector3f> points, float factor) {
    const int tip = points.size() - 1;
    const Vector3f root = points[0], chord = points[tip] - root, step = chord * (1 / static_cast<float>(tip));
    const float reach = static_cast<float>(tip) * factor;
    const float spread = 1 + static_cast<float>(tip) * std::max(factor - 1, 0.0f);
    const Geometry::Vector3d offset =
        Geometry::Vector3d(GetPointAtIndex(points, reach)) -
        (Geometry::Vector3d(root) + static_cast<double>(reach) * Geometry::Vector3d(step));
    const float along = static_cast<float>(std::abs(Dot(offset, Geometry::Vector3d(chord))));
    const float across = SumSquaredDifferences(points, step) * static_cast<float>(tip) * spread;
    return along + across <= Rounding * factor * chord.lengthSquared();
}

/// The length from the root to every point, as the last that of the strand, added up in double precision.
void GetLengthsAlong(Span<const Vector3f> points, std::vector<double>& along) {
    along.resize(points.size());
    along[0] = 0;
    for (int point = 1; point < points.size(); ++point)
        along[point] = along[point - 1] + Distance(points[point], points[point - 1]);
}

double GetPolylineLengthInDouble(Span<const Vector3f> points) {
    double length = 0;
    for (int point = 1; point < points.size(); ++point) length += Distance(points[point], points[point - 1]);
    return length;
}

/// The last segment that has a length, which a strand runs on along past its tip; -1 when none has.
int GetRunOnSegment(Span<const double> along) {
    int segment = static_cast<int>(along.size()) - 2;
    while (segment >= 0 && !(along[segment + 1] > along[segment])) --segment;
    return segment;
}

/// The distance between two points, without rounding it to a float: the difference of two floats is exact in double.
double GetExactDistance(const Vector3f& a, const Vector3f& b) {
    return (Geometry::Vector3d(b) - Geometry::Vector3d(a)).length();
}

/// The length of the strand, with each segment measured exactly.
double GetExactLength(Span<const Vector3f> points) {
    double length = 0;
    for (int point = 1; point < points.size(); ++point) length += GetExactDistance(points[point - 1], points[point]);
    return length;
}

/// Scales the strand about its root and returns its new length as `GetPolylineLengthInDouble` measures it, which is
/// within half of `Rounding` of its exact length.
double ScaleAboutRootAndMeasure(Span<Vector3f> points, float factor) {
    const Vector3f root = points[0];
    Vector3f previous = root;
    double length = 0;
    for (int point = 1; point < points.size(); ++point) {
        const Vector3f scaled = root + factor * (points[point] - root);
        length += Distance(scaled, previous);
        points[point] = previous = scaled;
    }
    return length;
}

/// Calls `visit` with each of the 27 floats about `point`, a float step or none apart on each axis.
template <class Visit>
void ForEachFloatAbout(const Vector3f& point, Visit visit) {
    const auto below = [](float value) { return std::nextafter(value, -std::numeric_limits<float>::infinity()); };
    const auto above = [](float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); };
    for (const float x : {below(point.x()), point.x(), above(point.x())})
        for (const float y : {below(point.y()), point.y(), above(point.y())})
            for (const float z : {below(point.z()), point.z(), above(point.z())}) visit(Vector3f(x, y, z));
}

/// A tip in floats, and by how much the strand that ends in it misses its length.
struct TipFit {
    Vector3f tip;
    double miss;
};

/// Of the floats about the point `run` from `start` along `direction`, the one whose distance from `start` comes
/// nearest to `run`: `miss` is by how much it misses.
TipFit FitTip(const Vector3f& start, const Geometry::Vector3d& direction, double run) {
    const Geometry::Vector3d exact = Geometry::Vector3d(start) + direction * run;
    TipFit fit{Vector3f(static_cast<float>(exact.x()), static_cast<float>(exact.y()), static_cast<float>(exact.z())),
               std::numeric_limits<double>::infinity()};
    ForEachFloatAbout(fit.tip, [&](const Vector3f& candidate) {
        const double miss = std::abs(GetExactDistance(start, candidate) - run);
        if (miss < fit.miss) fit = {candidate, miss};
    });
    return fit;
}

/// How far a point moves to meet the length, at most, as a multiple of what the strand misses it by.
constexpr double MostMoveAtBend = 32;

/// Moves the points from `first` to `bend`, which are one point and its repeats, by whole float steps along one axis,
/// so that the strand, which is `excess` longer than it should be, comes nearer to its length if it can. Returns by how
/// much it is then longer than it should be.
///
/// Moving a point by `d` lengthens the segments about it by `d . (u - v)` but for `d` squared, where `u` is the
/// direction that runs into it and `v` the one out of it, none at the tip: at a bend, or along an axis that the tip's
/// segment runs nearly square to, that is a share of a float step. The axis is whichever comes nearest, moving the
/// point by no more than `MostMoveAtBend` times the excess.
double MoveBend(Span<Vector3f> points, int first, int bend, double excess) {
    const bool isTip = bend + 1 == points.size();
    const Vector3f previous = points[first - 1], at = points[bend], next = isTip ? at : points[bend + 1];
    const double into = GetExactDistance(previous, at), outOf = GetExactDistance(at, next), sides = into + outOf;
    Geometry::Vector3d growth = (Geometry::Vector3d(at) - Geometry::Vector3d(previous)) / into;
    if (!isTip) growth -= (Geometry::Vector3d(next) - Geometry::Vector3d(at)) / outOf;
    Vector3f moved = at;
    double movedExcess = excess;
    for (int axis = 0; axis < 3; ++axis) {
        const double step = std::nextafter(at[axis], std::numeric_limits<float>::infinity()) - at[axis];
        const double perStep = growth[axis] * step, mostSteps = std::floor(MostMoveAtBend * std::abs(excess) / step);
        if (!(std::abs(perStep) > 0) || !(mostSteps >= 1)) continue;
        const double steps = std::clamp(std::round(-excess / perStep), -mostSteps, mostSteps);
        Vector3f candidate = at;
        candidate[axis] = static_cast<float>(at[axis] + steps * step);
        const double candidateExcess =
            excess + GetExactDistance(previous, candidate) + (isTip ? 0 : GetExactDistance(candidate, next)) - sides;
        if (std::abs(candidateExcess) < std::abs(movedExcess)) movedExcess = candidateExcess, moved = candidate;
    }
    for (int point = first; point <= bend; ++point) points[point] = moved;
    return movedExcess;
}

/// Takes back what the strand, `excess` longer than it should be, misses its length by at the tip and then at the
/// points before it, one at a time, until it misses by no more than `tolerance`. The root stays.
void MeetLengthAtBends(Span<Vector3f> points, double excess, double tolerance) {
    for (int bend = points.size() - 1; std::abs(excess) > tolerance;) {
        int first = bend;
        while (first > 0 && points[first - 1] == points[first]) --first;
        if (first == 0) return;
        excess = MoveBend(points, first, bend, excess);
        bend = first - 1;
    }
}

/// Moves the tip along the last segment that has a length, with the repeats of it that follow, so that the strand,
/// measured exactly, is `length` long but for a share of a float step; a strand that misses it by no more than
/// `Rounding` stays as it is.
///
/// Each point rounds on its own to the floats about it, and where a strand bends, a segment's length takes the part of
/// that rounding that lies along it: over many bends, or where a strand is short beside its distance from the origin,
/// that adds up to more than a millionth of its length. Along the last segment a move of the tip is all length, so
/// there it is taken back: the tip is placed in double precision and then rounded to whichever of the floats about it
/// comes nearest. Where even that misses by more than `Rounding`, as where the segment runs along an axis whose float
/// steps are coarse beside the strand, the tip moves on along another axis, or the bends before it take the rest.
void MeetLengthAtTip(Span<Vector3f> points, double length) {
    const double reach = GetExactLength(points);
    if (!(std::abs(reach - length) > Rounding * length)) return;
    const int tip = points.size() - 1;
    int last = tip;
    while (last > 0 && points[last] == points[last - 1]) --last;
    if (last == 0) return;
    const Vector3f start = points[last - 1];
    const double run = GetExactDistance(start, points[last]), toStart = reach - run;
    if (!(length - toStart > 0) || !(run > 0) || !std::isfinite(length)) return;
    const Geometry::Vector3d direction = (Geometry::Vector3d(points[last]) - Geometry::Vector3d(start)) / run;
    const TipFit fit = FitTip(start, direction, length - toStart);
    for (int point = last; point <= tip; ++point) points[point] = fit.tip;
    MeetLengthAtBends(points, toStart + GetExactDistance(start, fit.tip) - length, Rounding * length);
}

/// Places every point at the factor times its length along the strand as it was; past the tip the last segment runs
/// on, or the last that has a length where the tip is repeated. Then scales the strand about its root by what the
/// chords between the new points cut off at the bends, so that its length is the factor times the old one; where the
/// rounding of the scaled points takes or adds more than `Rounding` of that, the tip, or the bends before it, take it
/// back.
void CutOrExtendByLength(Span<const Vector3f> before, Span<const double> along, Span<Vector3f> points, float factor) {
    const int tip = before.size() - 1, runOn = GetRunOnSegment(along);
    int segment = 0;
    for (int point = 1; point <= tip; ++point) {
        const double target = factor * along[point];
        while (segment + 1 < tip && along[segment + 1] < target) ++segment;
        const double segmentLength = along[segment + 1] - along[segment];
        const double share = segmentLength > 0 ? (target - along[segment]) / segmentLength : 0;
        // Past the tip it runs on from the tip: a blend of the last two points by a share far above 1 would lose to
        // rounding what one of them takes from the other. Within the segment the point goes from its start by a share
        // of the step, which keeps a coordinate that both ends share: far from the origin, a blend of the two would
        // round it by as much as the segment is long, and the length measured below would take that for a bend.
        if (share > 1)
            points[point] = before[tip] + static_cast<float>(share - 1) * (before[tip] - before[tip - 1]);
        else if (segmentLength == 0 && target > along[tip] && runOn >= 0)
            // The last segment is a repeated tip, which has no direction to run on in.
            points[point] =
                before[tip] + static_cast<float>((target - along[tip]) / (along[runOn + 1] - along[runOn])) *
                                  (before[runOn + 1] - before[runOn]);
        else
            points[point] = before[segment] + static_cast<float>(share) * (before[segment + 1] - before[segment]);
    }
    const double length = factor * along[tip], reach = GetPolylineLengthInDouble(points);
    if (!(reach > 0)) return;
    const double scaled = ScaleAboutRootAndMeasure(points, static_cast<float>(length / reach));
    if (std::abs(scaled - length) > Rounding * length) MeetLengthAtTip(points, length);
}

/// Scales the strand about its root to the factor times its length; where the rounding of the scaled points takes or
/// adds more than `Rounding` of that, the tip, or the bends before it, take it back, as when it is cut or extended.
void ScaleToFactor(Span<Vector3f> points, float factor) {
    if (points.size() < 2) return;
    const double length = factor * GetPolylineLengthInDouble(points);
    const double scaled = ScaleAboutRootAndMeasure(points, factor);
    if (length > 0 && std::abs(scaled - length) > Rounding * length) MeetLengthAtTip(points, length);
}

/// Whether every point lies at its share of the length along the strand, but for `Rounding`: then the points at the
/// factor times their indices are those at the factor times their lengths.
bool HasEvenSegments(Span<const double> along) {
    const int tip = along.size() - 1;
    const double length = along[tip], tolerance = Rounding * length;
    for (int point = 1; point < tip; ++point)
        if (!(std::abs(along[point] - length * point / tip) <= tolerance)) return false;
    return true;
}

/// Cuts or extends the strand along its course to the factor times its length. Where the points at the factor times
/// their indices give that length but for rounding on a strand of even segments, as on straight ones, those are kept:
/// they are the points at the factor times their lengths. On a strand of uneven segments they are not, though their
/// chords may happen to come to the length at some factor: there they would stand out from the points at the factors
/// about it. A factor of none or less has no length to meet.
void CutOrExtend(Span<Vector3f> points, float factor, std::vector<Vector3f>& before, std::vector<double>& along) {
    // A factor of 1 leaves the strand as it is, to the bit: placed again along its course, a point could round apart.
    if (points.size() < 2 || factor == 1) return;
    // The new points are the factor of a segment apart. On a straight strand of even segments, which is kept as it is
    // placed, a segment is its share of the chord; on any other strand it is that on average at least, and the strand
    // is measured after it is placed.
    const int tip = points.size() - 1;
    const bool keepsShared = MustKeepShared(points[0], points[tip], factor / static_cast<float>(tip));
    if (!(factor > 0) || IsStraightAndEven(points, factor)) return CutOrExtendByIndex(points, factor, keepsShared);
    before.assign(points.begin(), points.end());
    CutOrExtendByIndex(points, factor, keepsShared);
    GetLengthsAlong(before, along);
    const double length = along.back(), reach = GetPolylineLengthInDouble(points);
    if (HasEvenSegments(along) && std::abs(reach - factor * length) <= Rounding * factor * length) return;
    CutOrExtendByLength(before, along, points, factor);
}

}  // namespace

const Core::OperatorDefinition& Lengthener::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Length,
        // The value and its limits are factors of each strand's length, or lengths when they set it.
        {Core::ParameterDefinition(ValueParameterName, Type::Float, ValueDefaultValue, Units::Distance)
             .MeasuredWhile(SetAbsoluteLengthParameterName, true),
         {RandomizeParameterName, Type::Float, RandomizeDefaultValue, Units::Fraction},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         Core::ParameterDefinition(MinimumValueParameterName, Type::Float, MinimumValueDefaultValue, Units::Distance)
             .MeasuredWhile(SetAbsoluteLengthParameterName, true),
         Core::ParameterDefinition(MaximumValueParameterName, Type::Float, MaximumValueDefaultValue, Units::Distance)
             .MeasuredWhile(SetAbsoluteLengthParameterName, true),
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {UseScalingParameterName, Type::Bool, false},
         {SetAbsoluteLengthParameterName, Type::Bool, false},
         {ScaleWidthParameterName, Type::Bool, false}});
    return definition;
}

float Lengthener::GetTargetValue(float random, float modulation) const {
    const float value = Get<float>(Value);
    const float reduction = random * std::max(Get<float>(Randomize), 0.0f) * (Get<bool>(SetAbsoluteLength) ? value : 1);
    return std::min(std::max((value - reduction) * modulation, Get<float>(MinimumValue)), Get<float>(MaximumValue));
}

void Lengthener::Apply(IHair& hair, const IPolygonMeshSA* mesh) const {
    QV_PROFILE_FUNCTION();
    const Span<float> widths = Get<bool>(ScaleWidth) ? hair.WriteWidths() : Span<float>();
    const StrandLayout layout = hair.GetStrandLayout();
    const StrandFactor modulation(hair, mesh, lengthMap_, lengthChannel_);
    const RandomGeneratorContext randomContext = MakeRandomContext(OperatorType::Length, 0, Get<int>(RandomSeed));
    const StrandKeys keys(hair);
    // Without randomising, the draw counts for nothing.
    const bool randomizes = Get<float>(Randomize) > 0;

    const auto change = [&, before = std::vector<Vector3f>(), along = std::vector<double>()](
                            int strand, Span<Vector3f> points) mutable {
        const float random =
            randomizes ? UniformRandomGenerator::GetFloatValueFromIndex(randomContext, keys[strand]) : 0;
        float factor = GetTargetValue(random, modulation(strand));
        if (Get<bool>(SetAbsoluteLength)) {
            // Added up in double precision, as the strand is measured when it is cut or extended.
            const double length = GetPolylineLengthInDouble(points);
            factor = length > 0 ? static_cast<float>(factor / length) : 0;
        }
        if (!std::isfinite(factor)) return;

        if (!widths.empty())
            for (float& width : layout.Slice(widths, strand)) width *= factor;
        if (Get<bool>(UseScaling)) return ScaleToFactor(points, factor);
        CutOrExtend(points, factor, before, along);
    };
    EditStrands(hair, StrandGroupApplicationTester(hair, GetText(StrandGroupPattern)), hair.GetCoordinateSpace(),
                change);
}

}  // namespace Quorvel::Plumara
