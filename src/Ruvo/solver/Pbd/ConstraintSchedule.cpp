/*
 * Turns a store's constraints into blocks that can run independently of each other. Constraints
 * are coloured into groups without shared particles; separately, particles that constraints link
 * are joined into islands, and whole islands are packed into blocks. The build then sorts by
 * block, group and type, has the store lay out its arrays in that order, and reads the runs off
 * the result. The runs are positions in those arrays, so they hold only until the store changes.
 */
#include "Ruvo/solver/Pbd/ConstraintSchedule.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace Quorvel::Ruvo::PBD {
namespace {

/// Enough constraints for long runs of independent work, and few enough for the first-level cache.
constexpr int BlockSize = 512;

// A constraint joins the first group in which all its particles are still free. The chain (0,1),
// (1,2), (2,3) in slots 0 to 2 gives the groups {0, 2} and {1}.
std::vector<std::vector<LocalId>> ColorConstraints(const ConstraintStore& constraints, std::size_t particleCount) {
    std::vector<std::vector<LocalId>> groups;
    std::vector<std::vector<bool>> takenParticles;
    constraints.GetValidSlots().ForEach([&](LocalId slot) {
        const Span<const LocalId> particles = constraints.GetParticles(slot);
        const auto hasRoom = [&](const std::vector<bool>& taken) {
            return std::ranges::none_of(particles, [&](LocalId particle) { return taken[particle]; });
        };
        const std::size_t group = std::ranges::find_if(takenParticles, hasRoom) - takenParticles.begin();
        if (group == groups.size()) {
            groups.emplace_back();
            takenParticles.emplace_back(particleCount);
        }
        groups[group].push_back(slot);
        for (const LocalId particle : particles) takenParticles[group][particle] = true;
    });
    return groups;
}

/// For each particle, the lowest one that constraints connect it with.
std::vector<LocalId> FindIslands(const ConstraintStore& constraints, std::size_t particleCount) {
    std::vector<LocalId> parents(particleCount);
    std::iota(parents.begin(), parents.end(), 0);
    const auto findRoot = [&](LocalId particle) {
        while (parents[particle] != particle) particle = parents[particle] = parents[parents[particle]];
        return particle;
    };
    constraints.GetValidSlots().ForEach([&](LocalId slot) {
        const Span<const LocalId> particles = constraints.GetParticles(slot);
        for (const LocalId particle : particles) {
            const LocalId a = findRoot(particles[0]), b = findRoot(particle);
            // The lower root wins, so no particle's parent has a higher number than the particle
            // itself. The loop below and `AssignBlocks` depend on this.
            parents[std::max(a, b)] = std::min(a, b);
        }
    });
    // One lookup is enough in ascending order: a parent is lower, so it already holds its root.
    // {0, 0, 1} becomes {0, 0, 0}.
    for (LocalId& parent : parents) parent = parents[parent];
    return parents;
}

/// For each particle, the block of its constraints. Blocks are numbered from 0 without gaps.
std::vector<int> AssignBlocks(const ConstraintStore& constraints, std::size_t particleCount) {
    const std::vector<LocalId> islands = FindIslands(constraints, particleCount);
    std::vector<int> islandSizes(particleCount);
    constraints.GetValidSlots().ForEach(
        [&](LocalId slot) { ++islandSizes[islands[constraints.GetParticles(slot)[0]]]; });

    std::vector<int> blocks(particleCount);
    int block = 0, blockSize = 0;
    for (std::size_t particle = 0; particle < particleCount; ++particle) {
        // The root is the island's lowest particle, so its block is known before the others copy
        // it.
        blocks[particle] = islands[particle] == particle ? block : blocks[islands[particle]];
        blockSize += islandSizes[particle];
        // Islands are never split, so a block may exceed the limit: islands of 300, 300 and 100
        // constraints give blocks of 600 and 100.
        if (blockSize >= BlockSize) {
            ++block;
            blockSize = 0;
        }
    }
    return blocks;
}

struct Entry {
    int block;
    int group;
    ConstraintType type;
    LocalId slot;

    auto GetRunKey() const { return std::tie(block, group, type); }
};

}  // namespace

ConstraintSchedule ConstraintSchedule::Build(ConstraintStore& constraints, std::size_t particleCount) {
    ConstraintSchedule schedule;
    schedule.groups = ColorConstraints(constraints, particleCount);
    const std::vector<int> blocks = AssignBlocks(constraints, particleCount);

    std::vector<Entry> entries;
    for (int group = 0; group < std::ssize(schedule.groups); ++group) {
        for (const LocalId slot : schedule.groups[group]) {
            entries.push_back({blocks[constraints.GetParticles(slot)[0]], group, constraints.GetType(slot), slot});
        }
    }
    // Entries were added group by group in slot order, and a stable sort keeps that order within a
    // run.
    std::ranges::stable_sort(entries, {}, &Entry::GetRunKey);

    std::vector<LocalId> order(entries.size());
    std::ranges::transform(entries, order.begin(), &Entry::slot);
    constraints.Arrange(order);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].block != entries[i - 1].block) schedule.blocks.emplace_back();
        Block& runs = schedule.blocks.back();
        if (runs.empty() || entries[i].GetRunKey() != entries[i - 1].GetRunKey()) {
            runs.push_back(constraints.GetRun(entries[i].slot));
        } else {
            // `Arrange` has put equal keys next to each other in one array, so lengthening the run
            // covers this constraint.
            ++runs.back().count;
        }
    }
    return schedule;
}

}  // namespace Quorvel::Ruvo::PBD
