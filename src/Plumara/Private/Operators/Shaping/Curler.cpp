#include "Plumara/Private/Operators/Shaping/Curler.h"

#include "Geometry/Native/NoiseGenerator.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Pi;
using P = CurlParameters;

constexpr float Negligible = 1e-5f;

/// With length-dependent curls, the wave advances by this much for each unit of length.
constexpr float WavePositionPerLength = 0.01f;

// How far noise of 1 at an amount of 1 moves a wave's phase offset; "noisePhase" and "noiseMagnitude" say how far it
// moves the phase and the magnitude.
constexpr float NoisePhaseOffset = Pi;

/// How far noise moves a wave.
struct NoiseReach {
    float phase, magnitude;
};

/// The wave of one strand.
struct Wave {
    float phase, magnitude, stretch, phaseOffset;

    /// The cosine and the sine of the angle at wave position x; zeros when there is no such angle.
    Vector2f GetDirection(float x) const {
        const float angle = 2 * Pi * (stretch * x + phase) * x + phaseOffset;
        if (!QV_VERIFY_AS(std::isfinite(angle), "sine == sine")) {
            QV_LOG_ERROR("Invalid values {} {} {} {}", stretch, x, phase, phaseOffset);
            return {};
        }
        return {std::cos(angle), std::sin(angle)};
    }
};

/// Varies a wave by noise over the texture, so that neighbouring strands curl alike.
void Deviate(Wave& wave, const Vector3f& uvw, float scale, float amount, const NoiseReach& reach) {
    if (amount < Negligible) return;
    const float noise = Geometry::NoiseGenerator<float>::GetInstance().GetValue(Vector2f(uvw.x(), uvw.y()) * scale);
    wave.phase += reach.phase * noise * amount;
    wave.phaseOffset += NoisePhaseOffset * noise * amount;
    wave.magnitude += reach.magnitude * noise * amount;
    if (!QV_VERIFY_AS(!std::isnan(wave.phase), "state.phase == state.phase")) {
        QV_LOG_ERROR("Invalid noise value: {}, ({}, {}), {}, {}", noise, uvw.x(), uvw.y(), scale, amount);
        wave.phase = wave.phaseOffset = 0;
    }
}

/// An offset in the plane of the wave, as a point in the frame of a vertex.
Vector3f PlaceAroundAxis(P::Axis axis, float sine, float cosine) {
    switch (axis) {
        case P::Axis::X: return {0, cosine, sine};
        case P::Axis::Y: return {sine, 0, cosine};
        default: return {sine, cosine, 0};
    }
}

/// Moves every point but the root off the origin of its frame. `amplitude(point)` scales the wave there.
template <class Amplitude>
void CurlStrand(const P::Container& parameters, const Wave& wave, Span<const Xform3f> frames, Span<Vector3f> points,
                Amplitude amplitude) {
    const bool isHelix = parameters.GetValue<P::Waveform>() == P::WaveformType::Helix;
    const bool isLengthDependent = parameters.GetValue<P::IsLengthDependent>();
    const P::Axis axis = parameters.GetValue<P::WindingAxis>();
    const Vector2f atRoot = wave.GetDirection(0);

    float arcLength = 0;
    for (int point = 1; point < points.size(); ++point) {
        float x = GetPointPosition(point, points.size());
        if (isLengthDependent) {
            arcLength += Distance(frames[point].translation(), frames[point - 1].translation());
            x = WavePositionPerLength * arcLength;
        }
        const Vector2f offset = (wave.GetDirection(x) - atRoot) * (amplitude(point) * wave.magnitude);
        points[point] = frames[point] * PlaceAroundAxis(axis, offset.y(), isHelix ? offset.x() : 0);
    }
}

}  // namespace

const Core::OperatorDefinition& Curler::GetOperatorDefinition() {
    static const Core::OperatorDefinition definition = [] {
        auto generated = P::Container::CreateOperatorDefinition(OperatorName, OperatorType::Curl);
        generated.AddParameterDefinition({MagnitudeCurveParameterName, Core::ParameterType::FloatArray});
        generated.AddParameterDefinition({NoiseMagnitudeParameterName, Core::ParameterType::Float,
                                          NoiseMagnitudeDefaultValue, Core::ParameterUnits::Distance});
        generated.AddParameterDefinition(Core::ParameterDefinition(NoisePhaseParameterName, Core::ParameterType::Float,
                                                                   NoisePhaseDefaultValue,
                                                                   Core::ParameterUnits::InverseDistance)
                                             .MeasuredWhile(P::IsLengthDependent.name, true));
        return generated;
    }();
    return definition;
}

void Curler::Compute(IHair& hair) const {
    QV_PROFILE_FUNCTION();
    if (hair.GetStrandCount() == 0) return;
    const auto& base = dynamic_cast<const HairBaseSA&>(hair);
    hair.SetCoordinateSpace(IHair::Strand);

    const StrandFactor magnitude = BindFactors(parameters_.Get<P::Magnitude>(), hair, mesh_);
    const StrandFactor phase = BindFactors(parameters_.Get<P::Phase>(), hair, mesh_);
    const StrandFactor stretch = BindFactors(parameters_.Get<P::Stretch>(), hair, mesh_);
    const std::vector<Vector3f> noiseCoordinates =
        hair.GetStrandTextureCoordinates(parameters_.Get<P::Magnitude>().GetMap().channelIndex);
    const StrandLengths lengths(hair);

    const StrandGroupApplicationTester groups(hair, parameters_.GetValue<P::StrandGroupPattern>().c_str());
    EditStrands(hair, groups, IHair::Strand,
                [&, frames = std::vector<Xform3f>()](int strand, Span<Vector3f> points) mutable {
                    const int pointCount = points.size();
                    if (pointCount < 2) return;
                    Wave wave{parameters_.GetValue<P::Phase>() * phase.Map(strand, 1) * phase.Channel(strand),
                              parameters_.GetValue<P::Magnitude>(),
                              parameters_.GetValue<P::Stretch>() * stretch.Map(strand, 1) * stretch.Channel(strand),
                              parameters_.GetValue<P::PhaseOffset>()};
                    Deviate(wave, noiseCoordinates[strand], parameters_.GetValue<P::NoiseScale>(),
                            parameters_.GetValue<P::NoiseAmount>(), NoiseReach{noisePhase_, noiseMagnitude_});

                    frames.resize(pointCount);
                    base.ComputeVertexFrames(strand, points, frames, mesh_);
                    // Hair without length curls not at all; any other hair, however short, curls as at any size.
                    const float lengthFactor = lengths.longest > 0 ? lengths.GetShareOfLongest(strand) : 0;
                    CurlStrand(parameters_, wave, frames, points,
                               [&](int point) { return lengthFactor * magnitude(strand, point, pointCount); });
                });
}

}  // namespace Quorvel::Plumara
