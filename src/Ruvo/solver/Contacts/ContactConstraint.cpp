#include "Ruvo/solver/Contacts/ContactConstraint.h"

#include <algorithm>
#include <cmath>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Ruvo/solver/Contacts/CapsuleCapsuleContactConstraint.h"
#include "Ruvo/solver/Contacts/ElastonContactConstraints.h"
#include "Ruvo/solver/Contacts/ParticleContactConstraints.h"
#include "Ruvo/solver/Reach.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

std::unique_ptr<ContactConstraint> MakeConstraint(ContactType type) {
    switch (type) {
        case ContactType::ParticleCollisionMesh: return std::make_unique<ParticleCollisionMeshContactConstraint>();
        case ContactType::CapsuleCapsule: return std::make_unique<CapsuleCapsuleContactConstraint>();
        case ContactType::ParticleParticle: return std::make_unique<ParticleParticleContactConstraint>();
        case ContactType::ElastonElaston: return std::make_unique<ElastonElastonContactConstraint>();
        case ContactType::CollisionMeshElaston: return std::make_unique<CollisionMeshElastonContactConstraint>();
    }
    QV_FAIL("", "Unknown contact constraint type");
    throw std::logic_error("Assert failed");
}

}  // namespace

std::unique_ptr<ContactConstraint> ContactConstraint::Create(const SolverManager& solver, const ContactData& contact) {
    std::unique_ptr<ContactConstraint> constraint = MakeConstraint(contact.contactType);
    constraint->contact_ = contact;
    constraint->stiffness_ = GetContactStiffness(contact.contactType, solver.GetParams());
    if (constraint->initConstraint(solver)) return constraint;
    QV_LOG_VERBOSE("Contact initialization failed");
    return nullptr;
}

void ContactConstraint::SetApproach(const Vector3r& relativeVelocity, Real restitution) {
    const Real normalVelocity = Dot(relativeVelocity, contact_.normal);
    tangent_ = relativeVelocity - normalVelocity * contact_.normal;
    // A slide however slow has its direction; what rounding of the velocity leaves beside the normal has none.
    if (tangent_.length() > GetRoundingAt(GetFarthestCoordinate(relativeVelocity)))
        tangent_ = NormalizedOrZero(tangent_);
    // A bounce leaves at no more than the solver's reach: faster, the next step would carry the body to where its
    // distances overflow. Only a restitution far beyond any bounce, or an approach beyond reach, meets the bound.
    targetVelocity_ = normalVelocity < 0 ? std::min(-restitution * normalVelocity, Reach) : 0;
}

Vector3r ContactConstraint::GetImpulse(const Vector3r& relativeVelocity) {
    const Vector3r& n = contact_.normal;

    // A contact only pushes, so an iteration may take back no more than the earlier ones gave.
    Real magnitude = std::max((targetVelocity_ - Dot(relativeVelocity, n)) * normalMass_, -accumulatedImpulse_);
    const Real gap = Dot(contact_.contactPoint1 - contact_.contactPoint2, n);
    if (gap < 0) magnitude -= stiffness_ * normalMass_ * gap;
    accumulatedImpulse_ += magnitude;

    const Vector3r impulse = magnitude * n;
    // Friction holds no more than the contact pushes: an infinite one stops a slide wherever the contact pushes, as
    // the clamp below takes it, and where the contact does not push it holds nothing.
    const Real normalImpulse = Dot(impulse, n);
    const Real frictionImpulse = std::isinf(friction_) && normalImpulse == 0 ? 0 : friction_ * normalImpulse;
    return impulse - std::min(std::max(frictionImpulse, -maxFrictionImpulse_), maxFrictionImpulse_) * tangent_;
}

bool ContactConstraint::CheckFinite(const Vector3r& linear, const Vector3r& angular) {
    if (linear.IsFinite() && angular.IsFinite()) return true;
    QV_LOG_WARNING("Contact velocity correction not finite");
    return false;
}

}  // namespace Quorvel::Ruvo
