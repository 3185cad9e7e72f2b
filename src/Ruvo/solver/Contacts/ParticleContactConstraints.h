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
    bool solveVelocityConstraint(SolverManager& solver) override;

private:
    bool initConstraint(const SolverManager& solver) override;
};

}  // namespace Quorvel::Ruvo
