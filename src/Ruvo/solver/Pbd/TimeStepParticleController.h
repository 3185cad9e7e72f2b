#pragma once

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo::PBD {

class ParticleSimulationModel;

/// Advances a model by `h` seconds, which must not be 0: in one call, or phase by phase with collision detection as
/// the fourth. It applies no gravity or damping; forces are the caller's, who sets velocities between steps.
class TimeStepParticleController {
public:
    unsigned positionIterCount = 5;
    unsigned velocityIterCount = 5;  ///< Only `VelocityConstraintProjection` uses it.
    Real maxSpeed = 1000;            ///< A faster free particle is slowed, and set back to where that speed leads.
    Real minSpeed = 1e-6f;           ///< A slower free particle is stopped where it is.

    /// A whole step without collisions.
    void Step(ParticleSimulationModel& model, Real h) const;

    void Step1_TimeIntegration(ParticleSimulationModel& model, Real h) const;
    void Step2_PositionConstraintProjection(ParticleSimulationModel& model) const;

    /// The passes from `first` up to `end`, of the `positionIterCount` of a step; the first of the step is 0. Two calls
    /// that cover all passes give the bits of one that does.
    void Step2_PositionConstraintProjection(ParticleSimulationModel& model, unsigned first, unsigned end) const;

    /// Derives velocities from the motion since the last step, also for fixed particles that were moved from outside.
    void Step3_VelocityUpdate(ParticleSimulationModel& model, Real h) const;

    void Step5_UpdateOldPositions(ParticleSimulationModel& model) const;
    void Step6_UpdateConstraints(ParticleSimulationModel& model) const;

    /// One pass over the constraints as they were last scheduled.
    void Step7Iteration_VelocityConstraintProjection(ParticleSimulationModel& model) const;

    /// Phase 6, then `velocityIterCount` times phase 7.
    void VelocityConstraintProjection(ParticleSimulationModel& model) const;
};

}  // namespace Quorvel::Ruvo::PBD
