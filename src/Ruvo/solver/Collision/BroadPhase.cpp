/*
 * Finds pairs of objects that may collide, by three routes: a search group by group with box
 * trees, a plain test of every pair, and a device that works from lookup tables. The first two
 * take a pair when its groups collide and IsCandidate accepts it; the first also wants the reaches
 * to overlap, so it can return fewer pairs. On that route the members of a group are selected
 * once, then each pair of groups is searched in parallel, with the second group as the one looked
 * up.
 */
#include "Ruvo/solver/Collision/BroadPhase.h"

#include "Ruvo/solver/Collision/BoxTree.h"
#include "Ruvo/solver/Collision/NarrowPhase.h"
#include "Ruvo/solver/Collision/TriangularIndex.h"
#include "Ruvo/solver/OpenCL/CollisionDetectionCL.h"
#include "Ruvo/solver/ParallelGather.h"

namespace Quorvel::Ruvo {
namespace {

using Indices = std::vector<std::uint32_t>;

/// A group is cheaper to walk than to build a tree of when it, or the group that it meets, is no larger than this.
constexpr std::size_t SmallGroupSize = 32;

PairKind GetPairKind(const CollisionObject& object) {
    return object.IsParticle() ? PairKind::Others : PairKind::Capsules;
}

// What is not a particle is cast to a capsule, so the types must be checked first: the cast of `b`
// holds only if CanCollide has refused a capsule with anything else.
bool IsCandidate(const CollisionObject& a, const CollisionObject& b) {
    using Capsule = CollisionObjectColliderCapsule;
    if (!NarrowPhase::CanCollide(a.GetType(), b.GetType())) return false;
    return a.IsParticle() || !static_cast<const Capsule&>(a).IsConnectedTo(static_cast<const Capsule&>(b));
}

/// The members of a group that are of one kind and have a place in the world.
Indices SelectMembers(const CollisionObjects& objects, Ruvo_CollisionGroup group, PairKind kind) {
    const Indices& members = objects.GetGroupMembers(group);
    Indices selected;
    ParallelGather(members.size(), selected, [&](std::size_t k, Indices& output) {
        const CollisionObject& object = objects[members[k]];
        // A missing reach differs from an empty one: an object without a reach is kept and later
        // meets everything, while an empty reach drops it.
        const bool isLost = object.GetReach() && object.GetReach()->isEmpty();
        if (GetPairKind(object) == kind && !isLost) output.push_back(members[k]);
    });
    return selected;
}

/// Finds the members of a group that an object may reach.
class GroupSearch {
public:
    // Members without a reach have no box to put in the tree, so they stay in a list that is
    // walked. Both arguments are kept by reference and must outlive the search.
    GroupSearch(const CollisionObjects& objects, const Indices& members, bool useTree)
        : objects_(objects), members_(members) {
        std::vector<BoxTree::Item> items;
        for (const std::uint32_t index : members) {
            if (useTree && objects[index].GetReach())
                items.push_back({*objects[index].GetReach(), index});
            else
                outsideTree_.push_back(index);
        }
        tree_ = BoxTree(std::move(items));
    }

    /// Calls `function(index)` in no particular order.
    template <class Function>
    void ForEachInReach(const CollisionObject& object, Function&& function) const {
        const auto& reach = object.GetReach();
        // An object without a reach walks all members and skips the tree, so none is reported
        // twice.
        for (const std::uint32_t index : reach ? outsideTree_ : members_) {
            const auto& other = objects_[index].GetReach();
            if (!reach || !other || Overlap(*reach, *other)) function(index);
        }
        if (reach) tree_.ForEachOverlap(*reach, function);
    }

private:
    const CollisionObjects& objects_;
    const Indices& members_;
    Indices outsideTree_;
    BoxTree tree_;
};

void ComputeCollisionPairs_ByGroup_BetweenGroups(const CollisionObjects& objects, const Indices& groupA,
                                                 const Indices& groupB, std::vector<ObjectPair>& pairs) {
    if (groupA.empty() || groupB.empty()) return;
    // The same group is recognised by address, so callers must pass one and the same list for it.
    // Then `b < a` keeps each pair once and no object meets itself.
    const bool isSameGroup = &groupA == &groupB;
    const GroupSearch search(objects, groupB, std::min(groupA.size(), groupB.size()) > SmallGroupSize);
    ParallelGather(groupA.size(), pairs, [&](std::size_t k, std::vector<ObjectPair>& output) {
        const std::uint32_t a = groupA[k];
        const std::size_t first = output.size();
        search.ForEachInReach(objects[a], [&](std::uint32_t b) {
            if ((!isSameGroup || b < a) && IsCandidate(objects[a], objects[b])) output.emplace_back(b, a);
        });
        // The tree gives its finds in no set order, so the pairs of this `a` are sorted by `b`.
        // Sorting starts at `first` to leave alone what the output held before.
        const auto found = output.begin() + first;
        if (!std::is_sorted(found, output.end())) std::sort(found, output.end());
    });
}

/// The lower-triangular table of the types that collide, without capsules.
std::vector<char> CreateObjectTypeTable() {
    std::vector<char> table;
    for (std::uint32_t row = 0; row < CollisionObjectTypeCount; ++row) {
        // Rows follow each other without gaps: row 2 starts at entry 3, so its column 1 is entry
        // 4.
        for (std::uint32_t column = 0; column <= row; ++column) {
            const CollisionObjectType a{row}, b{column};
            table.push_back(a != CollisionObjectType::ColliderCapsule && NarrowPhase::CanCollide(a, b));
        }
    }
    return table;
}

}  // namespace

std::vector<ObjectPair> ComputeCollisionPairs_ByGroup(const CollisionObjects& objects,
                                                      const CollisionConstraints& groups, PairKind kind) {
    std::map<Ruvo_CollisionGroup, Indices> selections;
    // The references stay valid while other groups are added, because a std::map doesn't move its
    // elements.
    const auto select = [&](Ruvo_CollisionGroup group) -> const Indices& {
        const auto [selection, isNew] = selections.try_emplace(group);
        if (isNew) selection->second = SelectMembers(objects, group, kind);
        return selection->second;
    };
    std::vector<ObjectPair> pairs;
    for (const auto& [low, high] : groups.GetPairs()) {
        ComputeCollisionPairs_ByGroup_BetweenGroups(objects, select(low), select(high), pairs);
    }
    return pairs;
}

std::vector<ObjectPair> ComputeCollisionPairs(const CollisionObjects& objects, const CollisionConstraints& groups,
                                              PairKind kind) {
    std::vector<Ruvo_CollisionGroup> objectGroups;
    std::vector<ObjectPair> pairs;
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        // Stored before the kind is tested, since later objects look up the group of every earlier
        // one, whatever its kind.
        objectGroups.push_back(objects.GetObjectCollisionGroup(i));
        if (GetPairKind(objects[i]) != kind) continue;
        for (std::uint32_t j = 0; j < i; ++j) {
            if (groups.ShouldCollide(objectGroups[j], objectGroups[i]) && IsCandidate(objects[j], objects[i])) {
                pairs.emplace_back(j, i);
            }
        }
    }
    return pairs;
}

std::vector<ObjectPair> ComputeCollisionPairs_OpenCL(const CollisionObjects& objects,
                                                     const CollisionConstraints& groups, CollisionDetectionCL& device) {
    PairFilter byGroup, byType{CreateObjectTypeTable(), {}};
    std::map<Ruvo_CollisionGroup, std::uint32_t> groupIndex;
    groups.CreateCollidingGroupTable(byGroup.table, groupIndex);

    // The groups that are in no pair share one more row, of zeros.
    const auto unpaired = static_cast<std::uint32_t>(groupIndex.size());
    // Ends the table where the row after `unpaired` would start; resize fills the new entries with
    // 0, so these groups collide with nothing.
    byGroup.table.resize(GetTriangularIndex(unpaired + 1, 0));
    for (std::uint32_t index = 0; index < objects.size(); ++index) {
        const auto row = groupIndex.find(objects.GetObjectCollisionGroup(index));
        byGroup.indices.push_back(row != groupIndex.end() ? row->second : unpaired);
        byType.indices.push_back(static_cast<std::uint32_t>(objects[index].GetType()));
    }
    return device.ComputeCollisionPairsNonCapsules(byGroup, byType);
}

}  // namespace Quorvel::Ruvo
