#pragma once

#include <cstdint>
#include <utility>

#include "Platform/Host/Values/BaseTime.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/FrameCarriedOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plumara {
class Oscillator;
}

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Lets strands swing behind the motion of their hair object as damped springs, with the engine's `Oscillator`.
/// The springs live in memory only: they start afresh at the first compute and when time runs back, and otherwise
/// advance from the frame before by the time since it, however often a frame is computed. A copy of the node, for an
/// undo step or a render, carries on from the same springs. When the input's strands change, each strand keeps the
/// spring of its id and a new strand takes its neighbours'; input without ids starts afresh.
class OscillatorModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Amount = 2002,
        IterationCount = 2003,
        Damping = 2004,
        TimeScale = 2005,
        Stiffness = 2006,
        Inertia = 2007,
        Gravity = 2008,
        AmountMap = 2009,
        AmountChannel = 2010,
        DampingMap = 2011,
        DampingChannel = 2012,
        StiffnessMap = 2013,
        StiffnessChannel = 2014,
        InertiaMap = 2015,
        InertiaChannel = 2016,
    };

    OscillatorModifier();
    ~OscillatorModifier() override;

    /// A move of the distribution mesh's object, or a new time, computes again.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    /// A copy of the node (an undo step, a render's document) carries on from the same state.
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;

    /// A spring swings only while its strand is computed; one that the viewport does not show would stand still.
    bool NeedsEveryStrand() const override { return true; }

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();

    /// The springs as the frame before left them, or started afresh, and the seconds that they are to advance by.
    std::pair<Quorvel::Plumara::Oscillator&, float> AdvanceTime(const BaseTime& time, const Hair& input);
    void SetMaps(Quorvel::Plumara::Oscillator& oscillator) const;

    FrameCarriedOperator<Quorvel::Plumara::Oscillator> oscillator_;
    /// The input's distribution mesh at the last compute, and its object's world matrix then.
    PolygonObjectWrapper mesh_;
    Matrix meshMatrix_;
    BaseTime lastCheckedTime_;
    std::uint64_t lastTopologyHash_ = 0;
};

bool RegisterOscillatorModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
