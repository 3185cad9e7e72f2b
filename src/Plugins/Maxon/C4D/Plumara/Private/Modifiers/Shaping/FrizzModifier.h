#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Displaces the points of strands by noise, and those of a few outliers further.
class FrizzModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Amount = 2002,
        AmountMap = 2003,
        AmountRamp = 2004,
        /// Choosing one also makes the operator add its channel of outliers.
        AmountChannel = 2005,
        Scale = 2006,
        IsLengthDependent = 2007,
        OutlierShare = 2008,
        OutlierAmount = 2009,
        Seed = 2010,
        StrandGroup = 2011,
        GroupChannel = 2012,
    };

    FrizzModifier() : ShapingModifier(Table()) {}

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterFrizzModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
