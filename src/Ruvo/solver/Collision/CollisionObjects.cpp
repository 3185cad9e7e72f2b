/*
 * Keeps the collision objects and a lazily built index of them by group; changing the set of
 * objects clears the index, and the next update rebuilds it.
 */
#include "Ruvo/solver/Collision/CollisionObjects.h"

#include <mutex>

#include "NativeTools/ParallelFor.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {

Ruvo_CollisionGroup CollisionObjects::GetObjectCollisionGroup(std::uint32_t index) const {
    const CollisionObject& object = *objects_[index];
    // Particle and constraint ids are looked up separately, so the kind of object decides which
    // group to ask for.
    return object.IsParticle() ? solver_.GetParticleCollisionGroup(object.GetId())
                               : solver_.GetConstraintCollisionGroup(object.GetId());
}

void CollisionObjects::RemoveInvalidObjects() {
    const auto isGone = [&](const std::unique_ptr<CollisionObject>& object) {
        const GlobalId id = object->GetId();
        return !(object->IsParticle() ? solver_.IsValidParticle(id) : solver_.IsValidConstraint(id));
    };
    // Erasing shifts the indices of later objects, which the group index stores.
    if (std::erase_if(objects_, isGone) > 0) InvalidateGroups();
}

void CollisionObjects::Clear() {
    objects_.clear();
    InvalidateGroups();
}

void CollisionObjects::Update(Real collisionTolerance) {
    std::mutex meshMutex;
    ParallelForEach(0, static_cast<int>(size()), [&](int index) {
        CollisionObject& object = *objects_[index];
        // Two objects may hold the same mesh, which their updates change, so meshes take turns
        // while the rest run unlocked.
        std::unique_lock lock(meshMutex, std::defer_lock);
        if (object.GetType() == CollisionObjectType::CollisionMesh) lock.lock();
        object.Update(collisionTolerance, solver_);
    });
    ValidateCollisionObjectsByGroupMap();
}

const std::vector<std::uint32_t>& CollisionObjects::GetGroupMembers(Ruvo_CollisionGroup group) const {
    static const std::vector<std::uint32_t> none;
    const auto members = objectsByGroup_.find(group);
    return members != objectsByGroup_.end() ? members->second : none;
}

void CollisionObjects::ValidateCollisionObjectsByGroupMap() {
    if (!objectsByGroup_.empty()) return;
    // Counting upwards is what leaves each member list in ascending order.
    for (std::uint32_t index = 0; index < size(); ++index)
        objectsByGroup_[GetObjectCollisionGroup(index)].push_back(index);
}

}  // namespace Quorvel::Ruvo
