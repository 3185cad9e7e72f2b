/*
 * Solves a contact between two rigid bodies by repeated impulses. Initialize stores the bodies and
 * derives the normal mass and the friction bound from how they respond at their contact points.
 * Each iteration then refreshes the velocities, computes one impulse, and pushes the first body
 * with it and the second with its opposite.
 */
#include "Ruvo/solver/Contacts/RigidContactConstraintBase.h"

namespace Quorvel::Ruvo {

bool RigidContactConstraintBase::Initialize(const RigidBody& first, const RigidBody& second, Real friction,
                                            Real restitution) {
    // One static body is allowed: its response is 0 and the other takes the whole correction. Two
    // would leave a response of 0 to divide by below.
    if (first.inverseMass == 0 && second.inverseMass == 0) return false;
    bodies_ = {first, second};
    friction_ = friction;
    // Reads bodies_, so both must be stored before this.
    const Vector3r relativeVelocity = GetRelativeVelocity();
    SetApproach(relativeVelocity, restitution);

    const auto getResponse = [&](const Vector3r& d) {
        return first.GetResponse(contact_.contactPoint1, d) + second.GetResponse(contact_.contactPoint2, d);
    };
    normalMass_ = 1 / getResponse(contact_.normal);
    const Real tangentResponse = getResponse(tangent_);
    maxFrictionImpulse_ = tangentResponse > 0 ? Dot(relativeVelocity, tangent_) / tangentResponse : 0;
    return true;
}

bool RigidContactConstraintBase::solveVelocityConstraint(SolverManager& solver) {
    ReadVelocities(solver);
    const Vector3r impulse = GetImpulse(GetRelativeVelocity());
    // When the first push is not finite, the second is not tried.
    return Push(solver, 0, contact_.contactPoint1, impulse) && Push(solver, 1, contact_.contactPoint2, -impulse);
}

Vector3r RigidContactConstraintBase::GetRelativeVelocity() const {
    return bodies_[0].GetVelocityAt(contact_.contactPoint1) - bodies_[1].GetVelocityAt(contact_.contactPoint2);
}

bool RigidContactConstraintBase::Push(SolverManager& solver, int index, const Vector3r& point,
                                      const Vector3r& impulse) {
    RigidBody& body = bodies_[index];
    if (body.inverseMass == 0) return true;
    const Vector3r linear = body.inverseMass * impulse;
    const Vector3r angular = body.inverseInertia * Cross(point - body.centre, impulse);
    if (!CheckFinite(linear, angular)) return false;
    // The copy here takes the same change that is handed to the solver.
    body.velocity += linear;
    body.angularVelocity += angular;
    ApplyCorrection(solver, index, linear, angular);
    return true;
}

}  // namespace Quorvel::Ruvo
