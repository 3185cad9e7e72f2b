#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Bends strands into waves or helices, with the engine's `Curler`.
class CurlModifier : public ShapingModifier {
public:
    enum Parameter {
        /// What a change is reported as that names no parameter.
        Unspecified = 0,
        Waveform = 2001,
        IsLengthDependent = 2002,
        Magnitude = 2003,
        MagnitudeMap = 2004,
        MagnitudeRamp = 2005,
        MagnitudeChannel = 2006,
        Phase = 2007,
        PhaseMap = 2008,
        PhaseChannel = 2009,
        PhaseOffset = 2010,
        Stretch = 2011,
        StretchMap = 2012,
        StretchChannel = 2013,
        NoiseScale = 2014,
        NoiseAmount = 2015,
        /// Kept for the scenes that store it; the pattern decides.
        StrandGroup = 2016,
        StrandGroupPattern = 2017,
        /// How far the noise moves the magnitude and the phase. Not shown: a groom gives them its size, and the
        /// amount its share.
        NoiseMagnitude = 2018,
        NoisePhase = 2019,
        SineButton = 3000,
        HelixButton = 3001,
        Axis = 3002,
    };

    CurlModifier() : ShapingModifier(Table()) {}

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterCurlModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
