#pragma once

// Contacts of particles without orientation. They read the particles' velocities afresh at each iteration.

#include "Ruvo/solver/Contacts/ContactConstraint.h"

namespace Quorvel::Ruvo {

class ParticleContactConstraintBase : public ContactConstraint {
protected:
    /// Applies an impulse to a particle; false when the result is not finite.
    static bool Push(SolverManager& solver, GlobalId particle, const Vector3r& impulse);
};

class ParticleParticleContactConstraint final : public ParticleContactConstraintBase {
public:
    bool solveVelocityConstraint(SolverManager& solver) override;

private:
    bool initConstraint(const SolverManager& solver) override;
};

/// A particle against a collision mesh, sphere or plane, which it never moves. The collider's spin and the motion of
/// its surface decide the direction of friction and the rebound, but the iterations see only its linear velocity.
class ParticleCollisionMeshContactConstraint final : public ParticleContactConstraintBase {
public:
    /// Puts a particle that is nearer to the collider than its radius at its radius from the contact point, along the
    /// normal. A push on velocities alone leaves a particle that something keeps pressing in, such as gravity or the
    /// rest of its strand, inside by as much as the push can undo in a step.
    void solvePositionConstraint(SolverManager& solver) override;

    bool solveVelocityConstraint(SolverManager& solver) override;

private:
    bool initConstraint(const SolverManager& solver) override;
};

}  // namespace Quorvel::Ruvo
