#pragma once

#include "Ruvo/solver/Contacts/RigidContactConstraintBase.h"

namespace Quorvel::Ruvo {

/// Treats each capsule as a rigid dumbbell of its two end particles, which is static if either of them is.
class CapsuleCapsuleContactConstraint final : public RigidContactConstraintBase {
    struct End {
        GlobalId particle = 0;
        Vector3r offset;  ///< From the centre of mass.
        Real share = 0;   ///< Of the capsule's mass.
    };
    using Ends = std::array<End, 2>;

    bool initConstraint(const SolverManager& solver) override;
    void ApplyCorrection(SolverManager& solver, int body, const Vector3r& linear, const Vector3r& angular) override;
    void ReadVelocities(const SolverManager& solver) override;
    static RigidBody ComputeKinematicsData(const SolverManager& solver, const IdArray& particles, Ends& ends);
    /// Of a capsule whose ends move at `v` and its centre at `velocity`.
    static Vector3r GetAngularVelocity(const Ends& ends, const Vector3r (&v)[2], const Vector3r& velocity);

    std::array<Ends, 2> ends_;
};

}  // namespace Quorvel::Ruvo
