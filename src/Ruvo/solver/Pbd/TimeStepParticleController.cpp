/*
 * Advances a model in phases: free motion moves the current poses, constraint projection corrects
 * them, velocities are derived from how far the poses have come from the old ones, and then the
 * old poses catch up. The old poses are the state that links the phases, so velocities must be
 * derived before they are overwritten. Position passes run block by block on several threads,
 * while velocity passes run serially over the same schedule.
 */
#include "Ruvo/solver/Pbd/TimeStepParticleController.h"

#include <algorithm>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "Ruvo/solver/Kinematics.h"
#include "Ruvo/solver/Pbd/ParticleSimulationModel.h"

namespace Quorvel::Ruvo::PBD {
namespace {

/// Fewer particles or constraints than this are done sooner than other threads can join in.
constexpr int MinParallelCount = 4096;

// Skips free slots, whose contents are stale. The visits may be spread over threads, so `function`
// may write to its own slot only. The threshold counts free slots too: 5000 slots with 100 live
// ones still count as 5000.
template <class Function>
void ForEachLiveSlot(const ValidIdsMap& valid, Function&& function) {
    const int count = static_cast<int>(valid.size());
    const auto visit = [&](LocalId slot) {
        if (valid.IsValid(slot)) function(slot);
    };
    ParallelForEach(0, count, visit, count >= MinParallelCount);
}

/// Serially, group by group. For a hook that a class leaves as the base has it, the loop compiles to nothing.
template <class Function>
void ForEachScheduledConstraint(ParticleSimulationModel& model, Function&& function) {
    for (const ConstraintSchedule::Block& block : model.GetSchedule().blocks) {
        for (const ConstraintRun& run : block) {
            // The run arrives as a span of its concrete constraint class, so the lambda is
            // instantiated for each class and the call needs no virtual dispatch.
            model.getConstraints().VisitRun(run, [&](auto constraints) {
                for (auto& constraint : constraints) function(constraint);
            });
        }
    }
}

/// The solver's inner loop, over constraints that share no particle.
template <class C>
[[gnu::flatten, gnu::noinline]] void Project(Span<C> constraints, Bodies& bodies, bool isFirstPass) {
    // Updating the whole run before solving any of it is sound because its constraints share no
    // particle: solving one cannot make stale what another has just computed.
    for (C& constraint : constraints) {
        if (isFirstPass) constraint.resetConstraint();
        constraint.updateConstraint(bodies);
    }
    // A class that has a static batch solver is solved in lanes; any other is solved one
    // constraint at a time.
    if constexpr (requires { &C::solvePositionConstraints; }) {
        // If `LaneCount` were 8, a run of 21 would give full batches at 0 and 8 and a last one of
        // 5 at 16. Without the test of `rest`, a run of 16 would index one past its end.
        const int rest = constraints.size() % LaneCount, full = constraints.size() - rest;
        for (int i = 0; i < full; i += LaneCount) C::solvePositionConstraints({&constraints[i], LaneCount, bodies});
        if (rest > 0) C::solvePositionConstraints({&constraints[full], rest, bodies});
    } else {
        for (C& constraint : constraints) constraint.solvePositionConstraint(bodies);
    }
}

void ProjectRun(ParticleSimulationModel& model, const ConstraintRun& run, bool isFirstPass) {
    model.getConstraints().VisitRun(run, [&](auto constraints) {
        // Only a large connected body, such as strands that are tied to each other, has runs worth sharing out.
        const auto project = [&](int first, int last) {
            Project(constraints.subspan(first, last - first), model.getBodies(), isFirstPass);
        };
        // The run may be cut anywhere, since no two of its constraints touch the same particle.
        ParallelFor(0, run.count, project, run.count >= MinParallelCount);
    });
}

// Orientations turn in double, as they are kept. Flattened, so that nothing of them goes through memory.

[[gnu::flatten]] void IntegrateOrientation(OrientationData& orientations, LocalId i, double h) {
    orientations.Set(i,
                     IntegrateRotation(orientations.Get(i), Geometry::Vector3d(orientations.angularVelocities[i]), h));
}

// The counterpart of `IntegrateOrientation`: finds the angular velocity that turns the old
// rotation into the current one within `h`.
[[gnu::flatten]] void UpdateAngularVelocity(OrientationData& orientations, LocalId i, double h) {
    orientations.angularVelocities[i] =
        Vector3r(GetAngularVelocityBetween(orientations.GetOld(i), orientations.Get(i), h));
}

}  // namespace

void TimeStepParticleController::Step(ParticleSimulationModel& model, Real h) const {
    Step1_TimeIntegration(model, h);
    Step2_PositionConstraintProjection(model);
    Step3_VelocityUpdate(model, h);
    Step5_UpdateOldPositions(model);
    VelocityConstraintProjection(model);
}

void TimeStepParticleController::Step1_TimeIntegration(ParticleSimulationModel& model, Real h) const {
    ParticleData& particles = model.getParticles();
    // A fixed particle stays where it is even if it has a velocity. Old positions are left alone,
    // as phase 3 measures the motion from them.
    ForEachLiveSlot(model.GetValidParticles(), [&](LocalId i) {
        if (particles.inverseMasses[i] != 0) particles.positions[i] += double{h} * Position(particles.velocities[i]);
    });

    OrientationData& orientations = model.getOrientations();
    ForEachLiveSlot(model.GetValidOrientations(), [&](LocalId i) {
        if (orientations.inverseInertias[i] == 0) return;
        IntegrateOrientation(orientations, i, h);
    });
}

void TimeStepParticleController::Step2_PositionConstraintProjection(ParticleSimulationModel& model) const {
    Step2_PositionConstraintProjection(model, 0, positionIterCount);
}

void TimeStepParticleController::Step2_PositionConstraintProjection(ParticleSimulationModel& model, unsigned first,
                                                                    unsigned end) const {
    // An empty range returns before the schedule is touched.
    if (first >= end) return;
    model.InitConstraintGroups();
    const std::vector<ConstraintSchedule::Block>& blocks = model.GetSchedule().blocks;
    // One thread takes a block through all its passes without waiting for the others, which
    // requires that blocks have no particle in common. Within a block the runs keep their order,
    // so each sees the corrections of those before it.
    ParallelForEach(0, static_cast<int>(blocks.size()), [&](int block) {
        for (unsigned pass = first; pass < end; ++pass) {
            // The reset belongs to pass 0 of the step, not to the first pass of a call. When a
            // step is split into passes 0 to 2 and 2 to 5, the second call continues from the
            // constraint state that the first one left.
            for (const ConstraintRun& run : blocks[block]) ProjectRun(model, run, pass == 0);
        }
    });
}

void TimeStepParticleController::Step3_VelocityUpdate(ParticleSimulationModel& model, Real h) const {
    ParticleData& particles = model.getParticles();
    const double inverseStep = 1 / double{h};
    ForEachLiveSlot(model.GetValidParticles(), [&](LocalId i) {
        // Comes before the test for fixed particles, so that one moved from outside gets a
        // velocity too. The speed limits below do not apply to it.
        particles.velocities[i] = Vector3r((particles.positions[i] - particles.oldPositions[i]) * inverseStep);
        if (particles.inverseMasses[i] == 0) return;
        const Real speed = particles.velocities[i].length();
        // With a step of 0.01 and a limit of 1000, a move of 20 means a speed of 2000. The
        // velocity is halved, and the particle is put 10 from its old position, so that position
        // and velocity still agree.
        if (speed > maxSpeed) {
            particles.velocities[i] *= maxSpeed / speed;
            particles.positions[i] = particles.oldPositions[i] + double{h} * Position(particles.velocities[i]);
            QV_LOG_DEBUG("Velocity of particle {} too large: v = {}, clipping", i, speed);
        } else if (speed < minSpeed) {
            // The position keeps its tiny move, which phase 5 then takes over as the old position.
            particles.velocities[i] = {};
            QV_LOG_DEBUG("Velocity of particle {} too small: v = {}, setting to zero", i, speed);
        }
    });

    OrientationData& orientations = model.getOrientations();
    ForEachLiveSlot(model.GetValidOrientations(), [&](LocalId i) {
        if (orientations.inverseInertias[i] == 0) return;
        UpdateAngularVelocity(orientations, i, h);
    });
}

void TimeStepParticleController::Step5_UpdateOldPositions(ParticleSimulationModel& model) const {
    ParticleData& particles = model.getParticles();
    ForEachLiveSlot(model.GetValidParticles(), [&](LocalId i) { particles.oldPositions[i] = particles.positions[i]; });

    OrientationData& orientations = model.getOrientations();
    ForEachLiveSlot(model.GetValidOrientations(), [&](LocalId i) {
        // Rotation and remainder are copied together, so that the old pair describes one and the
        // same pose. Fixed orientations are included.
        orientations.oldRotations[i] = orientations.rotations[i];
        orientations.oldRemainders[i] = orientations.remainders[i];
    });
}

void TimeStepParticleController::Step6_UpdateConstraints(ParticleSimulationModel& model) const {
    model.InitConstraintGroups();
    ForEachScheduledConstraint(model, [&](auto& constraint) { constraint.updateConstraint(model.getBodies()); });
}

void TimeStepParticleController::Step7Iteration_VelocityConstraintProjection(ParticleSimulationModel& model) const {
    // Does not refresh the schedule. After a constraint is added or removed the schedule is empty,
    // and this does nothing until `InitConstraintGroups` has run, as it does in phase 6.
    ForEachScheduledConstraint(model, [&](auto& constraint) { constraint.solveVelocityConstraint(model.getBodies()); });
}

void TimeStepParticleController::VelocityConstraintProjection(ParticleSimulationModel& model) const {
    // The constraints are updated once, and all the velocity passes work from that update.
    Step6_UpdateConstraints(model);
    for (unsigned pass = 0; pass < velocityIterCount; ++pass) Step7Iteration_VelocityConstraintProjection(model);
}

}  // namespace Quorvel::Ruvo::PBD
