#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Ruvo/solver/Collision/CollisionObject.h"

namespace Quorvel::Ruvo {

/// The indices of two objects.
using ObjectPair = std::pair<std::uint32_t, std::uint32_t>;

/// The collision objects of a solver in the order of their creation, and an index of them by collision group.
class CollisionObjects {
public:
    explicit CollisionObjects(const SolverManager& solver) : solver_(solver) {}

    std::uint32_t size() const { return static_cast<std::uint32_t>(objects_.size()); }
    const CollisionObject& operator[](std::uint32_t index) const { return *objects_[index]; }
    Ruvo_CollisionGroup GetObjectCollisionGroup(std::uint32_t index) const;

    /// Adds the object for a particle or a constraint, if its type has one.
    template <class Type>
    void AddCollisionObject(GlobalId id, Type type) {
        auto object = CollisionObject::Create(id, type);
        if (!object) return;
        objects_.push_back(std::move(object));
        InvalidateGroups();
    }

    /// Drops the objects whose particle or constraint is gone, in one pass.
    void RemoveInvalidObjects();

    void Clear();

    /// To be called whenever the group of an object may have changed.
    void InvalidateGroups() { objectsByGroup_.clear(); }

    /// Brings the objects and their index up to date for a detection pass.
    void Update(Real collisionTolerance);

    /// In ascending order, as of the last update.
    const std::vector<std::uint32_t>& GetGroupMembers(Ruvo_CollisionGroup group) const;

private:
    void ValidateCollisionObjectsByGroupMap();

    const SolverManager& solver_;
    std::vector<std::unique_ptr<CollisionObject>> objects_;
    std::map<Ruvo_CollisionGroup, std::vector<std::uint32_t>> objectsByGroup_;  ///< Complete, or else empty.
};

}  // namespace Quorvel::Ruvo
