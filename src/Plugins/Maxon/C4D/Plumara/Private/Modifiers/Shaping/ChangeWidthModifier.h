#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Sets the width of every point of the hair, with the engine's `WidthChanger`, and passes the width on to the
/// materials and tags of renderers that draw the hair as splines.
class ChangeWidthModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Width = 2002,
        WidthMap = 2003,
        InvertWidthMap = 2004,
        WidthRamp = 2005,
        WidthChannel = 2006,
        Randomize = 2007,
        Seed = 2008,
        RandomizeMap = 2009,
        RandomizeChannel = 2010,
        UseAbsoluteLength = 2011,
        UseLongestStrandLength = 2012,
        AbsoluteLength = 2013,
    };

    ChangeWidthModifier() : ShapingModifier(Table()) {}

    /// Gives a hair material or an Arnold tag the width and the width ramp; anything else is left alone.
    void UpdateRenderPropertiesFromAttributes(BaseDocument* doc, BaseList2D* target, bool isEnabled) override;

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterChangeWidthModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
