/*
 * Lets two oriented particles collide as rigid bodies. Creation reads each particle into a
 * RigidBody, with friction and restitution from a source that depends on the kind of contact. In
 * each iteration the base class has the velocities reread, works out an impulse and has the
 * resulting corrections written back to the solver.
 */
#include "Ruvo/solver/Contacts/ElastonContactConstraints.h"

#include "Ruvo/solver/Kinematics.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

RigidBody ComputeKinematicsData(const SolverManager& solver, GlobalId particle) {
    ParticleDescription body;
    solver.GetDescription(particle, body, ParticleInformation_All);
    // The moments are inverted along the particle's own axes before its rotation turns them to
    // world space. The tensor is not refreshed later: ReadVelocities renews velocities only.
    const auto inverseMoments = Vector3r::Generate([&](int k) { return InverseOrZero(body.inertiaMoment[k]); });
    return {InverseOrZero(body.mass), body.x, body.v, body.angularVelocity,
            GetWorldTensor(body.rotation, inverseMoments)};
}

}  // namespace

bool ElastonContactConstraintBase::Initialize(const SolverManager& solver, Real friction, Real restitution) {
    return RigidContactConstraintBase::Initialize(ComputeKinematicsData(solver, contact_.objectId1),
                                                  ComputeKinematicsData(solver, contact_.objectId2), friction,
                                                  restitution);
}

void ElastonContactConstraintBase::ApplyCorrection(SolverManager& solver, int body, const Vector3r& linear,
                                                   const Vector3r& angular) {
    const GlobalId particle = body == 0 ? contact_.objectId1 : contact_.objectId2;
    solver.SetVelocity(particle, solver.GetVelocity(particle) + linear);
    solver.SetAngularVelocity(particle, solver.GetAngularVelocity(particle) + angular);
}

void ElastonContactConstraintBase::ReadVelocities(const SolverManager& solver) {
    for (int body = 0; body < 2; ++body) {
        // A static body keeps the velocity read at creation, so one that moves still counts in the
        // relative velocity.
        if (bodies_[body].inverseMass == 0) continue;
        const GlobalId particle = body == 0 ? contact_.objectId1 : contact_.objectId2;
        bodies_[body].velocity = solver.GetVelocity(particle);
        bodies_[body].angularVelocity = solver.GetAngularVelocity(particle);
    }
}

bool ElastonElastonContactConstraint::initConstraint(const SolverManager& solver) {
    const Ruvo_SolverParams& params = solver.GetParams();
    return Initialize(solver, params.pbdParticleFrictionCoefficient, params.pbdParticleRestitutionCoefficient);
}

bool CollisionMeshElastonContactConstraint::initConstraint(const SolverManager& solver) {
    // The collider is the first object here, so it is the one GetImpulse's result acts on, and the
    // elaston takes the opposite.
    ParticleDescription collider;
    solver.GetDescription(contact_.objectId1, collider,
                          ParticleInformation_FrictionCoefficient | ParticleInformation_RestitutionCoefficient);
    return Initialize(solver, collider.frictionCoefficient, collider.restitutionCoefficient);
}

}  // namespace Quorvel::Ruvo
