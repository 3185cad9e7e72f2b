/*
 * Checks that a delta of hair edits survives its two stored forms, a flat list of keyed values and
 * a stream of numbered chunks. The tests write input by hand or record edits, load it into a
 * GuidesDelta, and compare what that writes out again or what it does to a set of guides. Results
 * of chunk loads are mostly checked through the value list as well, since it is easier to spell
 * out. Data of older versions has to come out in the form of version 10. Damaged input has to
 * leave a delta that can still be applied, composed and written.
 */
#include <climits>

#include "DeltaTestKit.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/MemoryStream.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using Values = std::vector<ValueList::Value>;

/// The bytes of one chunk.
template <class... T>
std::string MakeChunk(ChunkId id, const T&... values) {
    MemoryStream memory;
    {
        // The chunk object ends with the inner braces, before `bytes` is read, so whatever is
        // written on closing it is part of the result.
        const auto chunk = memory.Writer()->BeginChunk(id);
        (WriteValue(*chunk, values), ...);
    }
    return memory.bytes;
}

// Goes in front of the other chunks, because the version decides how those after it are read: the
// same flag bytes give different hidden strands in versions 2 and 3.
std::string MakeVersionChunk(int version) {
    return MakeChunk(0x2849, version);
}

// The value list holds ids as int, but an id can be larger than INT_MAX and then turns negative:
// 3404558323 is stored as -890408973.
int Stored(StrandId id) {
    return static_cast<int>(id);
}

// Gives each test a fresh mesh, six guides with the ids 100 to 105 and an empty delta. Both Load
// helpers expect success, so a test whose input must fail, or may fail, calls GuidesDelta::Load
// itself.
class DeltaPersistence : public Test {
protected:
    void Load(const Values& values) {
        ValueList list(values);
        EXPECT_TRUE(delta.Load(list));
    }

    // The temporary stream lives until the end of this statement, so the delta has to take all it
    // needs from the reader during the call.
    void Load(const std::string& chunks) { EXPECT_TRUE(delta.Load(*MemoryStream(chunks).Reader())); }

    /// Holds every kind of record.
    GuidesDelta MakeBusyDelta(bool multiResolution) const {
        // The fixed seed gives the same edits on each run, so an index or trial number in a
        // failure message leads back to the same data.
        std::mt19937 random(3);
        TestHair edited = guides;
        Bend(edited, 0, {1, 0, 0});
        for (int stroke = 0; stroke < 8; ++stroke) EditRandomly(edited, mesh, random);
        GuidesDelta busy = Diff(guides, edited, multiResolution);
        // The rename and the root change are recorded by hand on top of the random edits, so these
        // two records are there whatever the random strokes did. Id 100 is the first guide.
        busy.SetChannelName(0, L"renamed", true);
        busy.ModifyRoot(100, 1, Vector3f(1, 0, 0), 1);
        return busy;
    }

    /// All that the host does with a delta that it has loaded.
    void Use(GuidesDelta& loaded) const {
        // Starts from a copy, so that the loaded delta is composed with itself: the ids and
        // channels of a damaged delta then meet their own equals. Writing the total last also
        // covers the state that the change to single resolution leaves.
        GuidesDelta total = loaded;
        Applied(loaded, guides, &mesh);
        total.Compose(loaded, &mesh);
        total.ChangeToSingleResolution(guides, &mesh);
        ToValues(total);
    }

    // The mesh has to be declared before the guides, whose initializer reads it. The guides are
    // not const because one test replaces them.
    const TestMesh mesh = TestMesh::Sphere(5, 6, 4);
    TestHair guides = MakeGuides(mesh, 6);
    GuidesDelta delta;
    const Vector3f zero, up{0, 0, 1}, corner{1, 0, 0};
};

// Pins the written form, since saved lists depend on it. A key is mostly followed by a count and
// that many records. In "cg" a record is the face, the first vertex, the number of vertices and
// the weights, so 4, 0, 2 takes both points of "cv". In "rm" a flag stands before each optional
// part: strand 5 has 0 for no face, then 1 and a vector, while strand 6 has 1 and face 9, then 0
// for no vector.
TEST_F(DeltaPersistence, TheValueListHasItsFixedLayout) {
    EXPECT_EQ(ToValues(GuidesDelta(guides)), (Values{L"v", 10, L"init", 6, 3}));
    EXPECT_EQ(ToValues(delta, GuidesDelta::ShapeChanges), (Values{L"v", 10}));

    // clang-format off
    const Values everything{
        L"v", 10, L"mr", L"init", 6, 2,
        L"cg", 1, 4, 0, 2, corner,
        L"dg", 2, 7, -2,
        L"cv", 2, zero, up,
        L"drc", 2, 0, 1,
        L"dvc", 3, 1, 0, 0,
        L"crc", 1, L"f",
        L"cvc", 1, L"eg",
        L"rcn", 1, 1, L"",
        L"rvc", 1, 2, L"mrd",
        L"sd", 2, 5, 2, 0, 0.5, 1, 1.5, 6, 1, 0, 2.5,
        L"vcd", 1, 5, 1, 2, 2, 0.25, 0.75,
        L"eg2", 2, 0, 3, corner, 2, zero, up, 0, 4, corner, 0,
        L"rm", 2, 5, 0, 1, corner, 0.5, 6, 1, 9, 0, 0.0,
        L"sr", 1, 5, 0.125,
        L"s", 0, L"h", 2, 1, 2, L"f", 1, 3,
        L"sg", 1, 5, 8,
        L"mrd", 2, 1, corner, 1, 2, corner, 0};
    // clang-format on
    Load(everything);
    // Loading and writing must give back the same list, so this one comparison covers the reader
    // and the writer, the order of the keys included.
    EXPECT_EQ(ToValues(delta), everything);
}

// Strand 6 is listed with no points and is not written again, so the count of "eg" drops from 2 to
// 1. The second "eg" with strand 7 is passed over, as is the unknown key with its value.
TEST_F(DeltaPersistence, KeysMayStandInAnyOrderAndOnlyTheirFirstOccurrenceCounts) {
    Load(Values{L"eg", 2, 5, 2, zero, up, 6, 0, L"unknown", 1, L"init", 6, 0, L"v", 10, L"eg", 1, 7, 1, up});
    EXPECT_EQ(ToValues(delta), (Values{L"v", 10, L"init", 6, 0, L"eg", 1, 5, 2, zero, up}));
}

// Empty records are written too, with a count of 0. The selection {9, 8} comes out sorted as 8, 9.
// The flags {false, true} are packed into bits, the first flag lowest, which gives a count of 2
// and one byte of value 2. Shape changes name a range in a shared list of points: 5, 0, 2 is
// strand 5 with two points from index 0, and the next 2 is the length of that list.
TEST_F(DeltaPersistence, TheChunksHaveTheirFixedLayout) {
    delta.SetInputPerRootChannelCount(2);
    delta.DeleteStrandChannels({false, true}, true);
    delta.SetStrandSelection({9, 8});
    delta.Move(5, {zero, up}, MeshSurfacePosition{3, corner});
    delta.ModifyRoot(6, 4, {}, 0.5f);
    delta.ChangePerVertexData(5, 1, {0.25f});
    delta.ChangePerStandData(5, 0, 0.75f);
    const std::string expected =
        MakeVersionChunk(10) + MakeChunk(0x2810, 0) + MakeChunk(0x2820, 0) + MakeChunk(0x2830, 0) +
        MakeChunk(0x2845, 2) + MakeChunk(0x284c, true) + MakeChunk(0x2750, 2, 8, 9) + MakeChunk(0x284d, false) +
        MakeChunk(0x2761, 0) + MakeChunk(0x284e, false) + MakeChunk(0x2840, 0) + MakeChunk(0x2800, 0) +
        MakeChunk(0x2772, 2, '\2') + MakeChunk(0x2776, 0) + MakeChunk(0x284f, 0) + MakeChunk(0x285a, 0) +
        MakeChunk(0x2771, 0) + MakeChunk(0x2765, 0) + MakeChunk(0x2760, 1, 5, 0, 2, 2, zero, up) +
        MakeChunk(0x284b, 1, 3, corner) + MakeChunk(0x2846, 1, 5, 1, 1, 1, 0.25f) +
        MakeChunk(0x285b, 1, 5, 1, 0, 0.75f) + MakeChunk(0x285c, 0) + MakeChunk(0x2848, 1, 6, 0, zero, 1, 4, 0.5f) +
        MakeChunk(0x284a, 0) + MakeChunk(0x285d, false);
    EXPECT_EQ(ToChunks(delta), expected);

    // Both directions have to report a broken stream: a writer that fails after a number of
    // writes, and a file that ends after 18 bytes.
    MemoryStream failing;
    failing.writesUntilFailure = 10;
    EXPECT_FALSE(delta.Save(*failing.Writer()));
    EXPECT_FALSE(GuidesDelta().Load(*MemoryStream(expected.substr(0, 18)).Reader()));
}

// Index 1 in "eg" means strand 101 and index 2 in "rm" means strand 102, counted before strand 0
// is deleted. They therefore end up at 0 and 1 in the result, followed by the created guide. The
// sixth deletion flag has no strand among the three and changes nothing.
TEST_F(DeltaPersistence, Version3NamesStrandsByIndexAndKeepsGroupsInAChannel) {
    guides = TestHair::OnMesh(mesh, 3, 2).WithIdsFrom(100);
    // clang-format off
    Load(Values{L"v", 3, L"ds", 6, 1, 0, 0, 0, 0, 1, L"eg", 1, 1, 2, zero, up, L"rm", 1, 2, 1, 7, 0,
                L"cg", 1, 0, 0, 2, corner, L"cv", 2, zero, up, L"crc", 1, L"Groups"});
    // clang-format on
    for (int run = 0; run < 2; ++run) {
        // Applied takes the guides by value, so both runs start from the same three strands and
        // have to give the same result.
        const TestHair result = Applied(delta, guides, &mesh);
        EXPECT_THAT(result.ReadStrandIds(), ElementsAre(101, 102, _));
        EXPECT_EQ(GetAllStrands(result, IHair::Strand)[0][1], Vector3f(0, 0, 2));
        EXPECT_EQ(result.ReadSurfaceDependencies()[1].faceIndex, 7);
        EXPECT_TRUE(result.HasStrandGroups());
    }
}

// The values 1 and 2 belong to channel 0 of strands 0 and 1, and 3 and 4 to channel 1. Written out
// again they are grouped by strand, so strand 0 gets 1 and 3.
TEST_F(DeltaPersistence, AListWithoutAVersionHoldsStrandValuesChannelByChannel) {
    Load(Values{L"rcd", 2, 2, 1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(delta.GetVersion(), 1);
    EXPECT_EQ(ToValues(delta, GuidesDelta::StrandData),
              (Values{L"v", 10, L"sd", 2, 0, 2, 0, 1.0, 1, 3.0, 1, 2, 0, 2.0, 1, 4.0}));
}

// Saved edits refer to a created guide by an id derived from its root, and the way to derive it
// changed twice. Version 6 uses the first form, 7 to 9 the second and 10 the current one. After
// loading, each reference in "dg", "eg" and "sg" must carry the current id, or the edits would no
// longer find their guide.
TEST_F(DeltaPersistence, OlderIdsOfCreatedGuidesAreConverted) {
    const Delta::CreatedRoot root{{2, {0.25f, 0.5f, 0.25f}}, 0, 2};
    const Vector3f weights = root.surfacePosition.barycentricCoordinate;
    // Each way of deriving ids that counts repeated roots needs its own counts; sharing them would
    // make the second call see the root as a repeat.
    Delta::CreatedRoot::IdCounts oldCounts, counts;
    const int first = Stored(root.GetStrandId__deprecated()), second = Stored(root.GetStrandId__deprecated2(oldCounts));
    const int id = Stored(root.GetStrandId(counts));
    const auto makeList = [&](int version, int key) {
        return Values{L"v", version, L"init", 0, 0,   L"cg", 1,    2,  0,     2, weights, L"dg",
                      1,    key,     L"eg",   1, key, 2,     zero, up, L"sg", 1, key,     4};
    };
    for (const auto& [version, key] : {std::pair{6, first}, {7, second}, {9, second}, {10, id}}) {
        delta = GuidesDelta();
        Load(makeList(version, key));
        EXPECT_EQ(ToValues(delta), makeList(10, id)) << version;

        delta = GuidesDelta();
        Load(MakeVersionChunk(version) + MakeChunk(0x284f, 1, root) + MakeChunk(0x2800, 1, key) +
             MakeChunk(0x2760, 1, key, 0, 2, 2, zero, up) + MakeChunk(0x285c, 1, key, 4));
        EXPECT_EQ(ToValues(delta), makeList(10, id)) << version;
    }
}

TEST_F(DeltaPersistence, OlderChunkLayoutsLoad) {
    // The byte 5 has bits 0 and 2 set for three strands. Version 2 takes the set bits as hidden,
    // which gives 0 and 2; version 3 takes the one that is not set, which gives 1.
    const std::string hidden = MakeChunk(0x284d, true) + MakeChunk(0x2761, 3, '\5');
    const auto narrowName = Delta::CreatedChannel::FromName(StrandChannelName(L"old"));
    // Ranges that do not fit their data are dropped without failing the load: strand 8 asks for 9
    // by 9 of four floats, and strand 2 for 5 of two points. The floats of strand 7 alternate
    // between its channels, so channel 0 gets 1 and 3. In 0x7F7F7F00 only the lowest byte counts
    // as the flag, so the vector after it is ignored, and the angle that version 7 lacks becomes
    // 0.
    const std::tuple<int, std::string, Values> cases[] = {
        {2, hidden, {L"h", 2, 0, 2}},
        {3, hidden, {L"h", 1, 1}},
        {2, MakeChunk(0x2771, 2, narrowName, 1, narrowName, 1), {L"crc", 2, L"old", L"old"}},
        {5, MakeChunk(0x2765, 1, StrandChannelName(L"wide")), {L"cvc", 1, L"wide"}},
        {4, MakeChunk(0x284a, 2, 0.5f, 1.5f), {L"sr", 2, 0, 0.5, 1, 1.5}},
        {5,
         MakeChunk(0x2846, 2, 7, 0, 2, 2, 8, 0, 9, 9, 4, 1.f, 2.f, 3.f, 4.f),
         {L"vcd", 1, 7, 2, 0, 2, 1.0, 3.0, 1, 2, 2.0, 4.0}},
        {7, MakeChunk(0x2848, 1, 6, 0x7F7F7F00, up, 1, 4), {L"rm", 1, 6, 1, 4, 0, 0.0}},
        {9, MakeChunk(0x2770, 1, up) + MakeChunk(0x2775, 1) + MakeChunk(0x1234, 1), {L"cv", 1, up}},
        {10, MakeChunk(0x2760, 2, 1, 0, 1, 2, 0, 5, 2, up, up), {L"eg", 1, 1, 1, up}},
    };
    for (const auto& [version, chunks, expected] : cases) {
        delta = GuidesDelta();
        Load(MakeVersionChunk(version) + chunks);
        const Values values = ToValues(delta);
        // Skips the five values that each list starts with, "v", 10, "init", 0, 0.
        EXPECT_EQ(Values(values.begin() + 5, values.end()), expected) << version;
    }
}

// The readers passed in fill the lists themselves and ignore the chunk they are given, so the 0 in
// those chunks is never used. The four root values can only be split once the number of guides is
// known: with two guides, strand 0 takes 1 and 2, so its channel 1 reads 2. The 3 and 4 go with
// strand 1, which is deleted, and the created guide has 0.
TEST_F(DeltaPersistence, TheHostReadsItsOwnOldListsAndRootValuesWaitForTheGuides) {
    const GuidesDelta::LegacyReader<bool> bits = [](IInputChunk&, auto& flags) { flags = {false, true}; };
    const GuidesDelta::LegacyReader<Vector3f> points = [&](IInputChunk&, auto& list) { list = {zero, up}; };
    const GuidesDelta::LegacyReader<Delta::CreatedRoot> roots = [&](IInputChunk&, auto& list) {
        list = {{{0, corner}, 0, 2}};
    };
    MemoryStream memory(MakeVersionChunk(3) + MakeChunk(0x2800, 0) + MakeChunk(0x2770, 0) + MakeChunk(0x2775, 0) +
                        MakeChunk(0x2847, 4, 1.f, 2.f, 3.f, 4.f));
    ASSERT_TRUE(delta.Load(*memory.Reader(), &bits, &points, &roots));

    const TestHair result = Applied(delta, MakeGuides(mesh, 2), &mesh);
    EXPECT_THAT(result.ReadStrandIds(), ElementsAre(100, Ne(101)));
    EXPECT_THAT(result.ReadStrandChannel(IHair::PerStrand, 1), ElementsAre(2, 0));
}

// The failing lists have a count of two strands with data for one, two points with one given, a
// key where a point should be, and three of the 2 by 2 values.
TEST_F(DeltaPersistence, ALoadSaysWhetherAKeyLacksValues) {
    const Vector3f tip(0, 1, 0);
    const std::pair<Values, bool> cases[] = {
        {{L"v", 10, L"eg", 1, 7, 1, tip}, true}, {{L"eg", 2, 7, 1, tip}, false},         {{L"eg", 1, 7, 2, tip}, false},
        {{L"eg", 1, 7, 1, L"init"}, false},      {{L"rcd", 2, 2, 1.0, 2.0, 3.0}, false},
    };
    for (const auto& [values, isWhole] : cases) {
        ValueList list(values);
        EXPECT_EQ(GuidesDelta().Load(list), isWhole) << PrintToString(values);
    }
}

TEST_F(DeltaPersistence, DamagedValueListsAreHarmless) {
    const AssertionCounter assertions;
    const LogCapture log;
    for (const bool multiResolution : {false, true}) {
        const Values intact = ToValues(MakeBusyDelta(multiResolution));
        const Values damage{INT_MAX, INT_MIN, -1, 60000, L"rvc", Vector3f(NAN, 1e30f, -1)};
        // Each position is tried twice, once with the list cut off before it and once with its
        // value replaced. The replacements take turns by index, so counts, ids, keys and points
        // all get hit. The result of Load is not checked, since some changes still leave a list
        // that reads as whole.
        for (size_t index = 0; index < intact.size(); ++index) {
            ValueList truncated({intact.begin(), intact.begin() + index}), altered(intact);
            altered.values[index] = damage[index % damage.size()];
            for (ValueList* list : {&truncated, &altered}) {
                GuidesDelta loaded;
                loaded.Load(*list);
                EXPECT_NO_THROW(Use(loaded)) << index;
            }
        }
    }
}

TEST_F(DeltaPersistence, DamagedChunksAreHarmless) {
    const AssertionCounter assertions;
    const LogCapture log;
    std::mt19937 random(1);
    for (const bool multiResolution : {false, true}) {
        const std::string intact = ToChunks(MakeBusyDelta(multiResolution));
        for (int trial = 0; trial < 300; ++trial) {
            MemoryStream memory(intact);
            constexpr int VersionOffset = 6;
            // Every third trial writes 0 to 9 here, such as 2 in trial 12, so the code for older
            // versions gets damaged data too. The random bytes that follow may hit the same place.
            if (trial % 3 == 0) memory.bytes[VersionOffset] = static_cast<char>(trial % 10);
            for (int byte = 0; byte < 4; ++byte) memory.bytes[random() % intact.size()] = static_cast<char>(random());
            if (trial % 4 == 0) memory.bytes.resize(random() % intact.size());
            GuidesDelta loaded;
            loaded.Load(*memory.Reader());
            EXPECT_NO_THROW(Use(loaded)) << trial;
        }
    }
}

// Edits come back as they were saved; one with a value that is not finite would put it in the guides as it is, so
// either form leaves it out and says that the delta is damaged, and the others stay.
TEST_F(DeltaPersistence, EditsWithValuesThatAreNotFiniteAreLeftOut) {
    const std::vector<StrandId> ids = guides.GetStrandIds();
    const StrandId edited = ids[1], kept = ids[2];
    const std::function<void(GuidesDelta&)> damages[] = {
        [&](GuidesDelta& delta) {
            const Vector3f points[] = {{0, 0, 0}, {0, INFINITY, 1}};
            delta.CreateRoot(0, {0.25f, 0.25f, 0.5f}, delta.CreateVertices(points), 2);
        },
        [&](GuidesDelta& delta) {
            const Vector3f points[] = {{0, 0, 0}, {0, 0, 1}};
            delta.CreateRoot(0, {NAN, 0.25f, 0.5f}, delta.CreateVertices(points), 2);
        },
        [&](GuidesDelta& delta) { delta.ModifyRoot(edited, 0, Vector3f(NAN, 0, 1), 0); },
        [&](GuidesDelta& delta) { delta.ModifyRoot(edited, std::nullopt, std::nullopt, INFINITY); },
        [&](GuidesDelta& delta) { delta.SetPerStrandRotationAngleDelta(edited, NAN); },
        [&](GuidesDelta& delta) { delta.ChangePerStandData(edited, 0, -INFINITY); },
        [&](GuidesDelta& delta) {
            delta.ChangePerVertexData(edited, 0, std::vector<float>{0, NAN});
        },
    };
    for (const auto& damage : damages) {
        // Shows the position of the damage in the array, as the functions have no names.
        SCOPED_TRACE(&damage - damages);
        GuidesDelta damaged(guides);
        damage(damaged);
        // A sound edit beside the damaged one shows that the rest of the delta survives. The value
        // 0.125 is exact as a float and as a double, so it can be compared for equality below.
        damaged.SetPerStrandRotationAngleDelta(kept, 0.125f);
        const Values values = ToValues(damaged);
        const std::string chunks = ToChunks(damaged);
        for (const bool isKeyed : {true, false}) {
            SCOPED_TRACE(isKeyed ? "keyed" : "chunks");
            // Captured anew for each load, so that exactly one warning is expected however many
            // values were bad.
            const LogCapture log;
            GuidesDelta loaded;
            ValueList list(values);
            EXPECT_FALSE(isKeyed ? loaded.Load(list) : loaded.Load(*MemoryStream(chunks).Reader()));
            EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("values that are not finite")));
            const TestHair applied = Applied(loaded, guides, &mesh);
            EXPECT_THAT(GetAllVertices(applied), Each(Truly([](const Vector3f& p) { return p.IsFinite(); })));
            EXPECT_THAT(ToVector(applied.ReadStrandRotations()), Each(Truly([](float a) { return std::isfinite(a); })));
            for (const auto type : {IHair::PerStrand, IHair::PerVertex})
                for (int channel = 0; channel < applied.GetStrandChannelCount(type); ++channel)
                    EXPECT_THAT(ToVector(applied.ReadStrandChannel(type, channel)),
                                Each(Truly([](float v) { return std::isfinite(v); })));
            EXPECT_THAT(ToValues(loaded), Contains(ValueList::Value(0.125)));
            EXPECT_NO_THROW(Use(loaded));
        }
    }
    // Recording takes no offset that is not finite, but a file may hold one.
    const LogCapture log;
    // The bad point costs strand `edited` its whole shape change, its sound first point included,
    // while the change of `kept` remains.
    ValueList list(Values{L"v", 10, L"init", 6, 3, L"eg", 2, Stored(edited), 2, zero, Vector3f(NAN, 0, 0), Stored(kept),
                          2, zero, up});
    EXPECT_FALSE(delta.Load(list));
    EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("values that are not finite")));
    EXPECT_THAT(GetAllVertices(Applied(delta, guides, &mesh)),
                Each(Truly([](const Vector3f& p) { return p.IsFinite(); })));
    EXPECT_EQ(ToValues(delta), (Values{L"v", 10, L"init", 6, 3, L"eg", 1, Stored(kept), 2, zero, up}));
}

// The ids of created guides are derived in order, so one that is left out keeps its place: a guide created after it at
// the same spot keeps its id and its own edits, which do not pass to it from the one left out, then and once saved.
TEST_F(DeltaPersistence, CreatedGuidesKeepTheirIdsWhereOneBeforeIsLeftOut) {
    // Both guides get the same root on purpose, so the second id depends on the first root being
    // counted. Their angles differ, so an edit that passed from the first guide to the second
    // would show.
    const auto make = [&](const Vector3f& tip) {
        GuidesDelta made(guides);
        const Vector3f first[] = {{0, 0, 0}, tip};
        const Vector3f second[] = {{0, 0, 0}, {0, 0, 1}};
        const StrandId firstId = made.CreateRoot(0, {0.25f, 0.25f, 0.5f}, made.CreateVertices(first), 2);
        const StrandId secondId = made.CreateRoot(0, {0.25f, 0.25f, 0.5f}, made.CreateVertices(second), 2);
        made.SetPerStrandRotationAngleDelta(firstId, 0.25f);
        made.SetPerStrandRotationAngleDelta(secondId, 0.5f);
        return std::pair(std::move(made), secondId);
    };
    const auto sound = make({0, 0.5f, 1});
    const StrandId secondId = sound.second;
    const TestHair expected = Applied(sound.first, guides, &mesh);
    const auto expectSecondAsItWas = [&](const TestHair& applied) {
        // Leaves only this lambda on failure, which keeps the indices below from reading past the
        // end. With the first created guide gone, the last strand has to match the one at `last +
        // 1` in the sound result.
        ASSERT_EQ(applied.GetStrandCount(), expected.GetStrandCount() - 1);
        const int last = applied.GetStrandCount() - 1;
        EXPECT_EQ(applied.GetStrandIds().back(), secondId);
        EXPECT_EQ(applied.ReadStrandRotations()[last], expected.ReadStrandRotations()[last + 1]);
        EXPECT_EQ(applied.GetStrandPoints(last, IHair::Object), expected.GetStrandPoints(last + 1, IHair::Object));
    };
    for (const Vector3f& tip : {Vector3f(0, INFINITY, 1), Vector3f(NAN, 0, 1)}) {
        SCOPED_TRACE(testing::Message() << tip.x() << ", " << tip.y());
        const GuidesDelta damaged = make(tip).first;
        const auto load = [](GuidesDelta& delta, const GuidesDelta& from, bool isKeyed) {
            ValueList list(ToValues(from));
            return isKeyed ? delta.Load(list) : delta.Load(*MemoryStream(ToChunks(from)).Reader());
        };
        for (const bool isKeyed : {true, false}) {
            SCOPED_TRACE(isKeyed ? "keyed" : "chunks");
            GuidesDelta loaded;
            EXPECT_FALSE(load(loaded, damaged, isKeyed));
            expectSecondAsItWas(Applied(loaded, guides, &mesh));

            // What is saved of it holds nothing that is not finite, and loads as it was.
            const LogCapture log;
            GuidesDelta reloaded;
            // The first load reports the damage, the second must not: the place kept for the
            // missing guide has to be saved in a form that reads as whole and still shifts the
            // second id.
            EXPECT_TRUE(load(reloaded, loaded, isKeyed));
            EXPECT_THAT(log.Warnings(), IsEmpty());
            expectSecondAsItWas(Applied(reloaded, guides, &mesh));
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
