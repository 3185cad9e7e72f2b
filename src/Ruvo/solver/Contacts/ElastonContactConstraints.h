#pragma once

#include "Ruvo/solver/Contacts/RigidContactConstraintBase.h"

namespace Quorvel::Ruvo {

/// A contact between two oriented particles. It adds its corrections to their present velocities, so that the other
/// contacts of the same bodies keep theirs.
class ElastonContactConstraintBase : public RigidContactConstraintBase {
protected:
    bool Initialize(const SolverManager& solver, Real friction, Real restitution);

private:
    void ApplyCorrection(SolverManager& solver, int body, const Vector3r& linear, const Vector3r& angular) final;
    void ReadVelocities(const SolverManager& solver) final;
};

/// Takes friction and restitution from the solver's parameters.
class ElastonElastonContactConstraint final : public ElastonContactConstraintBase {
    bool initConstraint(const SolverManager& solver) override;
};

/// A collision mesh, sphere or plane against an elaston. Takes friction and restitution from the collider.
class CollisionMeshElastonContactConstraint final : public ElastonContactConstraintBase {
    bool initConstraint(const SolverManager& solver) override;
};

}  // namespace Quorvel::Ruvo
