/*
 * Rebuilds strands with new point counts in two stages. Apply first works out a count for each
 * strand and has ChangePointCounts size the output hair by them, then runs over the output and
 * fills each strand from the input strand of the same index. Both hairs and the plain point count
 * must be set before Apply.
 */
#include "Plumara/Private/Operators/Shaping/Detailer.h"

#include <climits>

#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Shaping/StrandResampler.h"
#include "Plumara/Private/Strands/GatherStrands.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

// Serves as the floor for new counts, as the least an input strand needs to be resampled, and as
// the size up to which threshold sampling is skipped.
constexpr int FewestPoints = 2;
/// The fewest control points that the first version's cubic fit takes.
constexpr int FewestControlPoints = 4;

}  // namespace

// Built on the first call and shared afterwards. View and render counts are separate parameters,
// but Apply sees only the one number given to SetResultPointCount.
const Core::OperatorDefinition& Detailer::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Detail,
        {{ViewCountParameterName, Type::Int, 10, Core::ParameterUnits::Count},
         {RenderCountParameterName, Type::Int, 10, Core::ParameterUnits::Count},
         {AngleThresholdParameterName, Type::Float, DefaultAngleThresholdValue},
         {IsSamplingByThresholdParameterName, Type::Bool, false},
         {SampleSizeParameterName, Type::Float, DefaultSampleSizeValue},
         {SmoothingParameterName, Type::Float, DefaultSmoothingValue},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {SmoothingPointCountParameterName, Type::Int, 10},
         {IsSamplingByLengthParameterName, Type::Bool, false},
         {SamplingByLengthDistanceParameterName, Type::Float, DefaultSamplingByLengthDistanceValue,
          Core::ParameterUnits::Distance}});
    return definition;
}

int Detailer::GetPointCountByLength(Span<const Vector3f> points, float distance) const {
    const int count = TruncateOr(GetPolylineLength(points) / distance, INT_MIN);
    // A length of 10 at distance 0.3 gives 33. The INT_MIN fallback ends up as minimumPointCount,
    // which also wins if the bounds cross.
    return std::max(std::min(count, maximumPointCount), minimumPointCount);
}

std::vector<int> Detailer::GetPointCounts(const IPolygonMeshSA* mesh) const {
    std::vector<int> counts(input_->GetStrandCount());
    // Starts from the present counts, so strands that the loop below passes over keep theirs.
    input_->GetStrandPointCounts(0, input_->GetStrandCount(), counts.data());

    const StrandFactor factor(*input_, mesh, {}, pointCountChannel);
    const StrandGroupApplicationTester groups(*input_, strandGroupPattern.c_str());
    ReadStrands(*input_, groups, input_->GetCoordinateSpace(), [&](int strand, Span<const Vector3f> points) {
        int count =
            sampleByLength ? GetPointCountByLength(points, samplingDistance) : static_cast<int>(resultPointCount_);
        // Scaling follows the length bounds, so a channel value of 2 can turn 999 into 1998. The
        // sign is ignored, and 10 points at 0.15 truncate to 1, which the next line raises to 2.
        if (factor.HasChannel()) count = TruncateOr(static_cast<float>(count) * std::abs(factor.Channel(strand)), 0);
        counts[strand] = std::max(count, FewestPoints);
    });
    return counts;
}

void Detailer::Apply(const IPolygonMeshSA* mesh) const {
    QV_PROFILE_FUNCTION();
    // The input's vertices are still read while the output is written, so the two must be
    // different hairs.
    QV_REQUIRE(input_ && output_ && input_ != output_);
    const bool countsMayDiffer = !strandGroupPattern.empty() || pointCountChannel.IsSet() || sampleByLength;
    ChangePointCounts(*input_, GetPointCounts(mesh), countsMayDiffer || input_->HasStrandTopology(), *output_);

    const Span<const Vector3f> vertices = input_->ReadVertices();
    const StrandLayout layout = input_->GetStrandLayout();
    // The tester gets no pattern here, so strands outside the group are smoothed too.
    EditStrands(*output_, StrandGroupApplicationTester(*output_), output_->GetCoordinateSpace(),
                [&, resampler = StrandResampler()](int strand, Span<Vector3f> result) mutable {
                    const Span<const Vector3f> points = layout.Slice(vertices, strand);
                    // A shorter input strand stays as ChangePointCounts left it.
                    if (points.size() >= FewestPoints) Resample(resampler, points, result);
                });
}

void Detailer::Resample(StrandResampler& resampler, Span<const Vector3f> points, Span<Vector3f> result) const {
    // Two points have no joint at which a strand could turn, so they take the plain path.
    if (!sampleByThreshold || points.size() <= FewestPoints) {
        if (version == 1) return resampler.SmoothAndResample__v1(points, result, smoothing);
        return resampler.SmoothAndResample__v2(points, result, smoothingPointCount, smoothing);
    }
    const StrandResampler::Threshold threshold{sampleSize, angleThreshold};
    if (version != 1)
        return resampler.SmoothAndResampleByThreshold__v2(points, result, smoothingPointCount, smoothing, threshold);

    // More smoothing leaves fewer control points: at 0.5, 20 points give 10, while 6 give 3,
    // raised to 4.
    const int controlPointCount =
        std::max(TruncateOr((1 - smoothing) * static_cast<float>(points.size()), 0), FewestControlPoints);
    resampler.SmoothAndResampleByThreshold__v1(points, result, controlPointCount, threshold);
}

}  // namespace Quorvel::Plumara
