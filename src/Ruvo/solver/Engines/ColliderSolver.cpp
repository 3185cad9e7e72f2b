/*
 * Keeps the colliders and capsules that other engines collide with, and carries them through a
 * step without solving any constraint. Each kind has an array indexed by local id and a map of the
 * ids that are live, and the two must change together. A step moves the colliders that have a
 * mass, takes the velocity of each live collider from the distance between its old and current
 * pose, and finally makes the current pose the old one, so these phases must keep their order.
 * Creation checks the request, stores a record and then fills it through the same masked setter
 * that later updates use.
 */
#include "Ruvo/solver/Engines/ColliderSolver.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "NativeTools/Log.h"
#include "Ruvo/solver/Contacts/Coefficients.h"
#include "Ruvo/solver/Kinematics.h"
#include "Ruvo/solver/Mesh/PolygonMesh.h"

namespace Quorvel::Ruvo {
namespace {

/// Stores a record under the lowest free id.
template <class Record>
LocalId Store(Record record, std::vector<Record>& records, ValidIdsMap& validIds) {
    // The id comes first because the array is then sized to a map that already covers it. Growing
    // may move the records, so no reference into the array may be held across a creation. A reused
    // slot is overwritten whole, which leaves nothing of its former owner.
    const LocalId id = validIds.Acquire();
    records.resize(validIds.size());
    records[id] = std::move(record);
    return id;
}

/// Why a description's contact coefficients cannot be taken, as far as the mask gives them, or empty.
template <class Description, class Mask>
std::string FindUntakenCoefficient(const Description& description, Mask mask, Mask frictionBit, Mask restitutionBit) {
    // A coefficient outside the mask is replaced by 0, which is a number, so an unset field cannot
    // cause a refusal.
    const char* misfit = FindCoefficientNotANumber(mask & restitutionBit ? description.restitutionCoefficient : 0,
                                                   mask & frictionBit ? description.frictionCoefficient : 0);
    return misfit ? std::string("with a ") + misfit + " coefficient that is not a number" : std::string();
}

// Particles and constraints have mask bits of different types, so an overload for each description
// names its own. The checks below pick one by the type of description they are given.
std::string FindUntakenCoefficient(const ParticleDescription& description, ParticleInformation mask) {
    return FindUntakenCoefficient(description, mask, ParticleInformation_FrictionCoefficient,
                                  ParticleInformation_RestitutionCoefficient);
}

std::string FindUntakenCoefficient(const ConstraintDescription& description, ConstraintInformation mask) {
    return FindUntakenCoefficient(description, mask, ConstraintInformation_FrictionCoefficient,
                                  ConstraintInformation_RestitutionCoefficient);
}

/// Throws when a new collider's description holds what no collider can take.
template <class Description, class Mask>
void CheckCreated(const Description& description, Mask mask) {
    // Both creators call this before they store anything, so a throw leaves no id taken.
    if (const std::string misfit = FindUntakenCoefficient(description, mask); !misfit.empty()) {
        QV_LOG_ERROR("Requested creation of collider {}", misfit);
        throw std::runtime_error("Requested creation of collider " + misfit);
    }
}

/// False, and an error, when an update holds what no collider can take.
template <class Description, class Mask>
bool CheckUpdate(const Description& description, Mask mask) {
    // Unlike a creation, a refused update is reported by the return value. The setters call this
    // before their first write, so the collider then keeps all its fields.
    const std::string misfit = FindUntakenCoefficient(description, mask);
    if (misfit.empty()) return true;
    QV_LOG_ERROR("Attempted update of collider {}", misfit);
    return false;
}

// Serves creation and update alike: a field outside the mask keeps its default in a new capsule
// and its current value in an existing one. The type and the ends are left to the callers.
void WriteContactFields(ColliderConstraintData& capsule, const ConstraintDescription& description,
                        ConstraintInformation mask) {
    if (mask & ConstraintInformation_Radius) capsule.radius = description.radius;
    if (mask & ConstraintInformation_CollisionGroup) capsule.collisionGroup = description.collisionGroup;
    if (mask & ConstraintInformation_FrictionCoefficient) capsule.frictionCoefficient = description.frictionCoefficient;
    if (mask & ConstraintInformation_RestitutionCoefficient) {
        capsule.restitutionCoefficient = description.restitutionCoefficient;
    }
}

}  // namespace

// Records and maps are emptied together, since a live id without a record would index past the end
// of its array. Dropping the records also gives up this engine's shares in their meshes.
void ColliderSolver::Clear() {
    particles_.clear();
    constraints_.clear();
    validParticleIds_ = {};
    validConstraintIds_ = {};
}

// With no contacts to find, the two halves run back to back.
void ColliderSolver::Step(Real h) {
    StepPreCollisionDetection(h);
    StepPostCollisionDetection(h);
}

void ColliderSolver::StepPreCollisionDetection(Real h) {
    // The velocity update divides by the step, so a step of 0 must not reach it.
    if (h == 0) return;
    Step1_TimeIntegration(h);
    Step3_VelocityUpdate(h);
}

void ColliderSolver::StepPostCollisionDetection(Real h) {
    // After a step of 0 the old pose stays, so a move made by the owner still counts as motion in
    // the next real step.
    if (h != 0) Step5_UpdateOldPositions();
}

void ColliderSolver::Step1_TimeIntegration(Real h) {
    validParticleIds_.ForEach([&](LocalId id) {
        ColliderParticleData& particle = particles_[id];
        // A collider without an inverse mass stands where its owner put it, and its velocity is
        // not used to move it.
        if (particle.invMass == 0) return;
        particle.x += h * particle.v;
        particle.rotation = IntegrateRotation(particle.rotation, particle.angularVelocity, h);
    });
}

// Overwrites the velocity of every live collider, so one set on a collider without mass lasts
// until here. If its owner moved it by 0.5 and the step is 0.25, its velocity becomes 2. A
// collider with a mass that nobody moved gets back the velocity it was integrated with, apart from
// rounding.
void ColliderSolver::Step3_VelocityUpdate(Real h) {
    // Colliders may share a mesh, and a second update would find its vertices at rest.
    std::unordered_set<const PolygonMesh*> updatedMeshes;
    validParticleIds_.ForEach([&](LocalId id) {
        ColliderParticleData& particle = particles_[id];
        particle.v = (particle.x - particle.oldX) / h;
        particle.angularVelocity = GetAngularVelocityBetween(particle.oldRotation, particle.rotation, h);
        // The insertion succeeds the first time a mesh turns up in this step, and the set starts
        // empty in the next one.
        if (particle.mesh && updatedMeshes.insert(particle.mesh.get()).second) particle.mesh->UpdateVertexVelocities(h);
    });
}

// Must follow the velocity update: once old and current pose agree, that update would find no
// motion.
void ColliderSolver::Step5_UpdateOldPositions() {
    validParticleIds_.ForEach([&](LocalId id) {
        particles_[id].oldX = particles_[id].x;
        particles_[id].oldRotation = particles_[id].rotation;
    });
}

bool ColliderSolver::GetDescription(LocalId id, ParticleDescription& description, ParticleInformation mask) const {
    if (!IsValidParticle(id)) {
        QV_LOG_WARNING("Invalid particle id passed to GetDescription: id {}", id);
        return false;
    }
    const ColliderParticleData& particle = particles_[id];
    if (mask & ParticleInformation_Id) description.id = LocalToGlobal(id, ColliderSolverTypeId);
    if (mask & ParticleInformation_Position) description.x = particle.x;
    if (mask & ParticleInformation_Velocity) description.v = particle.v;
    // An inverse mass of 0 reads back as a mass of 0, the same value that makes a collider
    // immovable when it is set.
    if (mask & ParticleInformation_Mass) description.mass = InverseOrZero(particle.invMass);
    if (mask & ParticleInformation_Type) description.type = particle.type;
    if (mask & ParticleInformation_CollisionGroup) description.collisionGroup = particle.collisionGroup;
    // The radius fills the first component and the others are 0; the setter likewise reads the
    // first one back.
    if (mask & ParticleInformation_Radius) description.radius = GetRadius(id);
    if (mask & ParticleInformation_FrictionCoefficient) description.frictionCoefficient = particle.frictionCoefficient;
    if (mask & ParticleInformation_RestitutionCoefficient) {
        description.restitutionCoefficient = particle.restitutionCoefficient;
    }
    // A plain pointer that gives the caller no share in the mesh, so it is good as long as some
    // owner keeps the mesh. It is null for spheres and planes.
    if (mask & ParticleInformation_PolygonMesh) description.polygonMesh = particle.mesh.get();
    if (mask & ParticleInformation_Rotation) description.rotation = particle.rotation;
    if (mask & ParticleInformation_AngularVelocity) description.angularVelocity = particle.angularVelocity;
    // Colliders store no inertia, so zeros are reported.
    if (mask & ParticleInformation_InertiaMoment) description.inertiaMoment = Vector3r();
    return true;
}

bool ColliderSolver::SetDescription(LocalId id, const ParticleDescription& description, ParticleInformation mask,
                                    bool resetKinematicData) {
    if (!IsValidParticle(id)) {
        QV_LOG_WARNING("Invalid particle id passed to SetDescription: id {}", id);
        return false;
    }
    if (!CheckUpdate(description, mask)) return false;
    ColliderParticleData& particle = particles_[id];
    if (mask & ParticleInformation_Position) {
        particle.x = description.x;
        // Moving the old position along hides the jump from the next velocity update. Without it,
        // a jump of 3 in a step of 0.5 would add 6 to the velocity.
        if (resetKinematicData) particle.oldX = description.x;
    }
    if (mask & ParticleInformation_Velocity) particle.v = description.v;
    if (mask & ParticleInformation_Mass) particle.invMass = InverseOrZero(description.mass);
    if (mask & ParticleInformation_CollisionGroup) particle.collisionGroup = description.collisionGroup;
    if (mask & ParticleInformation_Radius) particle.radius = description.radius.x();
    if (mask & ParticleInformation_FrictionCoefficient) particle.frictionCoefficient = description.frictionCoefficient;
    if (mask & ParticleInformation_RestitutionCoefficient) {
        particle.restitutionCoefficient = description.restitutionCoefficient;
    }
    if (mask & ParticleInformation_Rotation) {
        particle.rotation = description.rotation;
        if (resetKinematicData) particle.oldRotation = description.rotation;
    }
    if (mask & ParticleInformation_AngularVelocity) particle.angularVelocity = description.angularVelocity;
    // Bits for fields that a collider cannot change, such as its type and mesh, are passed over
    // without a warning.
    return true;
}

bool ColliderSolver::GetDescription(LocalId id, ConstraintDescription& description, ConstraintInformation mask) const {
    if (!IsValidConstraint(id)) {
        QV_LOG_WARNING("Invalid constraint id passed to GetDescription: id {}", id);
        return false;
    }
    const ColliderConstraintData& capsule = constraints_[id];
    if (mask & ConstraintInformation_Id) description.id = LocalToGlobal(id, ColliderSolverTypeId);
    if (mask & ConstraintInformation_Type) description.type = capsule.type;
    // Copies all three stored ids; entries of the description beyond them keep their values.
    if (mask & ConstraintInformation_ParticleIds)
        std::ranges::copy(capsule.particleIds, description.particleIds.begin());
    if (mask & ConstraintInformation_Radius) description.radius = capsule.radius;
    if (mask & ConstraintInformation_CollisionGroup) description.collisionGroup = capsule.collisionGroup;
    if (mask & ConstraintInformation_FrictionCoefficient) description.frictionCoefficient = capsule.frictionCoefficient;
    if (mask & ConstraintInformation_RestitutionCoefficient) {
        description.restitutionCoefficient = capsule.restitutionCoefficient;
    }
    return true;
}

bool ColliderSolver::SetDescription(LocalId id, const ConstraintDescription& description, ConstraintInformation mask) {
    if (!IsValidConstraint(id)) {
        QV_LOG_WARNING("Invalid constraint id passed to SetDescription: id {}", id);
        return false;
    }
    if (!CheckUpdate(description, mask)) return false;
    ColliderConstraintData& capsule = constraints_[id];
    if (mask & ConstraintInformation_ParticleIds) {
        // The ends are looked up among the particles of all engines, since a capsule may hang on
        // another engine's particles. Nothing has been written yet, so a refusal leaves the
        // capsule as it was.
        const IdArray& ids = description.particleIds;
        if (!allParticles_.IsValidParticle(ids[0]) || !allParticles_.IsValidParticle(ids[1])) {
            QV_LOG_ERROR("Attempted update of constraint with invalid particle id");
            return false;
        }
        capsule.particleIds = {ids[0], ids[1], ids[2]};
    }
    if (mask & ConstraintInformation_Type) capsule.type = description.type;
    WriteContactFields(capsule, description, mask);
    return true;
}

LocalId ColliderSolver::Create(const ParticleDescription& description, ParticleInformation mask) {
    CheckCreated(description, mask);
    ColliderParticleData particle;
    particle.type = GetMaskedType(description, mask);
    if (particle.type == ParticleType_CollisionMesh) {
        if (!(mask & ParticleInformation_PolygonMesh) || !description.polygonMesh) {
            QV_LOG_WARNING("Requested creation of collision mesh particle with null mesh handle");
            throw std::runtime_error("Requested creation of collision mesh particle with null mesh handle");
        }
        // Takes a share in the mesh, so it outlives the caller's own hold on it for as long as the
        // collider needs it.
        particle.mesh = PolygonMesh::FromHandle(description.polygonMesh).shared_from_this();
    } else if (particle.type != ParticleType_CollisionSphere && particle.type != ParticleType_CollisionPlane) {
        QV_LOG_ERROR("Requested creation of unknown particle type");
        throw std::runtime_error("Requested creation of unknown particle type");
    }
    // Type and mesh are already in the record because the setter below does not write them.
    const LocalId id = Store(std::move(particle), particles_, validParticleIds_);
    // Resetting makes the starting pose the old one too; otherwise a collider created at 5 would
    // seem to have come from the origin in its first step. The result needs no check, as the id is
    // live and the coefficients have passed.
    SetDescription(id, description, mask, true);
    return id;
}

LocalId ColliderSolver::Create(const ConstraintDescription& description, ConstraintInformation mask) {
    // A capsule has no position of its own, so it cannot exist without its ends.
    if (!(mask & ConstraintInformation_ParticleIds)) {
        QV_LOG_ERROR("Requested creation of constraint without particle ids");
        throw std::runtime_error("Requested creation of constraint without particle ids");
    }
    if (GetMaskedType(description, mask) != ConstraintType_ColliderCapsule) {
        QV_LOG_ERROR("Requested creation of constraint with unknown constraint type");
        throw std::runtime_error("Requested creation of unknown constraint.");
    }
    CheckCreated(description, mask);
    ColliderConstraintData capsule;
    // A capsule has two ends, so the third id is filled with 0.
    capsule.particleIds = {description.particleIds[0], description.particleIds[1], 0};
    WriteContactFields(capsule, description, mask);
    return Store(capsule, constraints_, validConstraintIds_);
}

void ColliderSolver::RemoveParticle(LocalId id) {
    if (!IsValidParticle(id)) return;
    // The record stays in its slot until the id is used again. The mesh must therefore be released
    // here, or it would be kept alive until then.
    validParticleIds_.Set(id, false);
    particles_[id].mesh.reset();
}

void ColliderSolver::RemoveConstraint(LocalId id) {
    // A capsule owns nothing, so marking its id free is enough.
    if (IsValidConstraint(id)) validConstraintIds_.Set(id, false);
}

}  // namespace Quorvel::Ruvo
