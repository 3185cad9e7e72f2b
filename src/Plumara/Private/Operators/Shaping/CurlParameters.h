#pragma once

#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Operators/Parameters/Factors.h"
#include "Plumara/Private/Operators/Parameters/Parameter.h"

namespace Quorvel::Plumara {

enum class CurlParametersId {
    Waveform = 0,
    Magnitude = 1,
    Phase = 3,
    PhaseOffset = 4,
    Stretch = 5,
    IsLengthDependent = 6,
    NoiseScale = 7,
    NoiseAmount = 8,
    StrandGroupPattern = 9,
    Axis = 10,
};

struct CurlParameters {
    enum class WaveformType { Sine, Helix };

    /// The axis of each point's frame that the strand winds about. Z runs along the strand.
    enum class Axis { X, Y, Z };

private:
    using Id = CurlParametersId;
    template <class... Components>
    using List = Parameters::Composite<Components...>;
    template <class Stored, class Traits = List<>, class Factors = List<>, class Input = Stored>
    using Descriptor = Parameters::ParameterDescriptor<Id, Stored, Traits, Factors, Input>;
    template <class Enum, int N>
    using Choice = Descriptor<Enum, List<Parameters::EnumerableTrait<N>>>;
    using Range = Parameters::RangeCheckTrait<float>;
    template <class... Factors>
    using Slider = Descriptor<float, List<Parameters::UnitsTrait, Range>, List<Factors...>>;
    using Map = Parameters::MapFactor;
    using Channel = Parameters::StrandChannelFactor;

    static constexpr Parameters::UnitsTrait Distance{Core::ParameterUnits::Distance};
    static constexpr Parameters::UnitsTrait Angle{Core::ParameterUnits::Angle};
    static constexpr Parameters::UnitsTrait Fraction{Core::ParameterUnits::Fraction};
    static constexpr Parameters::UnitsTrait NoUnits{Core::ParameterUnits::None};
    // Along a length-dependent strand the wave runs over lengths, so that its turns are so many per unit of length and
    // its further turns so many per unit of length squared; otherwise both count over the whole strand.
    static constexpr Parameters::UnitsTrait TurnsPerLength{Core::ParameterUnits::InverseDistance, "isLengthDependent"};
    static constexpr Parameters::UnitsTrait TurnsPerSquareLength{Core::ParameterUnits::InverseSquareDistance,
                                                                 "isLengthDependent"};

public:
    static constexpr Choice<WaveformType, 2> Waveform{
        Id::Waveform, "waveform", WaveformType::Helix, {{L"Sine", L"Helix"}}};

    /// The radius of the curls of the longest strand.
    static constexpr Slider<Parameters::RampFactor, Map, Channel> Magnitude{
        Id::Magnitude, "magnitude", 1, {Distance, Range::Suggest(0, 10)}};

    /// The number of turns.
    static constexpr Slider<Map, Channel> Phase{Id::Phase, "phase", 2, {TurnsPerLength, Range::Suggest(-5, 5)}};

    /// The angle at the root, in radians.
    static constexpr Slider<> PhaseOffset{Id::PhaseOffset, "phaseOffset", 0, {Angle, Range::Suggest(-5, 5)}};

    /// Further turns, which crowd towards the tip.
    static constexpr Slider<Map, Channel> Stretch{
        Id::Stretch, "stretch", 0, {TurnsPerSquareLength, Range::Suggest(-2, 2)}};

    /// Counts the turns per hundred units of length instead of per strand.
    static constexpr Descriptor<bool> IsLengthDependent{Id::IsLengthDependent, "isLengthDependent", false};

    /// The frequency of the noise over the texture coordinates, not over lengths.
    static constexpr Descriptor<float, List<Parameters::UnitsTrait>> NoiseScale{
        Id::NoiseScale, "noiseScale", 3, {NoUnits}};
    /// How much the noise moves the phase, the phase offset and, by "noiseMagnitude", the magnitude.
    static constexpr Slider<> NoiseAmount{Id::NoiseAmount, "noiseAmount", 1, {Fraction, Range::Suggest(0, 5)}};

    static constexpr Descriptor<std::string, List<>, List<>, const char*> StrandGroupPattern{
        Id::StrandGroupPattern, Constants::StrandGroupPatternParameterName, ""};

    static constexpr Choice<Axis, 3> WindingAxis{Id::Axis, "axis", Axis::Z, {{L"X", L"Y", L"Z"}}};

    using Container = Parameters::Container<Waveform, Magnitude, Phase, PhaseOffset, Stretch, IsLengthDependent,
                                            NoiseScale, NoiseAmount, StrandGroupPattern, WindingAxis>;
};

}  // namespace Quorvel::Plumara
