/*
 * Checks that strand ids stay unique in a list, that the map from id to index mirrors the list,
 * and that the hashes and the CRC give fixed values. An id list and its map go through the calls
 * as a pair, and the tests compare them with a plain model: a one-strand-at-a-time loop for
 * collisions, a std::map for the lookup table. Random input uses fixed seeds, so a failing round
 * can be repeated.
 */
#include <gmock/gmock.h>

#include <map>
#include <random>

#include "Plumara/Private/Hair/Crc32.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel::Plumara {
namespace {

using testing::ElementsAre;

struct IdList {
    explicit IdList(int count) { ResizeStrandIds(ids, map, count); }

    void Set(int first, Span<const StrandId> newIds) { UpdateStrandIdsAndMapping(ids, map, first, newIds); }

    // Equal sizes rule out stale map entries, and a repeated id fails because the map can name
    // just one of its indices.
    bool IsConsistent() const {
        int mappedCount = 0;
        for (int i = 0; i < std::ssize(ids); ++i) {
            if (ids[i] == StrandIdInvalid) continue;
            if (map.Find(ids[i]) != i) return false;
            ++mappedCount;
        }
        return map.size() == mappedCount && map.Find(StrandIdInvalid) == StrandIdMap::NotFound;
    }

    Core::Array<StrandId> ids;
    StrandIdMap map;
};

/// The collision rule without any shortcut: every chain is walked from its start.
void SetIdsSlowly(std::vector<StrandId>& ids, int first, const std::vector<StrandId>& newIds) {
    const auto rangeEnd = ids.begin() + first + newIds.size();
    for (size_t k = 0; k < newIds.size(); ++k) {
        const auto strand = ids.begin() + first + k;
        // A missing id falls back on the id that the range's first strand holds at this moment, or
        // on 0. Two missing ids on a list without ids give 0, then HashMix32(0), as the first
        // strand already holds 0.
        StrandId id = newIds[k] != StrandIdInvalid ? newIds[k] : ids[first] != StrandIdInvalid ? ids[first] : 0;
        // Without this exit the search below would find the strand itself as holder and rehash an
        // id that is already right.
        if (id == *strand) continue;
        for (auto holder = std::ranges::find(ids, id); holder != ids.end(); holder = std::ranges::find(ids, id)) {
            // A later strand of the range gives up its id, as it is about to get a new one; any
            // other holder forces a rehash.
            if (holder > strand && holder < rangeEnd) {
                *holder = StrandIdInvalid;
            } else {
                id = HashMix32(id);
            }
        }
        *strand = id;
    }
}

TEST(StrandIdTest, HashesKeepTheValuesThatScenesRelyOn) {
    EXPECT_EQ(HashMix32(12345), 0xb6523c53);
    EXPECT_EQ(HashMix64(12345), 0x6a484838548f8a63u);
    EXPECT_EQ(StrandIdHashFunction(7, 9), 0x9fa5e60u);
    EXPECT_EQ(StrandIdHashFunction(7, 0xF0000000, -2), 0x8ca85f61);
}

TEST(StrandIdTest, CollisionsAreRehashedAndSwapsAreNot) {
    IdList list(3);
    list.Set(0, {10, 11, 12});
    list.Set(0, {11, 10});
    EXPECT_THAT(list.ids, ElementsAre(11, 10, 12));
    list.Set(0, {12});
    // Strand 2 holds 12 and lies outside the range, so strand 0 gets the hash instead.
    EXPECT_THAT(list.ids, ElementsAre(HashMix32(12), 10, 12));
    EXPECT_TRUE(list.IsConsistent());

    const Testing::AssertionCounter assertions;
    EXPECT_THROW(list.Set(2, {1, 2}), std::logic_error);
    EXPECT_THROW(list.Set(-1, {1}), std::logic_error);
    EXPECT_EQ(assertions.LastExpression(), "firstStrandIndex + count <= int( strandIds.size() )");
}

TEST(StrandIdTest, ResumingChainsGivesTheSameIdsAsWalkingThem) {
    constexpr int StrandCount = 40;
    // 1 and its two hashes lie on one chain, so collisions run several steps deep.
    const StrandId pool[] = {0, 1, 2, HashMix32(1), HashMix32(HashMix32(1)), StrandIdInvalid};
    std::mt19937 random(3);
    IdList list(StrandCount);
    std::vector<StrandId> expected(StrandCount, StrandIdInvalid);
    for (int round = 0; round < 400; ++round) {
        const int first = random() % StrandCount;
        // The length runs from 0 to StrandCount - first, so empty ranges can occur and none passes
        // the end.
        std::vector<StrandId> newIds(random() % (StrandCount - first + 1));
        for (StrandId& id : newIds)
            id = random() % 4 ? pool[random() % std::size(pool)] : expected[random() % StrandCount];
        list.Set(first, newIds);
        SetIdsSlowly(expected, first, newIds);
        ASSERT_THAT(list.ids, testing::ElementsAreArray(expected)) << round;
        ASSERT_TRUE(list.IsConsistent()) << round;
    }
}

TEST(StrandIdTest, EqualIdsBecomeUniqueEvenWhenTheHashGoesInCircles) {
    // Rehashing this id gives it back, so a plain walk such as SetIdsSlowly would not end.
    constexpr StrandId FixedPoint = 215829462;
    ASSERT_EQ(HashMix32(FixedPoint), FixedPoint);
    for (const StrandId id : {FixedPoint, StrandIdInvalid}) {
        IdList list(100'000);
        for (int repeat = 0; repeat < 2; ++repeat) list.Set(0, std::vector<StrandId>(100'000, id));
        EXPECT_EQ(list.map.size(), 100'000);
        EXPECT_TRUE(list.IsConsistent());
    }
}

TEST(StrandIdTest, ResizingAndDeletingKeepTheMapInStep) {
    IdList list(5);
    list.Set(0, {10, 11, 12, 13, 14});
    // Shrinking drops 13 and 14, growing adds a strand without an id, and the deletion moves the
    // rest down by one.
    ResizeStrandIds(list.ids, list.map, 3);
    ResizeStrandIds(list.ids, list.map, 4);
    DeleteStrandIdByIndex(list.ids, list.map, 0);
    EXPECT_THAT(list.ids, ElementsAre(11, 12, StrandIdInvalid));
    EXPECT_TRUE(list.IsConsistent());
    ResizeStrandIds(list.ids, list.map, 0);
    EXPECT_TRUE(list.map.empty());
}

/// A long range on a list without ids is mapped on many threads when its ids are unique; any repeat or missing id must
/// give what the one-at-a-time rule gives, which ranges too short for threads still follow.
TEST(StrandIdTest, LongRangesOnAListWithoutIdsFollowTheRule) {
    constexpr int Count = 40'000;
    constexpr int ShortRange = 4'000;
    std::vector<StrandId> unique(Count);
    for (int k = 0; k < Count; ++k) unique[k] = HashMix32(k);
    std::vector<StrandId> repeated = unique;
    repeated[Count - 1] = repeated[5];
    repeated[20'000] = repeated[30'000];
    std::vector<StrandId> missing = unique;
    // Index 1,000 is in the first short range too, so both lists fall back on the id of strand 0.
    missing[1'000] = StrandIdInvalid;
    for (const auto& newIds : {unique, repeated, missing}) {
        IdList list(Count);
        list.Set(0, newIds);
        IdList expected(Count);
        for (int first = 0; first < Count; first += ShortRange)
            expected.Set(first, Span(newIds).subspan(first, ShortRange));
        EXPECT_THAT(list.ids, testing::ElementsAreArray(expected.ids));
        EXPECT_EQ(list.map.size(), Count);
        EXPECT_TRUE(list.IsConsistent());
    }
    IdList list(Count);
    list.Set(0, unique);
    EXPECT_THAT(list.ids, testing::ElementsAreArray(unique));
}

TEST(StrandIdMapTest, AgreesWithAnOrderedMap) {
    std::mt19937 random(1);
    StrandIdMap map;
    std::map<StrandId, int> expected;
    for (int step = 0; step < 20'000; ++step) {
        // With 200 ids at most, entries are overwritten, erased and looked up while absent many
        // times over.
        const StrandId id = HashMix32(random() % 200);
        ASSERT_EQ(map.Find(id), expected.contains(id) ? expected[id] : StrandIdMap::NotFound);
        if (random() % 2) {
            map.Set(id, expected[id] = step);
        } else {
            map.Erase(id);
            expected.erase(id);
        }
        ASSERT_EQ(map.size(), std::ssize(expected));
    }
}

TEST(Crc32Test, IsTheStandardOneAndCanBeContinued) {
    EXPECT_EQ(CalculateCrc32("123456789", 9), 0xCBF43926);
    // A length of 0 hands the running value on, even with a null pointer.
    EXPECT_EQ(CalculateCrc32("bc", 2, CalculateCrc32(nullptr, 0, CalculateCrc32("a", 1))), CalculateCrc32("abc", 3));
}

}  // namespace
}  // namespace Quorvel::Plumara
