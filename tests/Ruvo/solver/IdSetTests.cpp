/*
 * Tests the containers that hold ids: sets of ranges, sets of global ids split by engine, and the
 * map of free and used slots. The range set is compared with a std::set after each random change,
 * while the others follow short fixed sequences.
 */
#include <random>
#include <set>

#include "Ruvo/solver/Ids/GlobalIdSet.h"
#include "Ruvo/solver/Ids/ValidIdsMap.h"
#include "SolverTestTools.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using testing::ElementsAre;
using Ranges = OrderedRangesSet<unsigned>;

void ExpectSame(const Ranges& set, const std::set<unsigned>& expected) {
    std::vector<unsigned> walked, indexed;
    set.ForEach([&](unsigned id) { walked.push_back(id); });
    for (unsigned i = 0; i < set.Size(); ++i) indexed.push_back(set[i]);
    ASSERT_EQ(walked, std::vector(expected.begin(), expected.end()));
    ASSERT_EQ(indexed, walked);
    for (unsigned id = 0; id < 50; ++id) ASSERT_EQ(set.Contains(id), expected.contains(id));
    // Bounds must rise strictly, so empty ranges and ranges that touch without being merged both
    // fail here.
    ASSERT_EQ(std::ranges::adjacent_find(set.GetBounds(), std::greater_equal()), set.GetBounds().end());
}

TEST(OrderedRangesSet, AgreesWithAPlainSetUnderRandomChanges) {
    std::mt19937 random(1);
    Ranges set;
    std::set<unsigned> expected;
    for (int change = 0; change < 2000; ++change) {
        const bool add = random() % 2, atOnce = random() % 2;
        Ranges operand;
        for (int count = random() % 4; count > 0; --count) {
            // The end may be first - 1, a reversed range that must change nothing. Starting at 1
            // keeps that end from wrapping below 0.
            const unsigned first = random() % 40 + 1, end = first + random() % 6 - 1;
            for (unsigned id = first; id < end; ++id) add ? void(expected.insert(id)) : void(expected.erase(id));
            if (atOnce) operand.AddRange(first, end);
            if (!atOnce) add ? set.AddRange(first, end) : set.RemoveRange(first, end);
        }
        // When the ranges were applied one by one, the operand is empty and this must have no
        // effect.
        add ? set.AddAll(operand) : set.RemoveAll(operand);
        ASSERT_NO_FATAL_FAILURE(ExpectSame(set, expected)) << "change " << change;
    }
    // The set is its own operand here, so it shrinks while it is being read.
    set.RemoveAll(set);
    ExpectSame(set, {});
}

TEST(GlobalIdSet, ListsEnginesInOrderOfArrivalAndDropsEmptyOnes) {
    const GlobalId collider = LocalToGlobal(5, ColliderSolverTypeId);
    GlobalIdSet<ParticleSet> set, other;
    // Joining an empty set must not count as the arrival of its engine, or 3 and 7 would come
    // before the collider.
    set.JoinLocal(LocalIdSet<ParticleSet>(PBDSolverTypeId));
    for (const GlobalId id : {collider, 7u, 3u}) set.Add(id);
    EXPECT_THAT((std::vector{set[0], set[1], set[2]}), ElementsAre(collider, 3, 7));
    EXPECT_THAT([&] { set[3]; }, Raises("Global id set: index out of bounds."));

    other.Add(4);
    other.Add(collider);
    EXPECT_EQ(set.Join(other).Size(), 4u);
    // Taking away 4 and the collider leaves 3 and 7, both of one engine.
    EXPECT_EQ(set.Subtract(other).SplitBySolver().size(), 1u);
    EXPECT_TRUE(set.Contains(7) && !set.Contains(4) && !set.Contains(collider));

    other.Remove(4);
    other.Remove(4);
    EXPECT_EQ(other.SplitBySolver().size(), 1u);
    EXPECT_EQ(set.Subtract(set).Size(), 0u);
}

TEST(GlobalId, RefusesPartsThatDoNotFit) {
    // Thirty bits of local id and two of engine type fill the whole number.
    EXPECT_EQ(LocalToGlobal(0x3FFFFFFF, 3), 0xFFFFFFFF);
    EXPECT_THAT([] { LocalToGlobal(0x40000000, 0); }, Raises("Local id or solver id exceeds available range."));
    EXPECT_THAT([] { LocalToGlobal(0, 4); }, Raises("Local id or solver id exceeds available range."));
}

TEST(ValidIdsMap, HandsOutTheLowestFreeSlot) {
    ValidIdsMap map;
    for (int i = 0; i < 5; ++i) map.Acquire();
    for (const LocalId id : {2, 0, 4}) map.Set(id, false);
    // Slot 3 is the highest in use, so four slots remain.
    EXPECT_EQ(map.Trim(), 4u);
    EXPECT_THAT((std::vector{map.Acquire(), map.Acquire(), map.Acquire(), map.Acquire()}), ElementsAre(0, 2, 4, 5));

    const AssertionCounter assertions;
    // Six slots exist by now, so 6 is the first id out of range.
    EXPECT_THROW(map.Set(6, true), std::logic_error);
    EXPECT_EQ(assertions.LastExpression(), "id < idsMap_.size()");
}

}  // namespace
}  // namespace Quorvel::Ruvo
