#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Evens out the directions of neighbouring strands.
class NormalizeModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Resolution = 2002,
        SmoothingRadius = 2003,
        SmoothingIterations = 2004,
        Amount = 2005,
        AmountMap = 2006,
        AmountChannel = 2007,
        /// While it is 0 the operator chooses a size, which is then written here.
        GridSize = 2008,
        Radius = 2009,
        NearestCount = 2010,
        Method = 2011,
    };

    NormalizeModifier() : ShapingModifier(Table()) {}

    /// Each strand is evened out among the strands around it.
    bool NeedsEveryStrand() const override { return true; }

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterNormalizeModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
