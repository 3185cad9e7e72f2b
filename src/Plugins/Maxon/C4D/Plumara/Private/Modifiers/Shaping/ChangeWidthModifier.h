#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderUser.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Sets the width of every point of the hair, with the engine's `WidthChanger`, and passes the width on to the
/// materials and tags of renderers that draw the hair as splines. The width map's value at each strand goes to a strand
/// width shader, which it refreshes after a change of the map and after each render.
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

    /// Gives a hair material or an Arnold tag the width and the width ramp, and a hair material the strand width
    /// shader; anything else is left alone. A disabled modifier takes its shader away from a hair material.
    void UpdateRenderPropertiesFromAttributes(BaseDocument* doc, BaseList2D* target, bool isEnabled) override;

    bool Message(GeListNode* node, int type, void* data) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;

    const StrandShaderUser& GetStrandShaderUser() const { return strandShaderUser_; }

protected:
    /// Also for a change of the width map, which refreshes the strand width shader.
    static constexpr int WidthMapLevel = Row::Output + 1;

    bool Apply(const Evaluation& evaluation) override;
    void Invalidate(int level) override;

private:
    static const ModifierTable& Table();

    StrandShaderUser strandShaderUser_;
    /// Whether the strand width shader holds the values of the width map as it is.
    bool isStrandShaderValid_ = false;
};

bool RegisterChangeWidthModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
