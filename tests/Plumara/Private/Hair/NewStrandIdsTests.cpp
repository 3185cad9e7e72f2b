#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

TestHair MakeHair(const std::vector<StrandId>& ids) {
    TestHair hair = TestHair::Uniform(static_cast<int>(ids.size()), 3);
    hair.WithIds(ids);
    return hair;
}

// Where a share lacks nothing, new strands take the ids that the store gives them, and the way that a share follows
// the store's chains gives the same ids: a wanted id that an old strand holds, one that two new strands want, the next
// link of a chain that a new strand wants, and no id at all.
TEST(NewStrandIds, FollowTheStoresChainsOfRehashes) {
    const std::vector<StrandId> old = {10, 20, RehashStrandId(30)};
    const std::vector<StrandId> wanted = {20, 20, RehashStrandId(20), 30, StrandIdInvalid, 40, 30};
    TestHair stored = MakeHair(std::vector<StrandId>(old.size() + wanted.size(), StrandIdInvalid));
    stored.SetStrandIds(0, static_cast<int>(old.size()), old.data());
    TestHair followed = stored;

    const std::vector<int> sources = {0, 0, 1, 1, 1, 2, 2};
    EXPECT_TRUE(SetNewStrandIds(stored, static_cast<int>(old.size()), sources, wanted).empty());
    const AbsentStrands unheld = AbsentStrands::FromOrder({{3, 12345}});
    const AbsentStrands held = SetNewStrandIds(followed, static_cast<int>(old.size()), sources, wanted, &unheld);
    EXPECT_EQ(held.inOrder, unheld.inOrder);
    EXPECT_THAT(ToVector(followed.ReadStrandIds()), testing::ElementsAreArray(ToVector(stored.ReadStrandIds())));
    EXPECT_EQ(stored.ReadStrandIds()[4], RehashStrandId(RehashStrandId(20)));
}

/// An operator of a stack: Symmetry, or Propagation of that id.
constexpr int Mirror = 0;

/// For each strand's id, how it came to be: its root and each operator's step.
using Lineages = std::map<StrandId, std::string>;

/// Runs the stack on straight strands of the given root ids, leaving out those of `absent`, as a share that the
/// whole hair of all those roots holds.
Lineages RunStack(const std::vector<StrandId>& roots, const std::vector<StrandId>& absent, Span<const int> stack,
                  bool knowsAbsent = true) {
    std::vector<StrandId> shown;
    for (const StrandId root : roots)
        if (!std::ranges::binary_search(absent, root)) shown.push_back(root);
    TestHair hair = MakeHair(shown);
    Lineages lineages;
    for (const StrandId root : shown) lineages[root] = std::to_string(root);
    std::shared_ptr<const AbsentStrands> absentStrands =
        knowsAbsent ? std::make_shared<const AbsentStrands>(FindAbsentStrands(roots, shown)) : nullptr;
    for (const int op : stack) {
        const std::vector<StrandId> inputIds = ToVector(hair.ReadStrandIds());
        if (op == Mirror) {
            Symmetry symmetry;
            symmetry.absent = absentStrands;
            TestHair output;
            std::vector<int> mirrored;
            symmetry.Apply(hair, output, nullptr, true, &mirrored);
            for (std::size_t image = 0; image < mirrored.size(); ++image)
                lineages[output.ReadStrandIds()[static_cast<int>(inputIds.size() + image)]] =
                    lineages[inputIds[mirrored[image]]] + " mirrored";
            absentStrands = symmetry.absentAfter;
            hair = output;
            continue;
        }
        Propagator propagator;
        propagator.SetParameterValue(Propagator::RootGenerationMethod,
                                     static_cast<int>(Propagator::GenerationMethod::Uniform));
        propagator.SetParameterValue(Propagator::CountPerStrand, true);
        propagator.SetParameterValue(Propagator::RootCount, 2);
        propagator.SetParameterValue(Propagator::OperatorId, op);
        propagator.absent = absentStrands;
        propagator.Apply(&hair, nullptr);
        std::map<StrandId, int> sides;
        for (std::size_t side = 0; side < propagator.rootBaseStrandIds_.size(); ++side) {
            const StrandId base = propagator.rootBaseStrandIds_[side];
            lineages[hair.ReadStrandIds()[static_cast<int>(inputIds.size() + side)]] =
                lineages[base] + " side " + std::to_string(op) + "." + std::to_string(sides[base]++);
        }
        absentStrands = propagator.absentAfter;
    }
    return lineages;
}

/// The strands of the share that hold another id than the whole hair's strand of the same lineage.
std::vector<std::string> FindStrays(const Lineages& share, const Lineages& whole) {
    std::vector<std::string> strays;
    for (const auto& [id, lineage] : share) {
        const auto found = whole.find(id);
        if (found == whole.end() || found->second != lineage) strays.push_back(lineage);
    }
    return strays;
}

// A new strand whose hashed id another strand holds takes the next free id of its chain. In a share that lacks the
// holder, or the strand that the holder comes from, a new strand takes the ids that it takes in the whole hair: the
// share knows the ids of the whole hair's strands that it lacks at each step, those that the stack's operators add for
// them too. In each stack the root P, which the share holds, has a strand that wants the id of a strand of the root Y,
// which it lacks: the second side of P's first side wants the id of Y's second first side; the second side of P the
// image of Y; the image of P's second side Y's second side; the image of P's image the image of Y, which is P's image;
// and a side strand of Y, which stands before P, the id that P's first side strand wants.
TEST(NewStrandIds, NameTheNewStrandsOfAShareAsTheWholeHairNamesThemThroughAStack) {
    struct Case {
        const char* name;
        StrandId p, y;
        std::vector<int> stack;
        bool isYFirst = false;
    };
    const Case cases[] = {
        {"two propagations", 135, 494748, {7, 8}},
        {"symmetry, propagation", 4349, 923536, {Mirror, 7}},
        {"propagation, symmetry", 1623, 974625, {7, Mirror}},
        {"two symmetries", 3, HashMix32(3), {Mirror, Mirror}},
        {"three propagations", 135, 494748, {7, 8, 9}},
        {"a propagation whose side strands of Y, before P, want the id of one of P's", 11486, 8866, {7}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<StrandId> roots = test.isYFirst ? std::vector<StrandId>{1, test.y, 2, test.p, 4'000'000}
                                                          : std::vector<StrandId>{1, test.p, 2, test.y, 4'000'000};
        const std::vector<StrandId> absent = {test.y};
        const Lineages whole = RunStack(roots, {}, test.stack);
        const Lineages share = RunStack(roots, absent, test.stack);
        ASSERT_EQ(share.size() * 5, whole.size() * 4);
        EXPECT_THAT(FindStrays(share, whole), testing::IsEmpty());
        EXPECT_THAT(FindStrays(RunStack(roots, absent, test.stack, false), whole), testing::Not(testing::IsEmpty()))
            << "without the ids that it lacks, the share names a strand otherwise";
    }
}

/// The copies of a Multiplier of `copies`, by id, each as its root and number, of the roots less those of `absent`: a
/// share that shows `shownCopies` of each and, where it `knowsAbsent`, names its copies as the whole hair does.
Lineages MultiplyShare(const std::vector<StrandId>& roots, const std::vector<StrandId>& absent, int copies,
                       int shownCopies, bool knowsAbsent = true) {
    std::vector<StrandId> shown;
    for (const StrandId root : roots)
        if (!std::ranges::binary_search(absent, root)) shown.push_back(root);
    const TestHair input = MakeHair(shown);
    Multiplier multiplier;
    multiplier.copies = shownCopies;
    if (knowsAbsent) {
        multiplier.absent = std::make_shared<const AbsentStrands>(FindAbsentStrands(roots, shown));
        multiplier.wholeCopies = copies;
    }
    TestHair output;
    multiplier.Apply(&input, &output, nullptr);
    Lineages lineages;
    for (int strand = 0; strand < output.GetStrandCount(); ++strand)
        lineages[output.ReadStrandIds()[strand]] =
            std::to_string(shown[strand / shownCopies]) + " copy " + std::to_string(strand % shownCopies);
    return lineages;
}

// A Multiplier names copy k of a strand by the hash of its id and k; the third copy of the root 5985 wants the id that
// the first copy of 20630 wants, and takes it, standing before it. A share that lacks 5985, or shows two copies of
// each root, lacks the holder, and names the copy of 20630 as the whole hair does only where it counts the copies
// that it lacks, which then stand for the strands that they come from.
TEST(NewStrandIds, NameTheCopiesOfAShareAsTheWholeHairNamesThem) {
    constexpr StrandId Y = 5985, P = 20630;
    ASSERT_EQ(StrandIdHashFunction(Y, 2), StrandIdHashFunction(P, 0));
    const std::vector<StrandId> roots = {1, Y, 2, P, 4'000'000};
    const Lineages whole = MultiplyShare(roots, {}, 3, 3);
    ASSERT_EQ(whole.size(), 15u);
    struct Case {
        const char* name;
        std::vector<StrandId> absent;
        int shownCopies;
    };
    for (const Case& c : {Case{"a root lacked", {Y}, 3}, Case{"fewer copies shown", {}, 2}, Case{"both", {1, Y}, 2}}) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(FindStrays(MultiplyShare(roots, c.absent, 3, c.shownCopies), whole), testing::IsEmpty());
        EXPECT_THAT(FindStrays(MultiplyShare(roots, c.absent, 3, c.shownCopies, false), whole),
                    testing::ElementsAre(std::to_string(P) + " copy 0"));
    }
}

// Naming a share's new strands asks for every strand of the whole hair, so the ids are kept until anything that they
// come from changes: the strands before the new ones, their sources or wanted ids, the strands that the share lacks
// (even with the same ids: another list may stand for another whole hair), or what names the new strands of those.
TEST(NewStrandIds, AreKeptUntilWhatTheyComeFromChanges) {
    const std::vector<StrandId> old = {10, 20};
    // The first absent new strand comes before the share's first new strand and takes the id that it wants.
    const auto absent = std::make_shared<const AbsentStrands>(AbsentStrands::FromOrder({{0, 5}, {2, 6}}));
    const std::vector<AbsentStrand> absentNew = {{0, 30}, {2, 31}};
    const std::vector<int> sources = {0, 1};
    const std::vector<StrandId> wanted = {30, 6};
    const auto makeHair = [&](Span<const StrandId> before) {
        TestHair hair = MakeHair(std::vector<StrandId>(before.size() + wanted.size(), StrandIdInvalid));
        hair.SetStrandIds(0, before.size(), before.data());
        return hair;
    };
    TestHair fresh = makeHair(old);
    const AbsentStrands after = SetNewStrandIds(fresh, 2, sources, wanted, absent.get(), absentNew);
    const std::vector<StrandId> named = ToVector(fresh.ReadStrandIds());
    ASSERT_THAT(named, testing::ElementsAre(10, 20, RehashStrandId(30), RehashStrandId(6)));

    NewStrandIdCache cache;
    int namings = 0;
    const auto name = [&](TestHair& hair, const std::shared_ptr<const AbsentStrands>& strands,
                          Span<const StrandId> wants, std::vector<std::uint64_t> key) {
        return cache.Set(hair, 2, sources, wants, strands, std::move(key), [&] {
            ++namings;
            return absentNew;
        });
    };
    TestHair first = makeHair(old);
    const std::shared_ptr<const AbsentStrands> kept = name(first, absent, wanted, {1});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->inOrder, after.inOrder);
    EXPECT_EQ(ToVector(first.ReadStrandIds()), named);

    struct Change {
        const char* name;
        std::vector<StrandId> before, wanted;
        std::shared_ptr<const AbsentStrands> absent;
        std::vector<std::uint64_t> key;
        int namings;
    };
    const std::vector<StrandId> otherWanted = {30, 7};
    const Change changes[] = {
        {"nothing", old, wanted, absent, {1}, 0},
        {"the strands before", {10, 21}, wanted, absent, {1}, 1},
        {"the wanted ids", old, otherWanted, absent, {1}, 1},
        {"the absent strands", old, wanted, std::make_shared<const AbsentStrands>(*absent), {1}, 1},
        {"the key", old, wanted, absent, {2}, 1},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        name(first, absent, wanted, {1});
        namings = 0;
        TestHair hair = makeHair(change.before);
        const std::shared_ptr<const AbsentStrands> result = name(hair, change.absent, change.wanted, change.key);
        EXPECT_EQ(namings, change.namings);
        TestHair expected = makeHair(change.before);
        EXPECT_EQ(result->inOrder,
                  SetNewStrandIds(expected, 2, sources, change.wanted, change.absent.get(), absentNew).inOrder);
        EXPECT_EQ(ToVector(hair.ReadStrandIds()), ToVector(expected.ReadStrandIds()));
    }

    // With none absent, the store names them, and nothing is kept.
    TestHair whole = makeHair(old);
    EXPECT_FALSE(name(whole, nullptr, wanted, {1}));
    EXPECT_THAT(ToVector(whole.ReadStrandIds()), testing::ElementsAre(10, 20, 30, 6));
}

}  // namespace
}  // namespace Quorvel::Plumara
