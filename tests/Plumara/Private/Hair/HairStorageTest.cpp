/*
 * These tests pin down how hair data behaves in memory: array sizes and defaults, sharing between
 * copies, range checks, conversions between storage types, channel names, strand sets and hashes.
 * Most cases build a small hair with TestHair or MakeFullHair, change it through the setters or
 * Write calls, and read it back through the IHair getters. DescribeStrand condenses a strand into
 * one comparable value, so many cases check in one step that untouched strands stayed as they
 * were. Several cases depend on call order, because a lookup or a copy made before a change is
 * what could leave stale or shared data behind.
 */
#include <gmock/gmock.h>

#include <bit>
#include <climits>
#include <functional>
#include <set>

#include "FullHair.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Geometry/TestMesh.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::Each;
using testing::ElementsAre;

// Copies the channel into a vector, so that matchers such as ElementsAre can compare the whole
// channel at once.
std::vector<float> ChannelOf(const IHair& hair, IHair::StrandDataType type, int channel) {
    return ToVector(hair.ReadStrandChannel(type, channel));
}

TEST(HairStorageTest, WithoutTopologyTheStrandsFollowFromTheGlobalPointCount) {
    EXPECT_EQ(TestHair().GetStrandCount(), 0);
    // Four strands of five points give 20 vertices. Strand 2 therefore starts at 2 * 5 = 10, and
    // vertex 13 belongs to strand 13 / 5 = 2.
    const TestHair hair = TestHair::Uniform(4, 5);
    StrandTopology topology;
    int strand = 0;
    EXPECT_EQ(hair.GetStrandCount(), 4);
    EXPECT_TRUE(hair.GetStrandTopologies(2, 1, &topology) && hair.GetVertexStrandIndices(13, 1, &strand));
    EXPECT_EQ(topology, (StrandTopology{10, 5}));
    EXPECT_EQ(strand, 2);
    EXPECT_EQ(hair.GetStrandPointCount(-1), -1);
    // Ids that were not set read as 0 here, which differs from the StrandIdInvalid that fills an
    // id array once it is switched on.
    EXPECT_THAT(hair.GetStrandIds(), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(hair.GetStrandTextureCoordinates(0), Each(Vector3f()));

    // Vertices without strands have no points per strand to divide by, so the owner lookup has to
    // answer false even though vertex 0 exists.
    TestHair pointless;
    pointless.SetVertexCount(3);
    EXPECT_FALSE(pointless.GetVertexStrandIndices(0, 1, &strand));
}

TEST(HairStorageTest, GrowingKeepsValuesAndGivesDefaults) {
    const TestHair before = MakeFullHair(2);
    TestHair hair = before;
    hair.SetStrandCount(3);
    // The extra vertex lies behind the points of the two old strands, and no topology claims it,
    // which is why its owner is -1 below.
    hair.SetVertexCount(before.GetVertexCount() + 1);
    for (const int strand : {0, 1}) EXPECT_EQ(DescribeStrand(hair, strand), DescribeStrand(before, strand));

    // New elements don't all default to zero: an id of 0 or a face of 0 could be a real one, so
    // these two have their own markers for "none".
    EXPECT_EQ(hair.ReadStrandIds()[2], StrandIdInvalid);
    EXPECT_EQ(hair.ReadSurfaceDependencies()[2].faceIndex, NoRootFace);
    EXPECT_TRUE(hair.ReadGuideLists()[2].empty());
    EXPECT_EQ(hair.ReadWidths().back(), 0);
    EXPECT_EQ(hair.ReadStrandChannel(IHair::PerStrand, 0).back(), 0);
    EXPECT_EQ(hair.ReadStrandChannel(IHair::PerVertex, 0).back(), 0);
    int owner = 0;
    hair.GetVertexStrandIndices(before.GetVertexCount(), 1, &owner);
    EXPECT_EQ(owner, -1);

    // Shrinking has to cut the per-strand arrays and also the lookup from id to strand. The id of
    // a removed strand must no longer be found.
    hair.SetStrandCount(1);
    EXPECT_EQ(DescribeStrand(hair, 0), DescribeStrand(before, 0));
    const StrandId droppedId = 101;
    EXPECT_FALSE(hair.GetStrandIndices(&droppedId, 1, &owner));
    // The hair under test began as a copy of this one, so resizing it must not reach back into the
    // source.
    EXPECT_EQ(before.GetStrandCount(), 2);
}

TEST(HairStorageTest, AnInterlacedArrayThatIsShortIsPadded) {
    // The values are rows of two that become rows of three, filled up with 9. {1, 2} and the short
    // row {3} turn into {1, 2, 9} and {3, 9, 9}, and the third row, absent from the input, is all
    // 9.
    EXPECT_THAT(ResizeInterlacedArray<int>({1, 2, 3}, 9, 2, 3, 3), ElementsAre(1, 2, 9, 3, 9, 9, 9, 9, 9));
}

// The check takes eight values at a time without a branch: it finds what one value at a time finds, at every place of
// the pairs and of the tail, wherever the run starts.
TEST(HairStorageTest, AreFiniteFindsEveryValueThatIsNotFinite) {
    using Limits = std::numeric_limits<float>;
    // The values sit at the edges of the finite range: both zeros, the largest magnitudes, and
    // subnormals. The last has a zero exponent with all mantissa bits set, so a test that looks at
    // the mantissa by mistake would reject it.
    const float finite[] = {0.0f,
                            -0.0f,
                            1.0f,
                            Limits::max(),
                            Limits::lowest(),
                            Limits::min(),
                            Limits::denorm_min(),
                            -Limits::denorm_min(),
                            std::bit_cast<float>(0x807fffffu)};
    // Infinities and NaNs share an exponent of all ones. The two bit patterns are NaNs with the
    // smallest mantissa and with all bits set, so a check for infinity alone, or for one usual
    // NaN, would miss them.
    const float notFinite[] = {Limits::infinity(),
                               -Limits::infinity(),
                               Limits::quiet_NaN(),
                               -Limits::quiet_NaN(),
                               std::bit_cast<float>(0x7f800001u),
                               std::bit_cast<float>(0xffffffffu)};
    // A start of 1 shifts the run by one float, so the check cannot rely on the alignment of the
    // vector's storage.
    for (const int start : {0, 1}) {
        // Lengths 0 to 19 cover the empty run, which counts as finite, runs shorter than eight,
        // and one or two full groups with a tail. 19 is two groups and three left over.
        for (int count = 0; count <= 19; ++count) {
            std::vector<float> values(start + count);
            for (size_t i = 0; i < values.size(); ++i) values[i] = finite[i % std::size(finite)];
            const std::span<const float> run = std::span(values).subspan(start);
            EXPECT_TRUE(AreFinite(run)) << count;
            for (int place = start; place < start + count; ++place) {
                for (const float value : notFinite) {
                    // Only one bad value is present at a time. The old value is put back
                    // afterwards, so a later failure points to exactly one place.
                    const float kept = std::exchange(values[place], value);
                    EXPECT_FALSE(AreFinite(run)) << start << ", " << count << ", " << place << ": " << value;
                    values[place] = kept;
                }
            }
        }
    }
}

TEST(HairStorageTest, SwitchesSizeAndEmptyTheirArrays) {
    TestHair hair = TestHair::Uniform(3, 2);
    float width = 0;
    // While widths are switched off, reading still succeeds and gives 1, but writing is refused
    // because there is no array to hold the value.
    EXPECT_TRUE(hair.GetWidths(4, 1, &width));
    EXPECT_EQ(width, 1);
    EXPECT_FALSE(hair.SetWidths(0, 1, &width));
    hair.SetUseWidths(true);
    // Switching widths on fills the array with the same 1 that was read before, for 3 * 2 = 6
    // vertices, so the hair doesn't change its look.
    EXPECT_THAT(hair.ReadWidths(), ElementsAre(1, 1, 1, 1, 1, 1));

    hair.WithIds({5, 6, 7});
    // Switching off discards the ids. Switching on again must not bring back 5, 6 and 7.
    hair.SetUseStrandIds(false);
    hair.SetUseStrandIds(true);
    EXPECT_THAT(hair.GetStrandIds(), Each(StrandIdInvalid));
    // StrandIdInvalid is not found either, although all three strands now hold it: it means "no
    // id" and must not lead to a strand. A failed lookup also sets the index to -1.
    for (const StrandId id : {StrandId{5}, StrandIdInvalid}) {
        int index = 0;
        EXPECT_FALSE(hair.GetStrandIndices(&id, 1, &index));
        EXPECT_EQ(index, -1);
    }

    hair.SetUsesProperty(IHair::SurfaceDependency2Property);
    // The array takes its size from the strand count at the moment it is switched on.
    EXPECT_EQ(hair.ReadSurfaceDependencies2().size(), 3);
    hair.SetUsesProperty(IHair::NoSurfaceDependency2Property);
    EXPECT_FALSE(hair.HasSurfaceDependency2());
    EXPECT_EQ(hair.GetStrandCount(), 3);
}

TEST(HairStorageTest, CopiesShareEachArrayUntilItIsWritten) {
    const TestHair source = MakeFullHair(5);
    const StrandContents original = DescribeStrand(source, 4);
    // The target starts with another size and shape, so the copy has to replace existing content
    // and not just fill an empty hair.
    TestHair copy = TestHair::Uniform(2, 2);
    copy.CopyFrom(source);
    EXPECT_EQ(DescribeStrand(copy, 4), original);
    EXPECT_EQ(copy.GetSelectedStrandCount(), 1);
    // Equal data pointers show that the copy took no memory of its own for this array.
    EXPECT_EQ(copy.ReadWidths().data(), source.ReadWidths().data());

    const float width = -1;
    // Writing one element makes the copy's width array its own, while the source keeps its values.
    copy.SetWidths(0, 1, &width);
    copy.WriteTextureCoordinates(0, IHair::PerStrand)[4] = {};
    // Setting a count to the value it already has must not count as a write. Otherwise the
    // vertices and transforms would stop being shared, and the pointer checks below would fail.
    copy.SetStrandCount(5);
    copy.SetVertexCount(source.GetVertexCount());
    EXPECT_EQ(DescribeStrand(source, 4), original);
    EXPECT_NE(copy.ReadWidths().data(), source.ReadWidths().data());
    EXPECT_EQ(copy.ReadVertices().data(), source.ReadVertices().data());
    // Sharing works per texture channel: channel 0 was written above, yet channel 1 still points
    // to the source's data.
    EXPECT_EQ(copy.ReadTextureCoordinates(1).data(), source.ReadTextureCoordinates(1).data());
    EXPECT_EQ(copy.ReadStrandToObjectTransforms().data(), source.ReadStrandToObjectTransforms().data());
}

TEST(HairStorageTest, CopyFromTakesOnlyTheChosenGroups) {
    const TestHair source = MakeFullHair(3);
    using Taken = std::array<bool, 5>;
    for (int group = 0; group < 5; ++group) {
        // One flag is set per round, and the hair is inspected in the same order as the flags.
        // Comparing whole arrays thus catches a group that is missing as well as one that came
        // along uninvited.
        Taken chosen{};
        chosen[group] = true;
        TestHair copy;
        copy.CopyFrom(source, chosen[0], chosen[1], chosen[2], chosen[3], chosen[4]);
        const Taken taken = {copy.GetVertexCount() > 0 || copy.HasWidths() || copy.HasStrandRotations(),
                             copy.GetStrandCount() > 0 || copy.HasStrandIds() || copy.HasSurfaceDependency2(),
                             copy.GetSelectedStrandCount() > 0, copy.GetTextureCoordinateChannelCount() > 0,
                             copy.HasStrandGroups() || copy.GetStrandChannelCount(IHair::PerVertex) > 0};
        EXPECT_EQ(taken, chosen);
    }
}

/// Calls a pair of range operations on a buffer of their element type.
template <class T, class... Tail>
auto RangeCalls(bool (IHair::*get)(int, int, T*, Tail...) const, bool (IHair::*set)(int, int, const T*, Tail...),
                Tail... tail) {
    // The sum counts how many of the two calls succeeded: 0 means both refused, and more than 0
    // that at least one accepted. Reading comes first, so after a successful read the write puts
    // back the values just read. The buffer holds two elements, so callers must not pass a valid
    // range longer than that.
    return [=](IHair& hair, int first, int count) {
        T buffer[2] = {};
        return int((hair.*get)(first, count, buffer, tail...)) + int((hair.*set)(first, count, buffer, tail...));
    };
}

// This overload serves operations that can only be read, so its result is 0 or 1.
template <class T>
auto RangeCalls(bool (IHair::*get)(int, int, T*) const) {
    return [=](IHair& hair, int first, int count) {
        T buffer[2] = {};
        return int((hair.*get)(first, count, buffer));
    };
}

TEST(HairStorageTest, BadRangesAnswerFalseAndChangeNothing) {
    const AssertionCounter assertions;
    const TestHair before = MakeFullHair(3);
    const int vertexCount = before.GetVertexCount();
    // Each operation is paired with the number of elements it addresses, since the bad ranges are
    // derived from it: vertices, the three strands, the single selected strand, or the points of
    // strand 1.
    const std::pair<int, std::function<int(IHair&, int, int)>> operations[] = {
        {vertexCount, RangeCalls(&IHair::GetVertices, &IHair::SetVertices, IHair::Object)},
        {vertexCount, RangeCalls(&IHair::GetWidths, &IHair::SetWidths)},
        {vertexCount, RangeCalls(&IHair::GetStrandRotations, &IHair::SetStrandRotations)},
        {vertexCount, RangeCalls(&IHair::GetVertexStrandIndices)},
        {3, RangeCalls(&IHair::GetStrandRotationsImpl, &IHair::SetStrandRotationsImpl, IHair::PerStrand)},
        {3, RangeCalls(&IHair::GetStrandIds, &IHair::SetStrandIds)},
        {3, RangeCalls(&IHair::GetStrandGroups, &IHair::SetStrandGroups)},
        {3, RangeCalls(&IHair::GetSurfaceDependencies, &IHair::SetSurfaceDependencies)},
        {3, RangeCalls(&IHair::GetSurfaceDependencies2Impl, &IHair::SetSurfaceDependencies2Impl)},
        {3, RangeCalls(&IHair::GetGuideDependencies, &IHair::SetGuideDependencies)},
        {3, RangeCalls(&IHair::GetStrandTopologies)},
        {3, RangeCalls(&IHair::GetStrandFirstVertexIndices)},
        {3, RangeCalls(&IHair::GetRootPositionsInObjectSpace)},
        {1, RangeCalls(&IHair::GetSelectedStrandIds)},
        {3,
         [](IHair& hair, int first, int count) {
             Vector3f buffer[2];
             // The write's answer is left out for an empty range, so there the read alone must
             // succeed.
             return hair.GetTextureCoordinates(1, first, count, buffer, IHair::PerStrand) +
                    hair.SetTextureCoordinates(1, first, count, buffer, IHair::PerStrand) * (count != 0);
         }},
        {3,
         [](IHair& hair, int first, int count) {
             float buffer[2] = {};
             return hair.GetStrandChannelData(IHair::PerStrand, 1, first, count, buffer) +
                    hair.SetStrandChannelData(IHair::PerStrand, 1, first, count, buffer);
         }},
        {3, [](IHair& hair, int first, int count) {
             // The range here counts points inside strand 1 and not strands. The size 3 given for
             // this entry relies on that strand having three points.
             Vector3f buffer[2];
             return hair.GetStrandPoints(1, first, count, buffer, IHair::Object) +
                    hair.SetStrandPoints(1, first, count, buffer, IHair::Object);
         }}};

    for (int index = 0; const auto& [size, call] : operations) {
        SCOPED_TRACE(index++);
        // A fresh copy per operation keeps a wrong write from showing up under the next operation.
        TestHair hair = before;
        // The ranges start before the array, run one past its end, start right behind it, have a
        // negative count, and overflow. For {1, -1} the sum is 0, which a check of the end alone
        // would accept, and INT_MAX + 2 doesn't fit into an int.
        for (const auto& [first, count] : {std::pair{-1, 2}, {size - 1, 2}, {size, 1}, {1, -1}, {INT_MAX, 2}}) {
            EXPECT_EQ(call(hair, first, count), 0) << first << ", " << count;
        }
        for (int strand = 0; strand < 3; ++strand)
            EXPECT_EQ(DescribeStrand(hair, strand), DescribeStrand(before, strand));
        // An empty range is accepted even when it starts behind the end, because it touches no
        // element.
        EXPECT_GT(call(hair, size + 5, 0), 0);
        // Accessing the last element has to work. This shows that the refusals above came from the
        // ranges and not from an array that is switched off.
        EXPECT_GT(call(hair, size - 1, 1), 0);
    }
}

TEST(HairStorageTest, SomeMisusesThrow) {
    const AssertionCounter assertions;
    TestHair hair = MakeFullHair(2);
    StrandTopology topology;
    Xform3f transform;
    // The expected message is the text of the asserted condition, so rewording that condition,
    // even its spacing, means changing this string as well.
    EXPECT_THAT(
        [&] { hair.SetStrandTopologies(2, 1, &topology); },
        testing::ThrowsMessage<std::logic_error>("firstIndex + count <= int( strandTopologies_.Read().size() )"));
    EXPECT_THAT([&] { hair.SetUsesProperty(0); }, testing::ThrowsMessage<std::logic_error>("Assert failed"));
    // With two strands, index 2 is one past the end. Transforms report this by an exception,
    // unlike the range operations that answer false.
    EXPECT_THROW(hair.GetStrandToObjectTransforms(2, 1, &transform), std::out_of_range);
    EXPECT_THROW(hair.SetStrandToObjectTransforms(2, 1, &transform), std::out_of_range);
    EXPECT_THROW(hair.DeleteStrandChannels(IHair::PerHair, nullptr, 0), std::logic_error);
    EXPECT_THROW(hair.SetStrandCount(-1), std::invalid_argument);
    // A negative start is answered with false by the same setters that throw for a range past the
    // end.
    EXPECT_FALSE(hair.SetStrandTopologies(-1, 1, &topology) || hair.SetStrandToObjectTransforms(-1, 1, &transform));
    EXPECT_FALSE(hair.GetPropertyValues(3, 0, 0, nullptr) || hair.SetPropertyValues(2, 0, 0, nullptr));

    const MeshSurfacePosition root{0, {0, NAN, 0}};
    EXPECT_THROW(CheckValidSurfaceDependencies(&root, 1), std::logic_error);
    // A hair that has no transforms gives the identity for whatever index is asked, so 7 is fine
    // here although the hair has no strands.
    EXPECT_TRUE(TestHair().GetStrandToObjectTransforms(7, 1, &transform));
    EXPECT_EQ(transform, Xform3f::Identity());
}

TEST(HairStorageTest, TheVertexTableFollowsNewTopologies) {
    TestHair hair = TestHair::FromStrands({{{}, {}}, {{}}});
    int strands[3];
    // This first lookup matters: it makes the hair build its table for the old topologies, so that
    // the second lookup can show whether the table was renewed.
    hair.GetVertexStrandIndices(0, 3, strands);
    EXPECT_THAT(strands, ElementsAre(0, 0, 1));
    // Strand 0 now owns only vertex 2, and strand 1 owns vertices 0 and 1, hence the expected
    // owners 1, 1, 0.
    const StrandTopology swapped[] = {{2, 1}, {0, 2}};
    hair.SetStrandTopologies(0, 2, swapped);
    hair.GetVertexStrandIndices(0, 3, strands);
    EXPECT_THAT(strands, ElementsAre(1, 1, 0));
}

TEST(HairStorageTest, ParallelReadersMayMeetEveryLazyCacheStale) {
    const TestMesh mesh = TestMesh::Sphere();
    TestHair source = TestHair::OnMesh(mesh, 6000, 3);
    // The first 3000 strands are rooted halfway along the other 3000, so placing one of them needs
    // the points of another strand. The others stay on the mesh, which keeps the dependencies free
    // of cycles.
    for (int strand = 0; strand < 3000; ++strand) {
        source.WriteSurfaceDependencies()[strand] = MakeRootOnStrand(strand + 3000, 0.5f);
    }
    source.InvalidateGeometryCache();
    // The expected points are computed on a temporary copy, so that the source's own caches are
    // still stale when the loop copies it.
    const std::vector<Vector3f> expected = GetAllVertices(TestHair(source));

    for (int repeat = 0; repeat < 5; ++repeat) {
        // Each round starts again from stale caches. Several rounds raise the chance that threads
        // meet while a cache is being filled.
        const TestHair hair = source;
        std::vector<Vector3f> vertices(expected.size());
        std::atomic<int> misplacedFrames = 0;
        // Each call writes only the slot of its own vertex, so the vector needs no lock. The
        // counter is shared by the threads and is therefore atomic.
        ParallelForEach(0, hair.GetVertexCount(), [&](int vertex) {
            hair.GetVertices(vertex, 1, &vertices[vertex], IHair::Object);
            misplacedFrames += hair.GetVertexToObjectTransform(vertex).translation() != hair.ReadVertices()[vertex];
        });
        ASSERT_TRUE(vertices == expected);
        ASSERT_EQ(misplacedFrames, 0);
    }
}

TEST(GuideListsTest, WritingPartOfTheHairLeavesTheOtherListsAlone) {
    TestHair hair = TestHair::Uniform(3, 2);
    hair.SetUsesGuideDependency(true);
    hair.SetStrandCount(3);
    // A guide index of -1 marks an unused slot, so these records stand for lists of zero, one and
    // three guides.
    const GuideDependency none{{-1, -1, -1}, {}}, one{{4, -1, -1}, {1, 0, 0}}, three{{5, 6, 7}, {0.5f, 0.3f, 0.2f}};
    const auto read = [&] {
        std::vector<GuideDependency> records(3);
        EXPECT_TRUE(hair.GetGuideDependencies(0, 3, records.data()));
        return records;
    };

    hair.SetGuideDependencies(0, 1, &one);
    EXPECT_THAT(read(), ElementsAre(one, none, none));
    hair.SetGuideDependencies(2, 1, &one);
    // The middle list grows from zero to three guides between two lists already in place, so the
    // list of strand 2 has to move without changing.
    hair.SetGuideDependencies(1, 1, &three);
    EXPECT_THAT(read(), ElementsAre(one, three, one));
    hair.SetGuideDependencies(0, 1, &none);
    EXPECT_THAT(read(), ElementsAre(none, three, one));
    // The lists lie one behind the other, and only their starts are kept. Strand 0 is now empty,
    // so strand 1 also starts at 0, and strand 2 follows its three guides at 3.
    EXPECT_THAT(hair.ReadGuideLists().starts, ElementsAre(0, 0, 3));
}

TEST(GuideListsTest, ListsOfAnyLengthPassThroughTheProperties) {
    TestHair hair = MakeFullHair(4);
    const StrandContents last = DescribeStrand(hair, 3);
    const GuideDependency2 guides[] = {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.4f}, {5, 1}};
    // Writes the lists of as many strands as there are starts, beginning with strand 1. The starts
    // count from the first guide passed in.
    const auto write = [&](std::vector<unsigned> starts, int guideCount) {
        const IHair::GuideListsValues values{starts.data(), guideCount, guides};
        return hair.SetPropertyValues(IHair::SetGuideListsProperty, 1, std::ssize(starts), &values);
    };
    // Refused are starts that descend, a first start other than 0, a start of 4 with only three
    // guides, and a negative guide count.
    EXPECT_FALSE(write({0, 2, 1}, 5) || write({1, 2}, 5) || write({0, 4}, 3) || write({0}, -1));
    // Strand 1 gets guides 0 to 3 and strand 2 the remaining one. Strand 3 lies behind the written
    // range and must keep its list.
    EXPECT_TRUE(write({0, 4}, 5));
    EXPECT_EQ(DescribeStrand(hair, 3), last);

    unsigned total = 0;
    EXPECT_TRUE(hair.GetPropertyValues(IHair::GuideCountProperty, 1, 2, &total));
    EXPECT_EQ(total, 5u);
    unsigned starts[2];
    GuideDependency2 read[5];
    // Room for four guides is too little for the five stored, and the read must refuse instead of
    // returning a part. Asking for the total first, as above, tells a caller how much room is
    // needed.
    IHair::GuideListsResult result{starts, 4, read};
    EXPECT_FALSE(hair.GetPropertyValues(IHair::GetGuideListsProperty, 1, 2, &result));
    result.guideCapacity = 5;
    EXPECT_TRUE(hair.GetPropertyValues(IHair::GetGuideListsProperty, 1, 2, &result));
    EXPECT_THAT(starts, ElementsAre(0, 4));
    EXPECT_THAT(read, testing::ElementsAreArray(guides));
}

TEST(TypedValuesTest, RotationsConvertBetweenDataTypes) {
    TestHair hair = TestHair::FromStrands({{{}, {}}, {{}, {}, {}}});
    // Reads all values as the given type. A refused read comes back as an empty vector, which is
    // what the empty matchers below look for.
    const auto read = [&](IHair::StrandDataType type) {
        std::vector<float> values(hair.GetElementCount(type));
        IHair::RotationsResult result{values.data(), type};
        return hair.GetPropertyValues(IHair::RotationsProperty, 0, std::ssize(values), &result) ? values
                                                                                                : std::vector<float>();
    };
    const auto write = [&](int index, float value, IHair::StrandDataType type) {
        const IHair::RotationsValues values{&value, type};
        EXPECT_TRUE(hair.SetPropertyValues(IHair::RotationsProperty, index, 1, &values));
    };

    EXPECT_THAT(read(IHair::PerStrand), ElementsAre());
    write(0, 1, IHair::PerHair);
    EXPECT_THAT(read(IHair::PerVertex), ElementsAre(1, 1, 1, 1, 1));
    // Writing with a finer type first spreads the stored values: the single 1 becomes {1, 1} per
    // strand, then {1, 2}. The next write spreads that to {1, 1, 2, 2, 2} and sets vertex 3 to 3.
    write(1, 2, IHair::PerStrand);
    write(3, 3, IHair::PerVertex);
    EXPECT_THAT(read(IHair::PerVertex), ElementsAre(1, 1, 2, 3, 2));
    // Going back to one value per strand gives 2 for strand 1, so the 3 on its middle point is not
    // seen. A single value for the whole hair is refused.
    EXPECT_THAT(read(IHair::PerStrand), ElementsAre(1, 2));
    EXPECT_THAT(read(IHair::PerHair), ElementsAre());
    // Writing with the type None removes the rotations.
    write(0, 0, IHair::None);
    EXPECT_FALSE(hair.HasStrandRotations());
}

TEST(TypedValuesTest, TextureCoordinatesConvertBetweenDataTypes) {
    TestHair hair = TestHair::FromStrands({{{}, {}, {}}, {{}}});
    Vector3f read[4];
    hair.SetTextureCoordinateChannelCount(1);
    // Channel 0 exists but holds no values yet, so it is refused in the same way as the channels
    // before and behind it.
    for (const int channel : {-1, 0, 1}) {
        EXPECT_FALSE(hair.GetTextureCoordinates(channel, 0, 1, read, IHair::PerStrand));
        EXPECT_FALSE(hair.GetTextureCoordinates(channel, 0, 1, read, IHair::PerVertex));
    }
    EXPECT_FALSE(hair.SetTextureCoordinates(1, 0, 1, read, IHair::PerStrand));

    const int channel = hair.AddTextureChannel(IHair::PerStrand, {{1, 2, 9}, {3, 4, 9}});
    EXPECT_TRUE(hair.GetTextureCoordinates(channel, 0, 4, read, IHair::PerVertex));
    // Read per vertex, the third coordinate is the position along the strand and not the stored 9:
    // 0, 0.5 and 1 for three points. A strand with a single point gets 0, as there is no length to
    // divide by.
    EXPECT_THAT(read, ElementsAre(Vector3f(1, 2, 0), Vector3f(1, 2, 0.5f), Vector3f(1, 2, 1), Vector3f(3, 4, 0)));
    hair.SetTextureCoordinates(0, 0, 4, read, IHair::PerVertex);
    EXPECT_THAT(hair.GetStrandTextureCoordinates(0), ElementsAre(Vector3f(1, 2, 0), Vector3f(3, 4, 0)));
}

TEST(StrandChannelsTest, ValuesAreAddressedByChannelAndElement) {
    TestHair hair = TestHair::Uniform(2, 2);
    hair.SetStrandChannelCount(IHair::PerVertex, 3);
    // The element index -1 sets all vertices of the channel.
    hair.SetStrandChannelAllData(IHair::PerVertex, 1, -1, 0.5f);
    // Point 1 of strand 1 is vertex 1 * 2 + 1 = 3, the last value of the channel.
    EXPECT_TRUE(hair.SetStrandChannelData(1, 1, 1, 7.0f));
    EXPECT_THAT(ChannelOf(hair, IHair::PerVertex, 0), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(ChannelOf(hair, IHair::PerVertex, 1), ElementsAre(0.5f, 0.5f, 0.5f, 7));
    EXPECT_EQ(hair.GetStrandChannelData(2, 1, 0), 0.5f);
    EXPECT_EQ(hair.GetStrandChannelData(1, -1, 1), 0);
    EXPECT_EQ(hair.GetVertexChannelData(-1, 11), 0);
    EXPECT_EQ(*hair.GetStrandChannelDataRaw(IHair::PerVertex, 1, 3), 7);
    // Vertex 1 exists, but channel 3 is one past the last of the three, so there is no address to
    // give.
    EXPECT_EQ(hair.GetStrandChannelDataRaw(IHair::PerVertex, 3, 1), nullptr);

    // One write may fill all channels, which is how loaded files arrive.
    const float all[] = {1, 2, 3, 4, 5, 6, 7, 8};
    hair.SetStrandChannelCount(IHair::PerStrand, 4);
    // Four channels of two strands take eight values, laid out channel after channel: {1, 2}, {3,
    // 4}, {5, 6}, {7, 8}. Starting at channel 1 leaves room for six, so the next write is refused.
    EXPECT_TRUE(hair.SetStrandChannelData(IHair::PerStrand, 0, 0, 8, all));
    EXPECT_FALSE(hair.SetStrandChannelData(IHair::PerStrand, 1, 0, 8, all));

    hair.SetUniqueStrandChannelName(IHair::PerStrand, 3, L"last");
    // Index 4 is out of range, and the whole call is refused: channel 0, listed before it, must
    // survive.
    EXPECT_FALSE(hair.DeleteStrandChannels(IHair::PerStrand, std::array{0, 4}.data(), 2));
    // The indices may come in any order and more than once. Channels 1 and 3 remain and move up to
    // 0 and 1, taking their names and values along.
    EXPECT_TRUE(hair.DeleteStrandChannels(IHair::PerStrand, std::array{2, 0, 2}.data(), 3));
    EXPECT_EQ(hair.GetChannelIndex(IHair::PerStrand, L"last"), 1);
    EXPECT_THAT(ChannelOf(hair, IHair::PerStrand, 0), ElementsAre(3, 4));
    EXPECT_THAT(ChannelOf(hair, IHair::PerStrand, 1), ElementsAre(7, 8));
}

TEST(StrandChannelsTest, NamesAreExactCutAndMadeUnique) {
    TestHair hair;
    hair.SetStrandChannelCount(IHair::PerStrand, 5);
    int channel = 0;
    // Four names for five channels leave the last one with its default name.
    for (const wchar_t* name : {L"width", L"width", L"a name of twenty one", L"a name of twenty two"}) {
        hair.SetUniqueStrandChannelName(IHair::PerStrand, channel++, name);
    }
    std::vector<std::wstring> names;
    for (const StrandChannelName& name : hair.GetStrandChannelNames(IHair::PerStrand)) names.emplace_back(name.View());
    // Names are cut to 15 characters. Both long names are then the same, so the second gives up
    // its last letter for a digit and still fits.
    EXPECT_THAT(names, ElementsAre(L"width", L"width1", L"a name of twent", L"a name of twen1", L"Unnamed"));
    // Both "width" and "width1" are taken, so the search goes on to 2. Names need to be unique
    // only within one data type, as the next check shows.
    EXPECT_EQ(hair.GetUniqueStrandChannelName(IHair::PerStrand, L"width"), L"width2");
    EXPECT_EQ(hair.GetUniqueStrandChannelName(IHair::PerVertex, L"width"), L"width");
    EXPECT_EQ(hair.GetChannelIndex(IHair::PerStrand, L"Width"), -1);
}

TEST(StrandChannelsTest, DeprecatedDescriptionsComeInTwoSizes) {
    std::vector<StrandChannelInformation> channels;
    const auto read = [&](int count, const void* data, int size) {
        MemoryStream memory;
        {
            // The inner scope ends the chunk and the writer before the memory is opened for
            // reading.
            const auto writer = memory.Writer();
            const auto chunk = writer->BeginChunk(1);
            WriteValue(*chunk, count);
            chunk->Write(data, size);
        }
        const auto reader = memory.Reader();
        return ReadDeprecatedChannelDescriptions(*reader->OpenChunk(), channels);
    };
    const StrandChannelInformation current[] = {{u"first", 3}, {u"second", 4}};
    // This record stores its name as wchar_t instead of 16-bit characters, so its size depends on
    // the platform: with four-byte characters it takes 16 * 4 + 4 = 68 bytes.
    const struct {
        wchar_t name[16];
        int attribute;
    } wide[] = {{L"first", 3}, {L"second", 4}};

    for (const auto& [data, size] : {std::pair<const void*, int>{current, sizeof current}, {wide, sizeof wide}}) {
        // No channels and no data is a valid description. It must also clear the vector, which in
        // the second round still holds the channels of the first.
        ASSERT_TRUE(read(0, data, 0));
        EXPECT_TRUE(channels.empty());
        ASSERT_TRUE(read(2, data, size));
        // Checking the second record shows that the reader stepped over the first by the right
        // size.
        EXPECT_EQ(channels.at(1).GetName().View(), L"second");
        EXPECT_EQ(channels.at(1).attribute, 4);
    }
    // For one channel, 10 and 40 bytes match neither record size. A negative count and one whose
    // total size would overflow an int must be refused before any memory is reserved for them.
    EXPECT_FALSE(read(1, wide, 10) || read(1, wide, 40) || read(-1, wide, 68) || read(INT_MAX, wide, 68));
}

TEST(StrandSetsTest, SetsAreStoredInOrderAndSnapshotsKeepWhatIsNotAskedFor) {
    TestHair hair = TestHair::Uniform(4, 2);
    // An unordered set has no order of its own, so its ids are stored sorted, while the vector of
    // hidden ids keeps the order given.
    hair.SetSelectedStrandIdSet(std::unordered_set<StrandId>{2, 90, 0, 40});
    hair.SetHiddenStrandIdSet(std::vector<StrandId>{3, 1});
    hair.SetFrozenStrandIdSet(std::set<StrandId>{1});
    std::vector<StrandId> ids = {5};
    hair.GetSelectedStrandIdSet(ids);
    // The first read replaces the 5 already in the vector. Passing false here appends the hidden
    // ids instead.
    hair.GetHiddenStrandIdSet(ids, false);
    EXPECT_THAT(ids, ElementsAre(0, 2, 40, 90, 3, 1));

    // Hidden strands are not asked for, so strand 1 does not count as hidden although it is in the
    // hair's hidden set. The hair has no ids yet, so strand numbers serve as ids.
    HairSelectionStatus status(hair, true, false, true);
    EXPECT_TRUE(status.IsSelected(2) && status.IsFrozen(1));
    EXPECT_FALSE(status.IsSelected(1) || status.IsHidden(1));

    hair.WithIds({40, 3, 7, 1}).SetFrozenStrandIds(nullptr, 0);
    // Frozen strands are not asked for this time, so the snapshot keeps id 1 from before although
    // the hair's own set is now empty. With the new ids, that is strand 3.
    status.Set(hair, true, true, false);
    EXPECT_TRUE(status.IsSelected(0) && status.IsHidden(1) && status.IsFrozen(3));
    const AssertionCounter assertions;
    EXPECT_THROW(status.GetStrandId(4), std::out_of_range);
}

TEST(HairHashTest, TheTopologyHashCoversIdsAndTopologies) {
    TestHair hair = TestHair::Uniform(2, 3);
    EXPECT_EQ(hair.GetTopologyHash(), 3u);
    // The ids {10, 11} add the same amount here and in the next sum, while the rest follows the
    // topologies: 3 for the uniform hair, 7 for strands of two and three points. The values are
    // fixed, so a change to the hash shows up here.
    EXPECT_EQ(hair.WithIds({10, 11}).GetTopologyHash(), 0xc0cd6db5283554c5 + 3);
    hair = TestHair::FromStrands({{{}, {}}, {{}, {}, {}}});
    EXPECT_EQ(hair.WithIds({10, 11}).GetTopologyHash(), 0xc0cd6db5283554c5 + 2 + 5);
    EXPECT_EQ(MakeFullHair(4).GetSurfaceDependencyHash(), 6u);
}

TEST(HairHashTest, TheChecksumIgnoresStrandOrderAndSeparatesPointsFromTopology) {
    const TestHair hair = MakeFullHair(3);
    TestHair other;
    // The subset takes all three strands in another order, so only the order differs between the
    // two hairs.
    hair.GetSubset(other, std::array{2, 0, 1}.data(), 3, nullptr);
    EXPECT_EQ(other.GetTopologyAndGeometryCrc(), hair.GetTopologyAndGeometryCrc());
    other.WriteVertices()[0] = {};
    // The xor leaves just the bits that differ. Moving one point may change only the upper 32
    // bits, as the lower half covers the topology, which is the same in both.
    const std::uint64_t difference = other.GetTopologyAndGeometryCrc() ^ hair.GetTopologyAndGeometryCrc();
    EXPECT_TRUE(difference != 0 && static_cast<std::uint32_t>(difference) == 0);
}

}  // namespace
}  // namespace Quorvel::Plumara
