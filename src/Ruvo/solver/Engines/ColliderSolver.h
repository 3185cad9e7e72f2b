#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Ruvo/solver/Engines/IParticleLookup.h"
#include "Ruvo/solver/Engines/SolverEngineBase.h"
#include "Ruvo/solver/Ids/ValidIdsMap.h"

namespace Quorvel::Ruvo {

class PolygonMesh;

/// A collision sphere, plane or mesh; a new one holds the defaults of creation.
struct ColliderParticleData {
    Vector3r x;
    Vector3r v;
    Vector3r oldX;
    Real invMass = 0;
    ParticleType type = ParticleType_CollisionSphere;
    Ruvo_CollisionGroup collisionGroup = 0;
    Real radius = 1;
    Real frictionCoefficient = 0;
    Real restitutionCoefficient = 1;
    std::shared_ptr<PolygonMesh> mesh;
    Quaternionr rotation = Quaternionr::Identity();
    Quaternionr oldRotation = Quaternionr::Identity();
    Vector3r angularVelocity;
};

/// A capsule; a new one holds the defaults of creation.
struct ColliderConstraintData {
    ConstraintType type = ConstraintType_ColliderCapsule;
    Ruvo_CollisionGroup collisionGroup = 0;
    Real radius = 0;
    Real frictionCoefficient = 0;
    Real restitutionCoefficient = 1;
    std::array<GlobalId, 3> particleIds{};  ///< The first two are its ends, which may belong to any engine.
};

/// The engine of what others collide with. It solves nothing: a collider with a mass keeps moving at its velocity, and
/// one without is moved by its owner and takes its velocity from that motion.
class ColliderSolver final : public SolverEngineBase {
public:
    using SolverEngineBase::Create;
    using SolverEngineBase::SetDescription;

    /// `allParticles` finds the ends of capsules, and must outlive the engine.
    explicit ColliderSolver(const IParticleLookup& allParticles) : allParticles_(allParticles) {}

    SolverEngineTypeId GetTypeId() const override { return ColliderSolverTypeId; }
    void SetParams(const Ruvo_SolverParams&) override {}
    void Clear() override;

    void Step(Real h) override;
    void StepPreCollisionDetection(Real h) override;
    void StepPostCollisionDetection(Real h) override;
    void StepVelocityConstraintProjectionIteration() override {}

    Vector3r GetPosition(LocalId id) const override { return particles_[id].x; }
    void SetPosition(LocalId id, const Vector3r& position) override { particles_[id].x = position; }
    Vector3r GetVelocity(LocalId id) const override { return particles_[id].v; }
    void SetVelocity(LocalId id, const Vector3r& velocity) override { particles_[id].v = velocity; }
    Quaternionr GetRotation(LocalId id) const override { return particles_[id].rotation; }
    void SetRotation(LocalId id, const Quaternionr& rotation) override { particles_[id].rotation = rotation; }
    Vector3r GetAngularVelocity(LocalId id) const override { return particles_[id].angularVelocity; }
    void SetAngularVelocity(LocalId id, const Vector3r& angularVelocity) override {
        particles_[id].angularVelocity = angularVelocity;
    }
    void Translate(LocalId id, const Vector3r& offset) override {
        particles_[id].x += offset;
        particles_[id].oldX += offset;
    }
    Vector3r GetOldPosition(LocalId id) const override { return particles_[id].oldX; }
    Quaternionr GetOldRotation(LocalId id) const override { return particles_[id].oldRotation; }
    Real GetInvMass(LocalId id) const override { return particles_[id].invMass; }
    Ruvo_CollisionGroup GetCollisionGroup(LocalId id) const override { return particles_[id].collisionGroup; }
    Vector3r GetRadius(LocalId id) const override { return {particles_[id].radius, 0, 0}; }

    bool IsValidParticle(LocalId id) const override { return validParticleIds_.IsValid(id); }
    bool IsValidConstraint(LocalId id) const override { return validConstraintIds_.IsValid(id); }
    bool GetDescription(LocalId id, ParticleDescription& description, ParticleInformation mask) const override;
    bool GetDescription(LocalId id, ConstraintDescription& description, ConstraintInformation mask) const override;

    /// A particle keeps its type and its mesh for life.
    bool SetDescription(LocalId id, const ParticleDescription& description, ParticleInformation mask,
                        bool resetKinematicData) override;

    /// Ends that are not live particles are refused.
    bool SetDescription(LocalId id, const ConstraintDescription& description, ConstraintInformation mask) override;

    void Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const override;

private:
    LocalId Create(const ParticleDescription& description, ParticleInformation mask) override;
    LocalId Create(const ConstraintDescription& description, ConstraintInformation mask) override;
    void RemoveParticle(LocalId id) override;
    void RemoveConstraint(LocalId id) override;

    void Step1_TimeIntegration(Real h);
    void Step3_VelocityUpdate(Real h);
    void Step5_UpdateOldPositions();

    const IParticleLookup& allParticles_;
    std::vector<ColliderParticleData> particles_;
    std::vector<ColliderConstraintData> constraints_;
    ValidIdsMap validParticleIds_;
    ValidIdsMap validConstraintIds_;
};

}  // namespace Quorvel::Ruvo
