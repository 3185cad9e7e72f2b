#include "Plumara/Private/Operators/Shaping/Noise.h"

#include <array>

#include "Geometry/Native/NoiseGenerator.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Vector4f;

/// At a scale and an amount of 1, both the waves and their height are about this long.
constexpr float UnitLength = 100;

/// How far apart, at most, the three parts of the noise lie: far enough that the axes move independently.
constexpr float AxisOffsetRange = 1000;

/// A vector field made of three far-apart parts of one scalar noise.
class NoiseField {
public:
    explicit NoiseField(const Noise& noise)
        : amplitude_(noise.Get<float>(Noise::Amount) * noise.Get<Vector3f>(Noise::AmountVector) * UnitLength),
          spaceOffset_(noise.Get<Vector3f>(Noise::SpaceOffset)),
          timeOffset_(noise.Get<float>(Noise::TimeOffset)),
          frequency_(noise.Get<float>(Noise::NoiseScale) / UnitLength) {
        if (const float speed = noise.Get<float>(Noise::MovementSpeed); speed > 0)
            spaceOffset_ -= noise.Get<Vector3f>(Noise::MovementDirection) * speed * static_cast<float>(noise.time);

        UniformRandomGenerator random(MakeRandomContext(OperatorType::Noise, 0, noise.Get<int>(Noise::RandomSeed)));
        for (int axis = 0; axis < 3; ++axis) axisOffsets_[axis] = AxisOffsetRange * random.GetNextFloatValue();
    }

    /// One cache for each axis's part of the noise.
    using Cells = std::array<Geometry::NoiseCellCache<4>, 3>;

    /// The cells are a thread's own, and along a strand they rarely change from point to point.
    Vector3f operator()(const Vector3f& position, Cells& cells) const {
        const Vector3f moved = position + spaceOffset_;
        const Vector4f base(moved.x(), moved.y(), moved.z(), timeOffset_);
        return Vector3f::Generate([&](int axis) {
            const Vector4f point = (base + Vector4f::Filled(axisOffsets_[axis])) * frequency_;
            return noise_.GetValue(point, cells[axis]) * amplitude_[axis];
        });
    }

private:
    const Geometry::NoiseGenerator<float>& noise_ = Geometry::NoiseGenerator<float>::GetInstance();
    Vector3f amplitude_;
    Vector3f spaceOffset_;
    float timeOffset_;
    float frequency_;
    Vector3f axisOffsets_;
};

}  // namespace

const Core::OperatorDefinition& Noise::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Noise,
        {{Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {Constants::RandomSeedParameterName, Type::Int, 1, Core::ParameterUnits::Seed},
         {"amount", Type::Float, DefaultAmountValue, Core::ParameterUnits::Distance},
         {"amountVector", Type::Vector3, DefaultAmountVectorValue},
         {"amountCurve", Type::FloatArray},
         {"noiseScale", Type::Float, DefaultNoiseScaleValue, Core::ParameterUnits::InverseDistance},
         {"worldSpace", Type::Bool, DefaultWorldSpaceValue},
         {"preserveStrandLength", Type::Bool, DefaultPreserveStrandLengthValue},
         {"spaceOffset", Type::Vector3, DefaultSpaceOffsetValue, Core::ParameterUnits::Distance},
         {"timeOffset", Type::Float, DefaultTimeOffsetValue},
         {"movementDirection", Type::Vector3, DefaultMovementDirectionValue},
         {"movementSpeed", Type::Float, DefaultMovementSpeedValue, Core::ParameterUnits::Distance}});
    return definition;
}

Noise::Noise(IHair& hair, const RampFunction* amountCurve)
    : ParameterContainer(GetOperatorDefinition()), hair_(hair), amountCurve_(amountCurve) {}

void Noise::Compute(const IPolygonMeshSA* mesh) {
    QV_PROFILE_FUNCTION();
    // An amount below this, or one that is no number, leaves the hair as it is.
    constexpr float SmallestAmount = 1e-5f;
    if (!(Get<float>(Amount) >= SmallestAmount)) return;
    hair_.ValidateStrandToObjectTransforms(mesh, true);

    const NoiseField field(*this);
    const StrandFactor factor(hair_, mesh, amountMap_, amountChannel, amountCurve_);
    const bool inWorldSpace = Get<bool>(WorldSpace), preserveLength = Get<bool>(PreserveStrandLength);
    const StrandGroupApplicationTester groups(hair_, GetText(StrandGroupPattern));
    const auto displace = [&, before = std::vector<Vector3f>(), cells = NoiseField::Cells()](
                              int strand, Span<Vector3f> points) mutable {
        if (preserveLength) before.assign(points.begin(), points.end());
        const float map = factor.Map(strand);
        for (int point = 1; point < points.size(); ++point) {
            const float weight = map * factor.Ramp(point, points.size()) * factor.Channel(strand, point);
            points[point] += field(inWorldSpace ? objectToWorld_ * points[point] : points[point], cells) * weight;
        }
        if (preserveLength) GuideGeometryOptimizer::PreserveLengths(before, points, true);
    };
    EditStrands(hair_, groups, IHair::Object, displace);
}

}  // namespace Quorvel::Plumara
