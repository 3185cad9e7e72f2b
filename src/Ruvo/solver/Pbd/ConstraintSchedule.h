#pragma once

#include <cstddef>
#include <vector>

#include "Ruvo/solver/Pbd/ConstraintStore.h"

namespace Quorvel::Ruvo::PBD {

/// The order in which constraints are projected.
///
/// The result of a pass is defined by the groups, which run one after another and within which no two constraints
/// share a particle. Hair, however, is thousands of strands that share nothing at all. So whole strands are gathered
/// into blocks, and one thread takes a block through every group of every pass while it is in the cache. That gives
/// the same bits as going group by group over everything, without a barrier after each.
struct ConstraintSchedule {
    /// Constraints that share no particle with any other block's, as runs in group order. No run spans two groups.
    using Block = std::vector<ConstraintRun>;

    /// The slots of each group, ascending: a first-fit colouring in slot order.
    std::vector<std::vector<LocalId>> groups;
    std::vector<Block> blocks;

    /// Schedules all constraints of a store, and lays them out there in the order in which they run.
    static ConstraintSchedule Build(ConstraintStore& constraints, std::size_t particleCount);
};

}  // namespace Quorvel::Ruvo::PBD
