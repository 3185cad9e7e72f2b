/*
 * Adapts a particle model and its time-step controller to the engine interface. The model holds
 * the particle and constraint data, which the accessors read and write by local id, while the step
 * methods split one step around collision detection and the contacts. The passes over the position
 * constraints are shared out the same way, with a first part before the contacts and the remainder
 * after them. The private hooks create and remove single objects, and SolverEngineBase builds the
 * set operations on top of them.
 */
#pragma once

#include "Ruvo/solver/Engines/SolverEngineBase.h"
#include "Ruvo/solver/Pbd/ParticleSimulationModel.h"
#include "Ruvo/solver/Pbd/TimeStepParticleController.h"

namespace Quorvel::Ruvo {

/// The position-based engine: particles, elastons, and every constraint but capsules.
/// A particle without an orientation reads as unrotated, and ignores what is written to one.
class PBDSolver final : public SolverEngineBase {
public:
    using SolverEngineBase::Create;
    using SolverEngineBase::SetDescription;

    SolverEngineTypeId GetTypeId() const override { return PBDSolverTypeId; }
    void SetParams(const Ruvo_SolverParams& params) override;
    void Clear() override;

    void Step(Real h) override;
    void StepPreCollisionDetection(Real h) override;
    /// The rest of the passes over the position constraints.
    void StepAfterContactPositions(Real h) override;
    void StepPostCollisionDetection(Real h) override;
    void StepVelocityConstraintProjectionIteration() override;

    // The id serves directly as the array index, here and in the other one-line accessors, with no
    // check of its own. It must therefore name a live particle, which IsValidParticle can tell
    // beforehand.
    Vector3r GetPosition(LocalId id) const override { return Vector3r(model_.getParticles().positions[id]); }
    // Leaves the old position where it was, so the gap between old and current changes; Translate
    // is the one that moves both.
    void SetPosition(LocalId id, const Vector3r& position) override {
        model_.getParticles().positions[id] = PBD::Position(position);
    }
    Vector3r GetVelocity(LocalId id) const override { return model_.getParticles().velocities[id]; }
    void SetVelocity(LocalId id, const Vector3r& velocity) override { model_.getParticles().velocities[id] = velocity; }
    Quaternionr GetRotation(LocalId id) const override;
    void SetRotation(LocalId id, const Quaternionr& rotation) override;
    Vector3r GetAngularVelocity(LocalId id) const override;
    void SetAngularVelocity(LocalId id, const Vector3r& angularVelocity) override;
    // Shifts the current and the old position by the same offset, so the displacement between them
    // is unchanged. With old x = 1, current x = 3 and an offset of 10 they become 11 and 13, still
    // 2 apart.
    void Translate(LocalId id, const Vector3r& offset) override {
        model_.getParticles().positions[id] += PBD::Position(offset);
        model_.getParticles().oldPositions[id] += PBD::Position(offset);
    }
    Vector3r GetOldPosition(LocalId id) const override { return Vector3r(model_.getParticles().oldPositions[id]); }
    Quaternionr GetOldRotation(LocalId id) const override;
    ParticleRemainder GetRemainder(LocalId id) const override;
    void SetRemainder(LocalId id, const ParticleRemainder& remainder, ParticleInformation mask,
                      bool resetKinematicData) override;
    std::vector<RodSegmentState> GetRodSegments() const override;
    bool SetRodSegment(const RodSegmentState& segment, ParticleInformation mask, bool resetKinematicData) override;
    Real GetInvMass(LocalId id) const override { return model_.getParticles().inverseMasses[id]; }
    Ruvo_CollisionGroup GetCollisionGroup(LocalId id) const override {
        return model_.getParticles().collisionGroups[id];
    }
    Vector3r GetRadius(LocalId id) const override { return model_.getParticles().radii[id]; }

    bool IsValidParticle(LocalId id) const override { return model_.GetValidParticles().IsValid(id); }
    bool IsValidConstraint(LocalId id) const override { return model_.GetValidConstraints().IsValid(id); }
    bool GetDescription(LocalId id, ParticleDescription& description, ParticleInformation mask) const override;
    bool GetDescription(LocalId id, ConstraintDescription& description, ConstraintInformation mask) const override;
    bool SetDescription(LocalId id, const ParticleDescription& description, ParticleInformation mask,
                        bool resetKinematicData) override;

    /// Only the stiffness can change; other particles or another type are refused.
    bool SetDescription(LocalId id, const ConstraintDescription& description, ConstraintInformation mask) override;

    void Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const override;

    /// Of a live constraint.
    ConstraintType GetConstraintType(LocalId id) const { return model_.getConstraints().GetType(id); }

private:
    /// Half, rounded up: the contacts move particles by little, and the passes after them bring the constraints back.
    unsigned GetPassesBeforeContacts() const {
        // Subtracting the halved count is what rounds up: 5 iterations give 5 - 2 = 3 here and
        // leave 2 for later, and a single iteration falls wholly before the contacts.
        return controller_.positionIterCount - controller_.positionIterCount / 2;
    }

    // Declaring these two overloads would hide the set versions of Create inherited from the base,
    // which is why the class also has a using-declaration for that name.
    LocalId Create(const ParticleDescription& description, ParticleInformation mask) override;
    LocalId Create(const ConstraintDescription& description, ConstraintInformation mask) override;
    // Does not look for constraints that still use the particle. That test sits in the base's
    // Remove for particle sets, so removals should go through there.
    void RemoveParticle(LocalId id) override { model_.RemoveParticle(id); }
    void RemoveConstraint(LocalId id) override { model_.RemoveConstraint(id); }
    // The base's Remove throws when it meets one of these ids, so a constraint has to be removed
    // before the particles it holds.
    LocalIdSet<ParticleSet> GetConstrainedParticleIds() const override { return model_.GetConstrainedParticleIds(); }

    // Gives an index into the orientation arrays, which is distinct from the particle id. Check
    // that the particle has an orientation before using the result as an index.
    LocalId GetOrientation(LocalId id) const { return model_.getParticles().orientationSlots[id]; }
    ParticleType GetParticleType(LocalId id) const;
    bool CheckParticle(LocalId id) const;
    bool CheckConstraint(LocalId id) const;

    PBD::ParticleSimulationModel model_;
    PBD::TimeStepParticleController controller_;

    // Particles have no coefficients of their own.
    Real pbdParticleFrictionCoefficient_ = 0;
    Real pbdParticleRestitutionCoefficient_ = 0;
};

}  // namespace Quorvel::Ruvo
