#pragma once

#include <array>

#include "Ruvo/solver/Contacts/ContactConstraint.h"

namespace Quorvel::Ruvo {

/// A body as a contact sees it. A new one is static.
struct RigidBody {
    Real inverseMass = 0;
    Vector3r centre;
    Vector3r velocity;
    Vector3r angularVelocity;
    Geometry::Matrix3f inverseInertia;  ///< In world space.

    Vector3r GetVelocityAt(const Vector3r& point) const { return velocity + Cross(angularVelocity, point - centre); }

    /// dᵀ K d: how much the impulse d at a point changes that point's velocity along d.
    Real GetResponse(const Vector3r& point, const Vector3r& d) const {
        if (inverseMass == 0) return 0;
        const Vector3r torque = Cross(point - centre, d);
        return inverseMass * d.lengthSquared() + Dot(torque, inverseInertia * torque);
    }
};

/// A contact between two rigid bodies. It reads their mass and shape once, and their velocities on every iteration,
/// so that each of the contacts on a body takes up what the others did to it: two supports stop a fall once, not
/// twice.
class RigidContactConstraintBase : public ContactConstraint {
public:
    bool solveVelocityConstraint(SolverManager& solver) override;

protected:
    /// False when both bodies are static.
    bool Initialize(const RigidBody& first, const RigidBody& second, Real friction, Real restitution);

    /// Hands on to the solver a correction that body 0 or 1 has just taken.
    virtual void ApplyCorrection(SolverManager& solver, int body, const Vector3r& linear, const Vector3r& angular) = 0;
    /// Takes up the bodies' present velocities, which the other contacts and the constraints have changed too.
    virtual void ReadVelocities(const SolverManager& solver) = 0;

    std::array<RigidBody, 2> bodies_;

private:
    Vector3r GetRelativeVelocity() const;
    bool Push(SolverManager& solver, int body, const Vector3r& point, const Vector3r& impulse);
};

}  // namespace Quorvel::Ruvo
