/*
 * Builds the object that stands for a particle or constraint and, once per pass, copies into it
 * the solver state that the pair tests read. Bodies of limited extent also set a reach here, from
 * which the search for pairs rules out distant ones. Meshes, unlike the rest, also change data
 * outside their own object.
 */
#include "Ruvo/solver/Collision/CollisionObject.h"

#include <algorithm>

#include "Ruvo/solver/Mesh/PolygonMesh.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {

std::unique_ptr<CollisionObject> CollisionObject::Create(GlobalId id, ParticleType type) {
    switch (type) {
        case ParticleType_PBD_Particle:
        case ParticleType_PBD_Elaston: return std::make_unique<CollisionObjectParticle>(id);
        case ParticleType_CollisionSphere: return std::make_unique<CollisionObjectSphere>(id);
        case ParticleType_CollisionMesh: return std::make_unique<CollisionObjectCollisionMesh>(id);
        case ParticleType_CollisionPlane: return std::make_unique<CollisionObjectPlane>(id);
        case ParticleType_PBD_ElastonEllipsoid: return std::make_unique<CollisionObjectElaston>(id);
    }
    return nullptr;
}

std::unique_ptr<CollisionObject> CollisionObject::Create(GlobalId id, ConstraintType type) {
    return type == ConstraintType_ColliderCapsule ? std::make_unique<CollisionObjectColliderCapsule>(id) : nullptr;
}

void CollisionObject::SetReach(const Vector3r& from, const Vector3r& to, Real distance) {
    // The slack covers the rounding in the tests' own distances.
    constexpr Real Slack = 1.0001f;
    // A distance of 0.5 gives a margin of 0.50005; a negative one counts as zero.
    const Geometry::Box3f box = GetSegmentBox(from, to, Slack * std::max(distance, Real(0)));
    // The size is checked too, since finite ends can lie so far apart that it overflows. An empty
    // reach overlaps nothing, whereas a missing one counts as unbounded.
    const bool isFinite = from.IsFinite() && to.IsFinite() && box.dim().IsFinite();
    reach_ = isFinite ? box : Geometry::Box3f::Empty();
}

void CollisionObjectParticle::Update(Real collisionTolerance, const SolverManager& solver) {
    position = solver.GetPosition(GetId());
    radius = solver.GetRadius(GetId()).x();
    SetReach(position, position, radius + std::max(collisionTolerance, Real(0)));
}

void CollisionObjectPlane::Update(Real, const SolverManager& solver) {
    position = solver.GetPosition(GetId());
    normal = solver.GetRotation(GetId()).Rotate({0, 1, 0});
}

void CollisionObjectCollisionMesh::Update(Real collisionTolerance, const SolverManager& solver) {
    ParticleDescription description;
    solver.GetDescription(GetId(), description, ParticleInformation_PolygonMesh);
    // Sharing ownership keeps the mesh alive for the tests. The two updates below work on the mesh
    // itself, so no other thread may update it at the same time.
    mesh = PolygonMesh::FromHandle(description.polygonMesh).shared_from_this();
    mesh->UpdateBoundingBox(collisionTolerance);
    mesh->UpdateFaceNormals();
    position = solver.GetPosition(GetId());
    oldPosition = solver.GetOldPosition(GetId());
    rotation = solver.GetRotation(GetId());
    oldRotation = solver.GetOldRotation(GetId());
}

void CollisionObjectColliderCapsule::Update(Real collisionTolerance, const SolverManager& solver) {
    ConstraintDescription description;
    solver.GetDescription(GetId(), description, ConstraintInformation_ParticleIds | ConstraintInformation_Radius);
    radius = description.radius;
    particleIds = {description.particleIds[0], description.particleIds[1]};
    positions = {solver.GetPosition(particleIds[0]), solver.GetPosition(particleIds[1])};
    // The plain box is for the pair test, the reach with its slack and finiteness check for the
    // search.
    boundingBox = GetSegmentBox(positions[0], positions[1], collisionTolerance + radius);
    SetReach(positions[0], positions[1], collisionTolerance + radius);
}

void CollisionObjectElaston::Update(Real collisionTolerance, const SolverManager& solver) {
    position = solver.GetPosition(GetId());
    rotation = solver.GetRotation(GetId());
    radii = solver.GetRadius(GetId());
    // The largest radius bounds the ellipsoid in any rotation: radii 0.1, 0.3 and 0.2 with a
    // tolerance of 0.01 give 0.31.
    boundingRadius = std::max({radii.x(), radii.y(), radii.z()}) + collisionTolerance;
    SetReach(position, position, boundingRadius);
}

}  // namespace Quorvel::Ruvo
