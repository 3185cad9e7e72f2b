#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Bends strands towards a direction in the world.
class GravityModifier : public ShapingModifier {
public:
    enum Parameter {
        Force = 2001,
        ForceRamp = 2002,
        ForceMap = 2003,
        ForceChannel = 2004,
        Direction = 2007,
        StrandGroupPattern = 2008,
    };

    GravityModifier() : ShapingModifier(Table()) {}

    /// The direction is the world's, so turning the hair object changes the result.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();

    /// Heading, pitch and bank at the last check.
    Vector hairObjectRotation_;
    /// The lengths of the hair object's axes, as shares of the longest.
    Vector hairObjectAxes_{1, 1, 1};
};

bool RegisterGravityModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
