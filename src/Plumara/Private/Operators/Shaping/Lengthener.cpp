#include "Plumara/Private/Operators/Shaping/Lengthener.h"

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

void ScaleAboutRoot(Span<Vector3f> points, float factor) {
    for (int point = 1; point < points.size(); ++point)
        points[point] = points[0] + factor * (points[point] - points[0]);
}

/// The point at a fractional index. Past the tip the last segment runs on, so that length grows with the index.
Vector3f GetPointAtIndex(Span<const Vector3f> points, float index) {
    const int tip = points.size() - 1;
    const float pastTip = index - static_cast<float>(tip);
    if (pastTip > 0) return points[tip] + pastTip * (points[tip] - points[tip - 1]);
    if (pastTip == 0) return points[tip];
    const int before = index > 0 ? static_cast<int>(index) : 0;
    return Lerp(points[before], points[before + 1], index - static_cast<float>(before));
}

void CutOrExtend(Span<const Vector3f> before, Span<Vector3f> points, float factor) {
    for (int point = 1; point < points.size(); ++point)
        points[point] = GetPointAtIndex(before, static_cast<float>(point) * factor);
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

    const auto change = [&, before = std::vector<Vector3f>()](int strand, Span<Vector3f> points) mutable {
        const float random = UniformRandomGenerator::GetFloatValueFromIndex(randomContext, keys[strand]);
        float factor = GetTargetValue(random, modulation(strand));
        if (Get<bool>(SetAbsoluteLength)) {
            const float length = GetPolylineLength(points);
            factor = length > 0 ? factor / length : 0;
        }
        if (!std::isfinite(factor)) return;

        if (!widths.empty())
            for (float& width : layout.Slice(widths, strand)) width *= factor;
        if (Get<bool>(UseScaling)) return ScaleAboutRoot(points, factor);
        before.assign(points.begin(), points.end());
        CutOrExtend(before, points, factor);
    };
    EditStrands(hair, StrandGroupApplicationTester(hair, GetText(StrandGroupPattern)), hair.GetCoordinateSpace(),
                change);
}

}  // namespace Quorvel::Plumara
