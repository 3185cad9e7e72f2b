#include "Ruvo/solver/Contacts/CapsuleCapsuleContactConstraint.h"

#include <cmath>

#include "NativeTools/Log.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

// Two capsules slide with the sum of their frictions and bounce with the product of their restitutions. Where that
// is not a number, though neither coefficient is one, it is given the meaning below; every other pair keeps its bits.

/// Opposite infinite frictions cancel.
Real CombineFrictions(Real a, Real b) {
    const Real sum = a + b;
    return std::isnan(sum) && !std::isnan(a) && !std::isnan(b) ? 0 : sum;
}

/// A capsule that does not bounce takes the bounce out of one that bounces without bound.
Real CombineRestitutions(Real a, Real b) {
    const Real product = a * b;
    return std::isnan(product) && !std::isnan(a) && !std::isnan(b) ? 0 : product;
}

}  // namespace

bool CapsuleCapsuleContactConstraint::initConstraint(const SolverManager& solver) {
    ConstraintDescription a, b;
    solver.GetDescription(contact_.objectId1, a, ConstraintInformation_All);
    solver.GetDescription(contact_.objectId2, b, ConstraintInformation_All);
    const RigidBody first = ComputeKinematicsData(solver, a.particleIds, ends_[0]);
    const RigidBody second = ComputeKinematicsData(solver, b.particleIds, ends_[1]);

    // Axes that cross give no direction, so the two are sent back the way they came.
    if (contact_.normal.lengthSquared() == 0) {
        QV_LOG_VERBOSE("Zero collision normal, recomputing");
        contact_.normal = NormalizedOrZero(NormalizedOrZero(second.velocity) - NormalizedOrZero(first.velocity));
        if (contact_.normal.lengthSquared() == 0) return false;
    }
    return Initialize(first, second, CombineFrictions(a.frictionCoefficient, b.frictionCoefficient),
                      CombineRestitutions(a.restitutionCoefficient, b.restitutionCoefficient));
}

RigidBody CapsuleCapsuleContactConstraint::ComputeKinematicsData(const SolverManager& solver, const IdArray& particles,
                                                                 Ends& ends) {
    const Vector3r x[] = {solver.GetPosition(particles[0]), solver.GetPosition(particles[1])};
    const Vector3r v[] = {solver.GetVelocity(particles[0]), solver.GetVelocity(particles[1])};
    const Real w[] = {solver.GetInvMass(particles[0]), solver.GetInvMass(particles[1])};
    const Real mass = InverseOrZero(w[0]) + InverseOrZero(w[1]);
    const auto getFraction = [&](int end) { return mass != 0 ? InverseOrZero(w[end]) / mass : 0.5f; };
    const Real f[] = {getFraction(0), getFraction(1)};

    RigidBody body;
    body.inverseMass = w[0] != 0 && w[1] != 0 ? InverseOrZero(mass) : 0;
    body.centre = f[0] * x[0] + f[1] * x[1];
    body.velocity = f[0] * v[0] + f[1] * v[1];
    for (int end = 0; end < 2; ++end) ends[end] = {particles[end], x[end] - body.centre, f[end]};

    const Vector3r axis = NormalizedOrZero(x[0] - x[1]);
    if (body.inverseMass == 0 || axis.lengthSquared() == 0) return body;

    Real inverseMoment = 0;
    for (int end = 0; end < 2; ++end)
        if (const Real r2 = ends[end].offset.lengthSquared(); r2 != 0) inverseMoment += w[end] / r2;
    body.angularVelocity = GetAngularVelocity(ends, v, body.velocity);
    // Nothing turns a capsule about its own axis.
    body.inverseInertia = inverseMoment * (Geometry::Matrix3f::Identity() - axis * axis.transposed());
    return body;
}

Vector3r CapsuleCapsuleContactConstraint::GetAngularVelocity(const Ends& ends, const Vector3r (&v)[2],
                                                             const Vector3r& velocity) {
    Vector3r angularVelocity;
    for (int end = 0; end < 2; ++end) {
        const Vector3r& r = ends[end].offset;
        if (r.lengthSquared() != 0)
            angularVelocity += ends[end].share * Cross(r, v[end] - velocity) / r.lengthSquared();
    }
    return angularVelocity;
}

void CapsuleCapsuleContactConstraint::ReadVelocities(const SolverManager& solver) {
    for (int capsule = 0; capsule < 2; ++capsule) {
        RigidBody& body = bodies_[capsule];
        if (body.inverseMass == 0) continue;
        const Ends& ends = ends_[capsule];
        const Vector3r v[] = {solver.GetVelocity(ends[0].particle), solver.GetVelocity(ends[1].particle)};
        body.velocity = ends[0].share * v[0] + ends[1].share * v[1];
        body.angularVelocity = GetAngularVelocity(ends, v, body.velocity);
    }
}

void CapsuleCapsuleContactConstraint::ApplyCorrection(SolverManager& solver, int body, const Vector3r& linear,
                                                      const Vector3r& angular) {
    for (const End& end : ends_[body]) {
        solver.SetVelocity(end.particle, solver.GetVelocity(end.particle) + linear + Cross(angular, end.offset));
    }
}

}  // namespace Quorvel::Ruvo
