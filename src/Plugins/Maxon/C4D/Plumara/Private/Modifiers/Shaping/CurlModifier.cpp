/*
 * Curls strands by handing the node's settings to the engine's `Curler`. A static table ties the
 * node's parameter ids to the engine's parameter names and lists the two waveform buttons. At
 * evaluation, `Apply` reads the current values through the base class's getters, fills a fresh
 * `Curler` and runs it on the evaluation's hair. No curler outlives a call, so a new parameter
 * needs both a table row and a line in `Apply` to take effect.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Curler;
using Curl = Quorvel::Plumara::CurlParameters;

const ModifierTable& CurlModifier::Table() {
    // Built once, on the first call, and shared by all nodes of this type, so nothing that belongs
    // to one node can go in here. The buttons hold the engine's enumerator values as integers,
    // which `Apply` casts straight back; the two must stay the same numbering.
    static const ModifierTable table({
        .name = "CurlModifier",
        .definition = &Curler::GetOperatorDefinition(),
        .parameters =
            {
                Row::Value(Unspecified),
                Row::Of(Waveform, Curl::Waveform.name),
                Row::Of(Magnitude, Curl::Magnitude.name),
                Row::Map(MagnitudeMap),
                Row::Ramp(MagnitudeRamp).For(Curler::MagnitudeCurveParameterName),
                Row::Channel(MagnitudeChannel),
                Row::Of(Phase, Curl::Phase.name),
                Row::Map(PhaseMap),
                Row::Channel(PhaseChannel),
                Row::Of(PhaseOffset, Curl::PhaseOffset.name),
                Row::Of(Stretch, Curl::Stretch.name),
                Row::Map(StretchMap),
                Row::Channel(StretchChannel),
                Row::Of(IsLengthDependent, Curl::IsLengthDependent.name),
                Row::Of(NoiseScale, Curl::NoiseScale.name),
                Row::Of(NoiseAmount, Curl::NoiseAmount.name),
                Row::Of(NoiseMagnitude, Curler::NoiseMagnitudeParameterName),
                Row::Of(NoisePhase, Curler::NoisePhaseParameterName),
                Row::Value(StrandGroup, 0),
                Row::Of(StrandGroupPattern, Curl::StrandGroupPattern.name),
                Row::Of(Axis, Curl::WindingAxis.name),
            },
        .buttons =
            {
                {Waveform, SineButton, static_cast<int>(Curl::WaveformType::Sine), NOTOK, "CurlSine"},
                {Waveform, HelixButton, static_cast<int>(Curl::WaveformType::Helix), NOTOK, "CurlHelix"},
            },
    });
    return table;
}

bool CurlModifier::Apply(const Evaluation& evaluation) {
    // Generic because the engine's parameters may differ in type. The three ids are plain
    // integers, so a map and a channel passed in the wrong order would still compile.
    const auto setModulated = [this](auto& parameter, int valueId, int mapId, int channelId) {
        parameter.SetValue(GetFloat(valueId));
        parameter.SetMap(GetMap(mapId));
        parameter.SetChannel(GetChannel(channelId));
    };

    // The curler's parameters are typed and check their values, so they are set one by one.
    Curler curler;
    // The cast checks nothing itself: an integer that matches no enumerator reaches `SetValue`
    // unchanged.
    curler.Get<Curl::Waveform>().SetValue(static_cast<Curl::WaveformType>(GetInt(Waveform)));
    setModulated(curler.Get<Curl::Magnitude>(), Magnitude, MagnitudeMap, MagnitudeChannel);
    // Magnitude alone has a ramp here, so the shared helper leaves it out.
    curler.Get<Curl::Magnitude>().SetRamp(GetRamp(MagnitudeRamp));
    setModulated(curler.Get<Curl::Phase>(), Phase, PhaseMap, PhaseChannel);
    curler.Get<Curl::PhaseOffset>().SetValue(GetFloat(PhaseOffset));
    setModulated(curler.Get<Curl::Stretch>(), Stretch, StretchMap, StretchChannel);
    curler.Get<Curl::IsLengthDependent>().SetValue(GetBool(IsLengthDependent));
    curler.Get<Curl::NoiseScale>().SetValue(GetFloat(NoiseScale));
    curler.Get<Curl::NoiseAmount>().SetValue(GetFloat(NoiseAmount));
    curler.SetNoiseMagnitude(GetFloat(NoiseMagnitude));
    curler.SetNoisePhase(GetFloat(NoisePhase));
    curler.Get<Curl::StrandGroupPattern>().SetValue(GetText(StrandGroupPattern).c_str());
    curler.Get<Curl::WindingAxis>().SetValue(static_cast<Curl::Axis>(GetInt(Axis)));

    // The mesh has to be set before `Compute`, which runs with whatever the curler holds at that
    // moment.
    curler.SetDistributionMesh(evaluation.mesh);
    curler.Compute(evaluation.hair);
    return true;
}

bool RegisterCurlModifier() {
    return RegisterModifier<CurlModifier>(
        {PluginId::CurlModifier, StringId::CurlModifier, "OCurlModifier", "PlumaraCurl"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
