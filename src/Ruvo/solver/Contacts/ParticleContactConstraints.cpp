/*
 * Solves contacts of particles without orientation, so an impulse changes linear velocity alone.
 * Creation derives the normal mass and the friction bound from the velocities and inverse masses
 * at that time; against a collider, a position pass may then move the particle out. Each iteration
 * takes an impulse from the present velocities and applies it through Push.
 */
#include "Ruvo/solver/Contacts/ParticleContactConstraints.h"

#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

Vector3r GetRelativeVelocity(const SolverManager& solver, const ContactData& contact) {
    return solver.GetVelocity(contact.objectId1) - solver.GetVelocity(contact.objectId2);
}

Real GetInvMassSum(const SolverManager& solver, const ContactData& contact) {
    return solver.GetInvMass(contact.objectId1) + solver.GetInvMass(contact.objectId2);
}

}  // namespace

bool ParticleContactConstraintBase::Push(SolverManager& solver, GlobalId particle, const Vector3r& impulse) {
    const Real inverseMass = solver.GetInvMass(particle);
    // A particle with no inverse mass takes nothing, which counts as success, so that the caller
    // goes on to the other one.
    if (inverseMass == 0) return true;
    const Vector3r correction = inverseMass * impulse;
    if (!CheckFinite(correction)) return false;
    solver.SetVelocity(particle, solver.GetVelocity(particle) + correction);
    return true;
}

bool ParticleParticleContactConstraint::initConstraint(const SolverManager& solver) {
    const Vector3r relativeVelocity = GetRelativeVelocity(solver, contact_);
    friction_ = solver.GetParams().pbdParticleFrictionCoefficient;
    // Sets tangent_, which the friction bound below reads, so it must come first.
    SetApproach(relativeVelocity, solver.GetParams().pbdParticleRestitutionCoefficient);
    normalMass_ = InverseOrZero(GetInvMassSum(solver, contact_));
    maxFrictionImpulse_ = std::abs(Dot(relativeVelocity, tangent_)) * normalMass_;
    return true;
}

bool ParticleParticleContactConstraint::solveVelocityConstraint(SolverManager& solver) {
    if (normalMass_ == 0) return false;
    // With inverse masses 1 and 3 the normal mass is 0.25. Closing at 2 with restitution 0.5 and
    // no overlap, the first impulse is (1 + 2) * 0.25 = 0.75. Along a unit normal it changes the
    // velocities by 0.75 and -2.25, so the two part at 1.
    const Vector3r impulse = GetImpulse(GetRelativeVelocity(solver, contact_));
    return Push(solver, contact_.objectId1, impulse) && Push(solver, contact_.objectId2, -impulse);
}

bool ParticleCollisionMeshContactConstraint::initConstraint(const SolverManager& solver) {
    const Real inverseMass = solver.GetInvMass(contact_.objectId1);
    if (inverseMass == 0) return false;

    ParticleDescription collider;
    solver.GetDescription(contact_.objectId2, collider, ParticleInformation_All);
    const Vector3r surfaceVelocity = collider.v + contact_.contactPointVelocity +
                                     Cross(collider.angularVelocity, contact_.contactPoint2 - collider.x);
    const Vector3r relativeVelocity = solver.GetVelocity(contact_.objectId1) - surfaceVelocity;
    friction_ = collider.frictionCoefficient;
    SetApproach(relativeVelocity, collider.restitutionCoefficient);

    // Neither need be of unit length: the normal on an edge of a mesh is shorter.
    normalMass_ = 1 / (inverseMass * contact_.normal.lengthSquared());
    // A zero tangent gives no response, and the bound is then 0 instead of a division by zero.
    const Real tangentResponse = inverseMass * tangent_.lengthSquared();
    maxFrictionImpulse_ = tangentResponse > 0 ? Dot(relativeVelocity, tangent_) / tangentResponse : 0;
    return true;
}

void ParticleCollisionMeshContactConstraint::solvePositionConstraint(SolverManager& solver) {
    const GlobalId particle = contact_.objectId1;
    const Vector3r direction = NormalizedOrZero(contact_.normal);
    const Vector3r position = solver.GetPosition(particle);
    const Real radius = solver.GetRadius(particle).x();
    const Real depth = radius - Dot(position - contact_.contactPoint2, direction);
    // Negated so that a depth that is not a number returns too. With radius 0.5 and the centre 0.3
    // from the contact point along the normal, the depth is 0.2.
    if (!(depth > 0)) return;
    const Vector3r offset = depth * direction, moved = position + offset;
    // Nothing has been changed yet, so particle and contact stay as they were.
    if (!moved.IsFinite()) return;
    // The particle's speed stays as it came, for the velocity iterations to stop its approach.
    solver.Translate(particle, offset);
    // Out by the radius, the contact no longer overlaps, so the iterations add no push of their own.
    contact_.contactPoint1 = moved - contact_.normal * radius;
    contact_.distance += depth;
}

bool ParticleCollisionMeshContactConstraint::solveVelocityConstraint(SolverManager& solver) {
    return Push(solver, contact_.objectId1, GetImpulse(GetRelativeVelocity(solver, contact_)));
}

}  // namespace Quorvel::Ruvo
