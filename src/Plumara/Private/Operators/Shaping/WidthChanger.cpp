/*
 * Computes a width for each point of the strands that ReadStrands hands over, and writes it
 * straight into the hair's width array. Compute first fixes what the strands share (parameters,
 * curve, maps, channels, random context), then draws one random reduction per strand and applies
 * it point by point. The place along the strand, t, is either relative to the strand or a distance
 * measured from its first point over a fixed length.
 */
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"

#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {

const Core::OperatorDefinition& WidthChanger::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // The entries keep the order of the Parameter enum, through whose values Compute reads them.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::ChangeWidth,
        {{Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {"width", Type::Float, DefaultWidthValue, Units::Distance},
         {"widthCurve", Type::FloatArray},
         {"randomize", Type::Float, RandomizeDefaultValue, Units::Fraction},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {"useAbsoluteLength", Type::Bool, false},
         {"useLongestStrandLength", Type::Bool, false},
         {"absoluteLength", Type::Float, AbsoluteLengthDefaultValue, Units::Distance}});
    return definition;
}

void WidthChanger::Compute(IHair& hair, const IPolygonMeshSA* mesh) const {
    QV_PROFILE_FUNCTION();
    hair.SetUseWidths(true);
    const Span<float> widths = hair.WriteWidths();
    const StrandLayout layout = hair.GetStrandLayout();

    const float width = Get<float>(Width), randomize = Get<float>(Randomize);
    const bool isAbsolute = Get<bool>(UseAbsoluteLength);
    // The strands are measured only when both flags are set; the longest-strand flag alone changes
    // nothing.
    const float curveLength =
        isAbsolute && Get<bool>(UseLongestStrandLength) ? StrandLengths(hair).longest : Get<float>(AbsoluteLength);
    const StrandFactor scale(hair, mesh, widthMap, widthChannel, widthCurve),
        variation(hair, mesh, randomizeMap, randomizeChannel);
    const RandomGeneratorContext randomContext = MakeRandomContext(OperatorType::ChangeWidth, 0, Get<int>(RandomSeed));
    const StrandKeys keys(hair);

    const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
    ReadStrands(hair, groups, hair.GetCoordinateSpace(), [&](int strand, Span<const Vector3f> points) {
        const Span<float> own = layout.Slice(widths, strand);
        // The random number is picked by the strand's key, so it does not depend on the order in
        // which strands are visited. With width 2, randomize 0.5, a random value of 0.4 and
        // channel and map at 1, the reduction is 0.2 and the width 2 - 0.2 * 2 = 1.6.
        const float reduction = randomize > 0
                                    ? randomize * variation.Channel(strand) *
                                          UniformRandomGenerator::GetFloatValueFromIndex(randomContext, keys[strand])
                                    : 0;
        float arcLength = 0;
        for (int point = 0; point < points.size(); ++point) {
            if (isAbsolute && point > 0) arcLength += Distance(points[point], points[point - 1]);
            // Over a fixed length of 50, a point 25 along the strand gets 0.5, and points beyond
            // 50 stay at the curve's end, 1.
            const float t = isAbsolute ? Saturate(arcLength / curveLength) : GetPointPosition(point, points.size());
            const float profile = isAbsolute ? scale.RampAt(t) : scale.Ramp(point, points.size());
            own[point] = (width - reduction * variation.Map(strand, t) * width) * profile * scale.Map(strand, t) *
                         scale.Channel(strand, point);
        }
    });
}

}  // namespace Quorvel::Plumara
