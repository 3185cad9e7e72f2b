#pragma once

#include <cstdint>

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// Which contact constraint is built from a contact.
enum class ContactType : std::uint32_t {
    ParticleCollisionMesh,  ///< A particle against a collision mesh, sphere or plane.
    CapsuleCapsule,
    ParticleParticle,
    ElastonElaston,
    CollisionMeshElaston  ///< A collision mesh, sphere or plane against an elaston.
};

/// One contact on its way from detection to resolution. Points and vectors are in world space.
struct ContactData {
    ContactType contactType = ContactType::ParticleCollisionMesh;
    GlobalId objectId1 = 0;  ///< A particle, or the constraint of a capsule.
    GlobalId objectId2 = 0;
    Vector3r contactPoint1;         ///< On the first body.
    Vector3r contactPoint2;         ///< On the second body.
    Vector3r contactPointVelocity;  ///< Of a collision mesh's surface against a particle; otherwise zero.
    Vector3r normal;                ///< From the second body towards the first.
    Real distance = 0;              ///< Along the normal; negative when the bodies overlap.

    friend bool operator==(const ContactData&, const ContactData&) = default;
};

/// The stiffness with which contacts of a type are resolved.
constexpr Real GetContactStiffness(ContactType type, const Ruvo_SolverParams& params) {
    const bool ofParticle = type == ContactType::ParticleCollisionMesh || type == ContactType::ParticleParticle;
    return ofParticle ? params.contactStiffnessParticleRigidBody : params.contactStiffnessRigidBody;
}

}  // namespace Quorvel::Ruvo
