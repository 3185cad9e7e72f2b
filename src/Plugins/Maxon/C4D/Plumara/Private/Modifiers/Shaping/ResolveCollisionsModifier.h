#pragma once

#include "Platform/Host/Values/BaseTime.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/FrameCarriedOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Turns or bends strands out of the distribution mesh and of other polygon objects, with the engine's
/// `ResolveCollisions`. The operator is kept between computes, as it remembers what each strand was pushed by and
/// lets it recover from frame to frame; a new frame computes again from what the frame before left, a compute of the
/// same frame starts again from there, and a step back in time starts it afresh. A copy of the node, for an undo step
/// or a render, carries on from the same state.
class ResolveCollisionsModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        /// "Stiff", "Bend" or "Soft".
        Mode = 2002,
        PreserveRotations = 2003,
        AngleStep = 2004,
        Plasticity = 2005,
        RecoveryRate = 2006,
        RecoveryRamp = 2007,
        AngleMax = 2008,
        AngleMaxBackward = 2009,
        ScaleMinimum = 2010,
        ScaleAngle = 2011,
        AngleSegmentMax = 2012,
        AffectedSegmentCount = 2013,
        AffectedFalloff = 2014,
        CollideWithDistributionMesh = 2015,
        /// An in/exclude list of further obstacles; only the entries whose first flag is set take part.
        CollisionObjects = 2016,
    };

    ResolveCollisionsModifier();
    ~ResolveCollisionsModifier() override;

    /// With `PreserveRotations`, a new time computes again, so that the strands carry their turns on. A hair object
    /// that moves away from the listed obstacles computes again at any time.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    /// A copy of the node (an undo step, a render's document) carries on from the same state.
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    /// The listed obstacles, which stay visible.
    void GetDependencies(AtomArray& objects, bool& hide) override;
    /// The hair objects among its obstacles that end in a mesh make it of a render's strands.
    void AskForInputs() override { AskForMeshesOfDependencies(); }
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;

protected:
    bool Apply(const Evaluation& evaluation) override;
    /// The whole-strand limits belong to "Stiff" and "Bend", the segment ones to "Soft".
    bool IsParameterEnabled(int id) const override;

private:
    static const ModifierTable& Table();

    FrameCarriedOperator<Quorvel::Plumara::ResolveCollisions> resolver_;
    BaseTime lastCheckedTime_;
};

bool RegisterResolveCollisionsModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
