/*
 * Checks the chunk format in which hair and guides are saved: its order and sizes, the round trip,
 * the reading of older chunks and the refusal of damaged ones. Two routes lead into Load.
 * FillWithEverything and Saved produce streams through the real Save, while Chunks writes them by
 * hand, chunk by chunk, in the order of the calls. Most handwritten streams start from
 * ThreeStrands, which gives three strands and six vertices; the sizes of the other arrays in the
 * tests are right or wrong against these two numbers. Simple values such as flags and counts have
 * low ids, and arrays have ids above 100.
 */
#include <gmock/gmock.h>

#include <functional>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Plugin/HostHair.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Maxon::C4D::Plumara::Guides;
using Maxon::C4D::Plumara::Hair;

/// A stream that is written by hand, with the numbers that files have.
struct Chunks {
    template <class T>
    Chunks& Value(ChunkId id, const T& value) {
        // Returning the object lets a test write a stream as one chain. Nothing is checked here,
        // so ids, types and sizes can be wrong on purpose.
        WriteValue(*memory.Writer(), id, value);
        return *this;
    }
    template <class T>
    Chunks& Array(ChunkId id, const std::vector<T>& values) {
        Write(*memory.Writer(), id, values);
        return *this;
    }
    /// Three strands of two points, by a global point count.
    Chunks& ThreeStrands() { return Value(10, 2).Array(110, std::vector<Vector3f>(6)); }
    // This overload lets a test load into a temporary when only the result matters. Inside it
    // `hair` has a name and is an lvalue, so the call goes to the overload below and not back to
    // itself.
    bool LoadInto(Hair&& hair) { return LoadInto(hair); }
    bool LoadInto(Hair& hair) { return hair.Load(*memory.Reader()); }

    MemoryStream memory;
};

std::string Saved(const Hair& hair) {
    MemoryStream memory;
    EXPECT_TRUE(hair.Save(*memory.Writer()));
    return memory.bytes;
}

void FillWithEverything(Hair& hair) {
    // The strands have two and three points, so their counts differ and the five widths match
    // neither the strands nor a global point count.
    TestHair strands = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 2}}});
    strands.WithIdsFrom(40).WithGroups(std::vector{3, 4}).WithWidths(std::vector<float>{1, 2, 3, 4, 5});
    // The frame turns by 90 degrees about Z and moves by 5 along X, so mixing up rows and columns
    // or dropping the translation changes the points.
    strands.WithTransforms(std::vector(
        2, Xform3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(5, 0, 0))));
    strands.AddChannel(IHair::PerStrand, L"root", std::vector<float>{6, 7});
    strands.AddChannel(IHair::PerVertex, L"vertex", std::vector<float>{5, 4, 3, 2, 1});
    Fill(hair, strands);
    // Keeping surface dependencies is switched on before the root of strand 1 is set below.
    hair.KeepsSurfaceDependency(true);
    hair.GenerateDirectGuideDependencies();
    hair.SetSurfaceDependency__deprecated(1, {0, 8, {0.5, 0.25, 0.25}});
    // The sets name strands by id, here 40 and 41, and not by index.
    hair.SetSelectedStrandIdSet(std::vector{41u});
    hair.SetHiddenStrandIdSet(std::vector{40u});
    hair.SetFrozenStrandIdSet(std::vector{41u, 40u});
    hair.SetDisplacementOffset(0.5f);
    hair.SetDisplacementTextureChannel(2);
    hair.SetInvertDisplacementMap(true);
}

TEST(HairChunks, AreWrittenInTheOrderOfTheFormat) {
    MemoryStream memory(Saved(Hair()));
    std::vector<int> ids, sizes;
    // Each chunk is a condition variable of the loop, so it is destroyed before the next one is
    // opened. The loop ends when OpenChunk gives nothing more.
    for (const auto reader = memory.Reader(); const auto chunk = reader->OpenChunk();) {
        ids.push_back(chunk->Id());
        sizes.push_back(chunk->Size());
    }
    EXPECT_THAT(ids, ElementsAreArray({1,   2,   3,   4,   5,   6,   7,   8,   10,  11,  12,  13,  14,  15,  110, 111,
                                       103, 119, 124, 125, 108, 109, 121, 113, 122, 115, 116, 117, 118, 120, 123}));
    std::vector expectedSizes{4, 1, 1, 1, 1, 1, 1, 1, 4, 1, 4, 1, 4, 4};
    // The first fourteen sizes are those of the single values. The other chunks are arrays, and
    // each takes four bytes even when it is empty.
    expectedSizes.resize(ids.size(), 4);
    EXPECT_EQ(sizes, expectedSizes);
}

TEST(HairChunks, EveryComponentComesBack) {
    Hair hair, loaded;
    FillWithEverything(hair);
    MemoryStream memory(Saved(hair));
    ASSERT_TRUE(loaded.Load(*memory.Reader()));

    // Saving the loaded hair must give the same bytes. That alone would also hold for a component
    // that Save leaves out, so the checks below ask for the values themselves.
    EXPECT_EQ(Saved(loaded), memory.bytes);
    EXPECT_EQ(GetAllStrands(loaded), GetAllStrands(hair));
    EXPECT_THAT(ToVector(loaded.ReadWidths()), ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(ToVector(loaded.ReadStrandGroups()), ElementsAre(3, 4));
    EXPECT_EQ(loaded.GetSurfaceDependency__deprecated(1).faceIndex, 8);
    // Direct dependencies make strand 1 follow guide 1, by index, in all three places.
    EXPECT_EQ(loaded.GetGuideDependency__deprecated(1).guideIndices[2], 1);
    EXPECT_EQ(loaded.GetChannelIndex(IHair::PerVertex, L"vertex"), 0);
    EXPECT_EQ(loaded.GetStrandChannelData(0, 1), 7);
    EXPECT_EQ(loaded.GetFrozenStrandCount(), 2);
    EXPECT_TRUE(loaded.IsDisplacementMapInverted());
    const StrandId id = 41;
    int index = -1;
    // The id has to lead back to its strand after loading, so the lookup must work on loaded ids
    // as well as on set ones.
    EXPECT_TRUE(loaded.GetStrandIndices(&id, 1, &index));
    EXPECT_EQ(index, 1);
}

TEST(HairChunks, RotationsKeepWhatTheyAreFor) {
    // The array says nothing about what its values belong to, so its length decides: three match
    // the strands, six the vertices, and one the whole hair.
    for (const auto& [count, type] : {std::pair(3, IHair::PerStrand), {6, IHair::PerVertex}, {1, IHair::PerHair}}) {
        Hair hair;
        ASSERT_TRUE(Chunks().Value(11, true).ThreeStrands().Array(108, std::vector<float>(count)).LoadInto(hair));
        EXPECT_EQ(hair.GetStrandRotationsDataTypeImpl(), type);
    }
    Hair hair;
    // The six values are present, but chunk 11 switches rotations off, so they must not appear.
    ASSERT_TRUE(Chunks().Value(11, false).ThreeStrands().Array(108, std::vector<float>(6)).LoadInto(hair));
    EXPECT_FALSE(hair.HasStrandRotations());
}

TEST(HairChunks, SavingFailsWithAnyWrite) {
    Hair hair;
    FillWithEverything(hair);
    const std::string whole = Saved(hair);
    for (int writes = 0; writes < 200; ++writes) {
        MemoryStream memory;
        memory.writesUntilFailure = writes;
        // A save that reports success must have written everything. The writer fails after a
        // growing number of writes, so a result ignored anywhere within that range shows up as
        // success with incomplete bytes.
        EXPECT_TRUE(!hair.Save(*memory.Writer()) || memory.bytes == whole) << writes;
    }
}

TEST(HairChunks, ReadsOlderScenes) {
    // These structs reproduce the byte layout of older records, so the order and width of their
    // fields must not change. This one has two 32-bit integers before three doubles, and the
    // loader has to narrow the weights to float.
    struct OldRoot {
        std::int32_t ignored, triangle;
        double weights[3];
    };
    struct OldGuides {
        std::int32_t indices[3];
        float weights[3];
    };
    // The two channel records differ only in the width of a character in the name, 32 bits here
    // and 16 below, and both names must arrive as the same kind of string.
    struct WideChannel {
        char32_t name[16];
        std::int32_t value;
    };
    struct NarrowChannel {
        char16_t name[16];
        std::int32_t value;
    };
    Chunks chunks;
    chunks.Value(2, false).Value(4, false).Value(6, true).Value(9, true).Value(16, 0).Value(102, 0).ThreeStrands();
    chunks.Array<OldRoot>(105, {{7, 1, {1, 0, 0}}, {7, 2, {0, 1, 0}}, {7, 3, {0.5, 0.25, 0.25}}});
    chunks.Array<OldGuides>(106, {{{4, -1, -1}, {1}}, {{5, 6, -1}, {0.5f, 0.5f}}, {{-1, -1, -1}, {}}});
    chunks.Array<WideChannel>(112, {{U"wide", 0}}).Array<float>(113, {1, 2, 3});
    chunks.Array<NarrowChannel>(114, {{u"narrow", 0}}).Array(115, std::vector<float>(6));
    // The flags of 202 come before the ids, and must wait for them: strands 0 and 2 are marked,
    // which gives the ids 30 and 10.
    chunks.Array<bool>(202, {true, false, true}).Array<StrandId>(109, {30, 20, 10});
    // The flags of 201 mark visible strands, so strand 1 is the hidden one. They are matched with
    // the empty id array that follows, not with the earlier 30, 20, 10; without ids a strand goes
    // by its index, and the hidden id is 1.
    chunks.Array<bool>(201, {true, false, true}).Array<bool>(203, {true, true, false}).Array<StrandId>(109, {});

    Guides guides;
    ASSERT_TRUE(chunks.LoadInto(guides));
    EXPECT_EQ(guides.GetTextureCoordinateChannelCount(), 1);
    EXPECT_EQ(guides.ReadSurfaceDependencies()[2], (MeshSurfacePosition{3, {0.5f, 0.25f, 0.25f}}));
    EXPECT_EQ(guides.GetGuideDependency__deprecated(1), (GuideDependency{{5, 6, -1}, {0.5f, 0.5f, 0}}));
    EXPECT_STREQ(guides.GetRootChannelName(0), L"wide");
    EXPECT_STREQ(guides.GetVertexChanName(0), L"narrow");
    std::vector<StrandId> ids;
    guides.GetHiddenStrandIdSet(ids);
    EXPECT_THAT(ids, ElementsAre(1));
    guides.GetSelectedStrandIdSet(ids);
    EXPECT_THAT(ids, ElementsAre(30, 10));
    EXPECT_THAT(guides.GetStrandSelectability(), ElementsAre(true, true, false));
}

TEST(HairChunks, OlderGuideListsMayComeBeforeTheStrands) {
    const std::vector<GuideDependency> lists{{{2, -1, -1}, {1}}, {{0, 1, -1}, {0.5f, 0.5f}}, {{1, -1, -1}, {1}}};
    Hair hair;
    // The lists arrive before the number of strands is known, so the loader has to hold them until
    // the vertices have been read.
    ASSERT_TRUE(Chunks().Value(6, true).Array(106, lists).ThreeStrands().LoadInto(hair));
    EXPECT_EQ(hair.GetGuideDependency__deprecated(1), lists[1]);

    // A failed load leaves nothing behind for the next one.
    Hair failed;
    // Chunk 17 is unknown and ends this load while the guide lists are still being held. The
    // second load uses the same object and brings no lists, so any that were left over would turn
    // up in it.
    EXPECT_FALSE(Chunks().Value(6, true).Array(106, lists).Value(17, 0).LoadInto(failed));
    ASSERT_TRUE(Chunks().Value(6, true).ThreeStrands().LoadInto(failed));
    EXPECT_TRUE(failed.ReadGuideLists().starts.empty());
}

TEST(HairChunks, AnUnknownIdFailsTheLoad) {
    // Chunk 201 is unknown to plain hair although guides read it, as the test of older scenes
    // shows.
    for (const ChunkId id : {17, 104, 107, 201}) {
        const LogCapture log;
        EXPECT_FALSE(Chunks().Value(id, 0).LoadInto(Hair()));
        // The comparison covers the complete list, so the loader must warn once and not add
        // further messages on its way out.
        EXPECT_THAT(log.Warnings(), ElementsAre("Unknown chunk id " + std::to_string(id)));
    }
}

TEST(HairChunks, RefusesDamage) {
    using Channels = std::vector<Quorvel::Plumara::StrandChannelInformation>;
    // Each entry adds one kind of damage after three valid strands, so the refusal is due to that
    // entry. The first writes a single byte to chunk 1, which has four in the format.
    const std::function<Chunks&(Chunks&)> damages[] = {[](Chunks & c) -> auto& {return c.Value(1, 'x');
}
, [](Chunks& c) -> auto& {
    return c.Value(14, 'x');
}
, [](Chunks& c) -> auto& {
    return c.Value(15, 2);
}
, [](Chunks& c) -> auto& {
    return c.Value(10, -2);
}
, [](Chunks& c) -> auto& {
    return c.Value(110, -1);
}
, [](Chunks& c) -> auto& {
    return c.Value(111, 0x7fffffff);
}
, [](Chunks& c) -> auto& {
    return c.Value(109, 1);
}
, [](Chunks& c) -> auto& {
    // The strand would cover vertices 4 to 6, but the last vertex is 5.
    return c.Value(2, true).Array<StrandTopology>(103, {{4, 3}});
}
, [](Chunks& c) -> auto& {
    return c.Value(2, true).Array<StrandTopology>(103, {{-1, 2}});
}
, [](Chunks& c) -> auto& {
    // Start plus count does not fit a signed int here, so a range check that adds the two as ints
    // cannot be relied on.
    return c.Value(2, true).Array<StrandTopology>(103, {{0x7fffffff, 2}});
}
, [](Chunks& c) -> auto& {
    // The first strand covers vertices 2 and 3, the second 0 to 2, so both would own vertex 2.
    return c.Value(2, true).Array<StrandTopology>(103, {{2, 2}, {0, 3}});
}
, [](Chunks& c) -> auto& {
    return c.Value(5, true).Array(119, std::vector<MeshSurfacePosition>(4));
}
, [](Chunks& c) -> auto& {
    // The third start is 1, but no chunk 125 supplies any entries to point at.
    return c.Value(6, true).Array<unsigned>(124, {0, 0, 1});
}
, [](Chunks& c) -> auto& {
    return c.Value(6, true).Array(106, std::vector<GuideDependency>(4));
}
, [](Chunks& c) -> auto& {
    // Transforms are switched on, but no chunk 111 brings them.
    return c.Value(4, true);
}
, [](Chunks& c) -> auto& {
    // Two rotations match neither the hair (1), the strands (3) nor the vertices (6).
    return c.Value(11, true).Array<float>(108, {1, 2});
}
, [](Chunks& c) -> auto& {
    // One channel on three strands needs three values; the next entry does the same for vertices,
    // with three values where six are needed.
    return c.Array(121, Channels(1)).Array<float>(113, {1, 2});
}
, [](Chunks& c) -> auto& {
    return c.Array(122, Channels(1)).Array<float>(115, {1, 2, 3});
}
, [](Chunks& c) -> auto& {
    return c.Array<float>(123, {1});
}
, [](Chunks& c) -> auto& {
    return c.Array<int>(120, {1});
}
, [](Chunks& c) -> auto& {
    return c.Array<StrandId>(109, {1});
}
,
};  // namespace
// The difference of the two addresses is the position in the array, and it tells which damage was
// accepted when the check fails.
for (const auto& damage : damages) EXPECT_FALSE(damage(Chunks().ThreeStrands()).LoadInto(Hair())) << &damage - damages;

// Strands may come in any order, and leave vertices out, as long as none shares one with another.
EXPECT_TRUE(Chunks().ThreeStrands().Value(2, true).Array<StrandTopology>(103, {{4, 2}, {0, 2}}).LoadInto(Hair()));

// What is switched off is never read.
EXPECT_TRUE(Chunks().ThreeStrands().Array<StrandTopology>(103, {{4, 3}}).Array<unsigned>(124, {9}).LoadInto(Hair()));
}  // namespace Quorvel::Plugins::Plumara

}  // namespace
}  // namespace Quorvel::Plugins::Plumara

namespace Quorvel::Plugins::Plumara {
namespace {

// Every array here has the right length for three strands and six vertices, so only the bad number
// can be the reason for a refusal.
TEST(HairChunks, RefusesValuesThatAreNotFiniteOrTooLarge) {
    constexpr float Infinity = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vector3f> points(6);
    for (const float bad : {NaN, Infinity, -Infinity, 1e32f}) {
        const auto vertices = [&] {
            std::vector<Vector3f> damaged = points;
            // Only one component of the fourth point is bad, so looking at the first point or at
            // the x values alone would not find it.
            damaged[3].y() = bad;
            return damaged;
        };
        const std::function<void(Chunks&)> damages[] = {
            [&](Chunks& c) { c.Array(110, vertices()); },
            [&](Chunks& c) {
                // The flag has to be on, because transforms that are switched off are not read and
                // their bad value would go unnoticed. The same holds for chunks 11, 5 and 6 below.
                c.Value(4, true).Array(
                    111, std::vector(3, Xform3f::FromColumns(Vector3f(bad, 0, 0), Vector3f(), Vector3f(), Vector3f())));
            },
            [&](Chunks& c) {
                c.Value(11, true).Array<float>(108, {0, bad, 0});
            },
            [&](Chunks& c) {
                c.Array<float>(123, {1, 1, 1, 1, bad, 1});
            },
            [&](Chunks& c) {
                c.Value(5, true).Array(119, std::vector<MeshSurfacePosition>(3, {0, {1, bad, 0}}));
            },
            [&](Chunks& c) {
                // The starts 0, 1, 1 give the single entry to the first strand and none to the
                // other two, so the lists are consistent and only the weight is bad.
                c.Value(6, true)
                    .Array<unsigned>(124, {0, 1, 1})
                    .Array<Quorvel::Plumara::GuideDependency2>(125, {{0, bad}});
            },
            [&](Chunks& c) { c.Value(14, bad); },
        };
        for (const auto& damage : damages) {
            Chunks chunks;
            damage(chunks.ThreeStrands());
            const LogCapture log;
            EXPECT_FALSE(chunks.LoadInto(Hair())) << bad << ", damage " << &damage - damages;
            // The text of the warning shows that the value was the reason; a refusal over a count
            // or a size would not match.
            EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("that are not finite or beyond"))) << &damage - damages;
        }
    }
    // Channels hold what an artist paints, which may be large, but never infinite.
    using Channels = std::vector<Quorvel::Plumara::StrandChannelInformation>;
    // A channel may hold 1e30, but infinity and NaN are refused there too, for strands and for
    // vertices.
    EXPECT_TRUE(Chunks().ThreeStrands().Array(121, Channels(1)).Array<float>(113, {1e30f, 0, 0}).LoadInto(Hair()));
    EXPECT_FALSE(Chunks().ThreeStrands().Array(121, Channels(1)).Array<float>(113, {NaN, 0, 0}).LoadInto(Hair()));
    EXPECT_FALSE(Chunks().ThreeStrands().Array(122, Channels(1)).Array(115, std::vector(6, Infinity)).LoadInto(Hair()));
}

TEST(HairChunks, OlderTextureChannelsHaveACoordinateForEachStrand) {
    // The flag is written as a byte so that it can be 200: any value other than zero has to count
    // as true, and still makes one channel, not 200.
    for (const std::uint8_t used : {1, 200}) {
        Hair hair;
        ASSERT_TRUE(Chunks().Value(9, used).ThreeStrands().LoadInto(hair));
        ASSERT_EQ(hair.GetTextureCoordinateChannelCount(), 1);
        // The old chunk only says that there is a channel and brings no coordinates, so the three
        // strands get zeros. It also comes before the strands, so the array can be sized only once
        // their number is known.
        EXPECT_THAT(ToVector(hair.ReadTextureCoordinates(0)), ElementsAre(Vector3f(), Vector3f(), Vector3f()));
    }
    Hair hair;
    ASSERT_TRUE(Chunks().Value(9, false).ThreeStrands().LoadInto(hair));
    EXPECT_EQ(hair.GetTextureCoordinateChannelCount(), 0);
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
