#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Gives strands another number of points: a fixed one, or one that follows their bends or their length.
class DetailModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        ViewCount = 2002,
        RenderCount = 2003,
        CountChannel = 2004,
        Smoothing = 2005,
        SampleByThreshold = 2006,
        SampleSize = 2007,
        AngleThreshold = 2008,
        SmoothingPointCount = 2009,
        SampleByLength = 2010,
        SamplingDistance = 2011,
        MinimumPointCount = 2012,
        MaximumPointCount = 2013,
    };

    DetailModifier() : ShapingModifier(Table()) {}

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterDetailModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
