#pragma once

#include "Platform/Host/Values/BaseTime.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/FrameCarriedOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plumara {
class PushAwayFromSurface;
}

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Moves strand points out of the distribution mesh and of other polygon objects, with the engine's
/// `PushAwayFromSurface`. The operator is kept between computes, so that with `PreserveState` each frame's push starts
/// from what the frame before left, however often the frame is computed, and a copy of the node, for an undo step or a
/// render, carries on from there; a step back in time starts it afresh.
class PushAwayFromSurfaceModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Distance = 2002,
        /// An in/exclude list of further obstacles.
        CollisionObjects = 2003,
        CollideWithDistributionMesh = 2004,
        DistanceRamp = 2005,
        PreserveState = 2006,
        IterationCount = 2007,
        Smoothing = 2008,
        LengthCorrection = 2009,
        PreserveSegmentLengths = 2010,
        RecoveryRate = 2011,
        Plasticity = 2012,
        ForceZeroDistanceToDistributionMesh = 2013,
        /// How much nearer than the distance a point may be and be left alone. Not shown: a groom gives it its size.
        Tolerance = 2014,
    };

    PushAwayFromSurfaceModifier();
    ~PushAwayFromSurfaceModifier() override;

    /// With `PreserveState`, a new time computes again, so that the strands recover at every frame. A hair object that
    /// moves away from the listed obstacles computes again at any time.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    /// A copy of the node (an undo step, a render's document) carries on from the same state.
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    /// The obstacles, which stay visible.
    void GetDependencies(AtomArray& objects, bool& hide) override;
    /// The hair objects among its obstacles that end in a mesh make it of a render's strands.
    void AskForInputs() override { AskForMeshesOfDependencies(); }
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();

    void SetSettings(Quorvel::Plumara::PushAwayFromSurface& pusher);
    void SetObstacles(Quorvel::Plumara::PushAwayFromSurface& pusher, const Evaluation& evaluation) const;

    FrameCarriedOperator<Quorvel::Plumara::PushAwayFromSurface> pusher_;
    BaseTime lastCheckedTime_;
};

bool RegisterPushAwayFromSurfaceModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
