#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// The unordered pairs of collision groups that collide. A group collides with itself only if it is paired with itself.
class CollisionConstraints {
public:
    using Group = Ruvo_CollisionGroup;
    using GroupPair = std::pair<Group, Group>;

    void AddCollidingGroupPair(Group a, Group b) { groupPairs_.insert(Order(a, b)); }
    void RemoveCollidingGroupPair(Group a, Group b) { groupPairs_.erase(Order(a, b)); }
    bool ShouldCollide(Group a, Group b) const { return groupPairs_.contains(Order(a, b)); }
    void Clear() { groupPairs_.clear(); }

    /// Each with its lower group first.
    const std::set<GroupPair>& GetPairs() const { return groupPairs_; }

    /// Numbers the paired groups as they appear, and gives the lower-triangular table of which numbers collide.
    void CreateCollidingGroupTable(std::vector<char>& table, std::map<Group, std::uint32_t>& groupIndex) const;

private:
    static GroupPair Order(Group a, Group b) { return std::minmax(a, b); }

    std::set<GroupPair> groupPairs_;
};

}  // namespace Quorvel::Ruvo
