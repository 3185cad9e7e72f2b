#include "Plumara/Private/Operators/Shaping/Frizzer.h"

#include "Geometry/Native/NoiseGenerator.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/InternalHairGrounder.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Vector2d;
using Noise = Geometry::NoiseGenerator<double>;

enum RandomStream { RotationStream, DisplacementStream };

constexpr float Negligible = 1e-5f;

/// Length-dependent frizz is tuned for strands of this length.
constexpr float ReferenceLength = 50;
constexpr float NoisePositionPerLength = 0.02f;

/// The rotation about X and then about Z, both through `pivot`.
Xform3f GetJointRotation(const Vector3f& pivot, float angleX, float angleZ) {
    const float cosX = std::cos(angleX), sinX = std::sin(angleX), cosZ = std::cos(angleZ), sinZ = std::sin(angleZ);
    Xform3f rotation = Xform3f::FromColumns(Vector3f(cosZ, sinZ, 0), Vector3f(-sinZ * cosX, cosZ * cosX, sinX),
                                            Vector3f(sinZ * sinX, -cosZ * sinX, cosX), Vector3f());
    rotation.setTranslation(pivot - rotation * pivot);
    return rotation;
}

/// Bends a strand at every joint by up to `maxAngle`. The ramp's values multiply up from joint to joint.
void BendStrand(Span<Vector3f> points, int strand, const StrandFactor& factor, float maxAngle, float scale,
                UniformRandomGenerator& random) {
    constexpr float SecondAxisOffset = 100;
    const Noise& noise = Noise::GetInstance();
    float amplitude = factor.Map(strand);
    Xform3f bend = Xform3f::Identity();
    for (int point = 1; point < points.size(); ++point) {
        const float along = GetPointPosition(point, points.size()) * scale;
        const auto noiseX = static_cast<float>(noise.GetValue(random.GetNextFloatValue() * scale + along));
        const auto noiseZ =
            static_cast<float>(noise.GetValue(random.GetNextFloatValue() * scale + along + SecondAxisOffset));
        amplitude *= factor.Ramp(point, points.size());
        const float angle = amplitude * maxAngle * factor.Channel(strand, point);
        bend = GetJointRotation(points[point - 1], noiseX * angle, noiseZ * angle) * bend;
        points[point] = bend * points[point];
    }
}

/// The noise that displaces one strand.
struct StrandNoise {
    /// Where the strand starts in the noise, for the X and for the Y axis of its frames.
    Vector2d offsets;
    float scale;
    bool isLengthDependent;
};

/// Moves the points across the strand by noise times `amplitude(point, noise position)`, but for those where that is a
/// negligible share of `amount`, the strand's amplitude before its ramp, map and channel: a point is left as it is for
/// the same share at any scale. True when the root moved.
template <class Amplitude>
bool DisplaceStrand(Span<Vector3f> points, Span<const Xform3f> frames, const StrandNoise& strandNoise, float amount,
                    Amplitude amplitude) {
    const Noise& noise = Noise::GetInstance();
    bool hasRootMoved = false;
    float arcLength = 0;
    for (int point = 0; point < points.size(); ++point) {
        float position = GetPointPosition(point, points.size());
        if (strandNoise.isLengthDependent) {
            if (point > 0) arcLength += Distance(frames[point].translation(), frames[point - 1].translation());
            position = NoisePositionPerLength * arcLength;
        }
        const float size = amplitude(point, position);
        if (!(amount > 0 && size > Negligible * amount)) continue;

        const double along = position * strandNoise.scale;
        const Vector3f offset(noise.GetValue(along + strandNoise.offsets.x()),
                              noise.GetValue(along + strandNoise.offsets.y()), 0);
        points[point] = frames[point] * (offset * size);
        hasRootMoved |= point == 0;
    }
    return hasRootMoved;
}

/// The same for all strands with one value in the group channel.
Vector2d GetGroupNoiseOffsets(double group, double seed) {
    // Steps through the noise for each group and each seed, and where the first group starts, along both axes: odd
    // enough that neither groups nor seeds fall on one another.
    constexpr double PerGroup[] = {10.715, 10.541}, First[] = {50.713, 30.614}, PerSeed[] = {10.171, 20.721};
    return {PerGroup[0] * group + First[0] + PerSeed[0] * seed, PerGroup[1] * group + First[1] + PerSeed[1] * seed};
}

Vector2d DrawNoiseOffsets(UniformRandomGenerator& random) {
    const UniformFloatDistribution offsets = random.CreateUniformFloatDistribution(0, Noise::Period);
    const float x = offsets.GetNextValue();
    return {x, offsets.GetNextValue()};
}

}  // namespace

/// What both algorithms read while they run.
struct Frizzer::Pass {
    const IPolygonMeshSA* mesh;
    StrandGroupApplicationTester groups;
    StrandFactor amount;
    StrandFactor noiseGroup;
    StrandKeys keys;
};

const Core::OperatorDefinition& Frizzer::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Frizz,
        // Along a length-dependent strand the amounts are shares of the longest strand's length and the scale is the
        // noise's frequency along the strand; otherwise the amounts are lengths and the scale counts along each strand.
        {Core::ParameterDefinition(AmountParameterName, Type::Float, AmountDefaultValue, Units::Distance)
             .MeasuredWhile(IsLengthDependentParameterName, false),
         {AmountCurveParameterName, Type::FloatArray},
         Core::ParameterDefinition(ScaleParameterName, Type::Float, ScaleDefaultValue, Units::InverseDistance)
             .MeasuredWhile(IsLengthDependentParameterName, true),
         {OutlierPercentParameterName, Type::Float, OutlierPercentDefaultValue, Units::Fraction},
         Core::ParameterDefinition(OutlierAmountParameterName, Type::Float, OutlierAmountDefaultValue, Units::Distance)
             .MeasuredWhile(IsLengthDependentParameterName, false),
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {IsLengthDependentParameterName, Type::Bool, false},
         {AddOutlierChannelParameterName, Type::Bool, false}});
    return definition;
}

Frizzer::Frizzer(IHair& hair, const RampFunction* amountCurve)
    : ParameterContainer(GetOperatorDefinition()), hair_(hair), amountCurve_(amountCurve) {}

void Frizzer::Compute(const IPolygonMeshSA* mesh) {
    QV_PROFILE_FUNCTION();
    if (hair_.GetStrandCount() == 0) return;
    hair_.ValidateStrandToObjectTransforms(mesh, true);
    hair_.SetCoordinateSpace(IHair::Strand);

    const Pass pass{mesh, StrandGroupApplicationTester(hair_, GetText(StrandGroupPattern)),
                    StrandFactor(hair_, mesh, frizzMap_, frizzChannel_, amountCurve_),
                    StrandFactor(hair_, mesh, {}, groupChannel_), StrandKeys(hair_)};
    std::vector<float> outliers(Get<bool>(AddOutlierChannel) ? hair_.GetStrandCount() : 0);
    if (version_ == RotationChain) {
        ComputeV1(pass);
    } else if (ComputeV2(pass, outliers)) {
        InternalHairGrounder::UpdateSurfaceDependencies(hair_, mesh, {0, true, false, {}});
    }
    if (!outliers.empty()) AddStrandChannel(hair_, IHair::PerStrand, L"FrizzOutliers", outliers);
    hair_.InvalidateGeometryCache();
}

void Frizzer::ComputeV1(const Pass& pass) {
    UniformRandomGenerator random(MakeRandomContext(OperatorType::Frizz, RotationStream, Get<int>(RandomSeed)));
    EditStrands(hair_, pass.groups, IHair::Strand, [&, random](int strand, Span<Vector3f> points) mutable {
        const bool isGrouped = pass.noiseGroup.HasChannel();
        random.RestartWithIndex(isGrouped ? TruncateOr(pass.noiseGroup.Channel(strand), 0) : pass.keys[strand]);
        const bool isOutlier = random.GetNextBernoulliBoolValue(Get<float>(OutlierPercent));
        const float maxAngle = Get<float>(isOutlier ? OutlierAmount : Amount) * (Geometry::Pi / 2);
        BendStrand(points, strand, pass.amount, maxAngle, Get<float>(Scale), random);
    });
}

bool Frizzer::ComputeV2(const Pass& pass, Span<float> outliers) {
    const auto& base = dynamic_cast<const HairBaseSA&>(hair_);
    const bool scalesWithLength = version_ >= LengthScaledDisplacement;
    const bool isLengthDependent = Get<bool>(IsLengthDependent);
    const StrandLengths lengths = scalesWithLength ? StrandLengths(hair_) : StrandLengths();

    const auto getStrandAmount = [&](int strand, bool isOutlier) {
        const float amount = Get<float>(isOutlier ? OutlierAmount : Amount);
        if (!scalesWithLength) return amount;
        if (!(lengths.longest > Negligible * amount)) return 0.0f;
        return (isLengthDependent ? lengths.longest / ReferenceLength : 1) * amount * lengths.GetShareOfLongest(strand);
    };

    std::atomic<bool> hasRootMoved = false;
    UniformRandomGenerator random(MakeRandomContext(OperatorType::Frizz, DisplacementStream, Get<int>(RandomSeed)));
    const auto frizz = [&, random, frames = std::vector<Xform3f>()](int strand, Span<Vector3f> points) mutable {
        const int pointCount = points.size();
        if (pointCount < 2) return;
        random.RestartWithIndex(pass.keys[strand]);
        const bool isOutlier = random.GetNextBernoulliBoolValue(Get<float>(OutlierPercent));
        if (isOutlier && !outliers.empty()) outliers[strand] = 1;

        const Vector2d offsets = pass.noiseGroup.HasChannel()
                                     ? GetGroupNoiseOffsets(pass.noiseGroup.Channel(strand), Get<int>(RandomSeed))
                                     : DrawNoiseOffsets(random);
        const float amount = getStrandAmount(strand, isOutlier);
        const auto amplitude = [&](int point, float noisePosition) {
            const StrandFactor& factor = pass.amount;
            if (scalesWithLength) return factor(strand, point, pointCount) * amount;
            return factor.Map(strand, GetPointPosition(point, pointCount)) * factor.RampAt(noisePosition) *
                   factor.Channel(strand, point) * amount;
        };

        frames.resize(pointCount);
        base.ComputeVertexFrames(strand, points, frames, pass.mesh);
        if (DisplaceStrand(points, frames, {offsets, Get<float>(Scale), isLengthDependent}, amount, amplitude) &&
            !hasRootMoved)
            hasRootMoved = true;
    };
    EditStrands(hair_, pass.groups, IHair::Strand, frizz);
    return hasRootMoved;
}

}  // namespace Quorvel::Plumara
