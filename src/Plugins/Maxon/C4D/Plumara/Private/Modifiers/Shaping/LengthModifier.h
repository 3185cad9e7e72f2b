#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Scales, sets or randomises the length of strands.
class LengthModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Value = 2002,
        ValueMap = 2003,
        /// Kept for the scenes that store it.
        Unused = 2004,
        ValueChannel = 2005,
        Minimum = 2006,
        Maximum = 2007,
        Randomize = 2008,
        Seed = 2009,
        UseScaling = 2010,
        SetAbsoluteLength = 2011,
        ScaleWidth = 2012,
    };

    LengthModifier() : ShapingModifier(Table()) {}

    /// Keeps the minimum at or below the maximum.
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;

protected:
    /// An absolute length is the number that the artist sees as a percentage: its field stores a hundredth of it.
    double GetOperatorFactor(int index) const override;

    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterLengthModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
