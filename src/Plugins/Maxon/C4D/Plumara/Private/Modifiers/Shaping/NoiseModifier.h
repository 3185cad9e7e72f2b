#pragma once

#include "Platform/Host/Values/BaseTime.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Displaces strands by a field of noise over space and time, which can drift like wind, with the engine's `Noise`.
class NoiseModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Seed = 2002,
        Amount = 2003,
        AmountVector = 2004,
        AmountRamp = 2005,
        AmountMap = 2006,
        AmountChannel = 2007,
        NoiseScale = 2008,
        WorldSpace = 2009,
        PreserveStrandLength = 2010,
        SpaceOffset = 2011,
        TimeOffset = 2012,
        /// Reads as the position of the direction object while `UseDirectionObject` is on.
        MovementDirection = 2013,
        MovementSpeed = 2014,
        UseDirectionObject = 2015,
        DirectionObject = 2016,
    };

    NoiseModifier() : ShapingModifier(Table()) {}

    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    /// The field drifts with time while it moves, and lies in the world while `WorldSpace` is on.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;

protected:
    bool IsParameterEnabled(int id) const override;
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();

    /// The time of the last check.
    BaseTime time_;
    /// Where the direction object stood: it may move while the clock stands.
    Vector directionPlace_;
};

bool RegisterNoiseModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
