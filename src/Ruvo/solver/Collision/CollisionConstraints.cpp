/*
 * Turns the set of colliding group pairs into a dense table that is looked up by small group
 * numbers instead of by group.
 */
#include "Ruvo/solver/Collision/CollisionConstraints.h"

#include "Ruvo/solver/Collision/TriangularIndex.h"

namespace Quorvel::Ruvo {

void CollisionConstraints::CreateCollidingGroupTable(std::vector<char>& table,
                                                     std::map<Group, std::uint32_t>& groupIndex) const {
    table.clear();
    groupIndex.clear();
    const auto number = [&](Group group) {
        return groupIndex.try_emplace(group, static_cast<std::uint32_t>(groupIndex.size())).first->second;
    };
    for (const auto& [low, high] : groupPairs_) {
        const std::uint32_t lowIndex = number(low), highIndex = number(high);
        // Growing by whole rows keeps the entries set so far; two groups need three of them,
        // (0,0), (1,0) and (1,1).
        table.resize(GetTriangularIndex(groupIndex.size(), 0));
        table[GetTriangularIndex(lowIndex, highIndex)] = 1;
    }
}

}  // namespace Quorvel::Ruvo
