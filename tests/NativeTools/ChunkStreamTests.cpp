/*
 * Tests the chunk streams, the encoding of collections in them and the saving and loading of
 * IPersistent objects. Streams are written to and read from a MemoryStream, whose bytes are
 * compared with hex literals or damaged on purpose. A chunk is an id of two bytes and a size of
 * four, both little-endian, then its payload; it stays open as long as its object lives, so scopes
 * and resets in the tests decide the nesting.
 */
#include <gmock/gmock.h>

#include "NativeTools/IPersistent.h"
#include "NativeTools/StringTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/MemoryStream.h"

namespace Quorvel {
namespace {

using namespace Testing;
using Objects = std::vector<std::shared_ptr<IPersistent>>;

// The spaces in the literals just group the bytes.
std::string Bytes(const char* hex) {
    const bstring bytes = ReadPrintedBytes(hex);
    return {bytes.begin(), bytes.end()};
}

struct Counter : IPersistent {
    static constexpr std::uint32_t Id = 0xC0FFEE;

    // Making a Counter registers its factory, and emplace keeps an entry that is already there. A
    // Counter made after an erase would register it again.
    explicit Counter(int initial = 0) : value(initial) { Registry().emplace(Id, &Make); }
    static std::shared_ptr<IPersistent> Make() { return std::make_shared<Counter>(); }

    std::uint32_t GetPersistentId() const override { return Id; }
    bool SaveData(IChunkOutputStream& stream) const override { return WriteValue(stream, 9, value); }
    // Chunks with other ids are passed over as a success; chunk 9 fails if its value cannot be
    // read.
    bool LoadChunk(IInputChunk& chunk) override { return chunk.Id() != 9 || ReadValue(chunk, value); }

    int value;
};

// The null in the middle checks that an empty place keeps its position in a list.
Objects MakeObjects() {
    return {std::make_shared<Counter>(4), nullptr, std::make_shared<Counter>(-7)};
}

TEST(ChunkStreams, ReleasingTheOuterChunkClosesBothAndPatchesTheirSizes) {
    const AssertionCounter failures;
    MemoryStream memory;
    auto outer = memory.Writer()->BeginChunk(0x0102);
    const auto inner = outer->Stream().BeginChunk(3);
    EXPECT_TRUE(inner->Write("abc", 3));
    // While the inner chunk is open the outer one refuses to write, as its bytes would land inside
    // the inner payload.
    EXPECT_FALSE(outer->Write("x", 1));
    EXPECT_EQ(failures.LastExpression(), "stream_->chunks_.back() == this");
    outer.reset();
    EXPECT_FALSE(inner->Write("x", 1));
    EXPECT_EQ(inner->Stream().BeginChunk(ChunkIdEnd), nullptr);
    // The returned chunk dies at the end of the statement, which closes it with a size of 0.
    inner->Stream().BeginChunk(4);
    // The outer size is 9: six bytes of inner header and three of payload. Chunk 4 follows at the
    // top, and the refused writes left no bytes.
    EXPECT_EQ(memory.bytes, Bytes("0201 09000000 0300 03000000 616263 0400 00000000"));
    EXPECT_FALSE(inner->Stream().HasError());
}

TEST(ChunkStreams, ReadingStaysInsideAChunkAndClosingSkipsTheRest) {
    const AssertionCounter failures;
    MemoryStream memory(Bytes("0100 09000000 0300 03000000 616263  0400 02000000 0000  0500 00000000  ffff 00000000"));
    const auto reader = memory.Reader();
    char buffer[100];
    {
        const auto outer = reader->OpenChunk();
        auto inner = reader->OpenChunk();
        EXPECT_EQ(reader->CurrentChunkLevel(), 2);
        // Reading from the outer chunk while the inner one is open is the one failed check counted
        // at the end.
        EXPECT_EQ(outer->Read(buffer, 1), -1);
        EXPECT_EQ(inner->Read(buffer, sizeof buffer), 3);
        EXPECT_EQ(inner->Read(buffer, 1), 0);
        inner.reset();
        EXPECT_EQ(reader->OpenChunk(), nullptr);
        int size = 0;
        // The outer chunk is used up but still open, so OpenChunk gives nothing while peeking
        // already sees the chunk behind it. Peeking does not consume it.
        EXPECT_EQ(reader->PeekNextChunk(&size), 4);
        EXPECT_EQ(size, 2);
    }
    // Reads one byte of two; closing the chunk skips the other, so the next one opens at its
    // header.
    EXPECT_EQ(reader->OpenChunk()->Read(buffer, 1), 1);
    EXPECT_EQ(reader->OpenChunk()->Id(), 5);
    // The id ffff ends the stream, and asking again gives the same answer.
    EXPECT_EQ(reader->OpenChunk(), nullptr);
    EXPECT_EQ(reader->OpenChunk(), nullptr);
    EXPECT_FALSE(reader->HasError());
    EXPECT_EQ(failures.Count(), 1);
}

TEST(ChunkStreams, SizeLimitCountsFromWhereTheReaderStarted) {
    MemoryStream memory(Bytes("eeee 0100 02000000 0000  0200 01000000 00"));
    // The chunks take 8 and 7 bytes, so limits of 8 and 15 just admit one and two. Counted from
    // the start of the bytes, 8 would fall two short. A limit of 0 means none, and stopping at a
    // limit is no error.
    for (const auto& [limit, expected] : {std::pair{5, 0}, {7, 0}, {8, 1}, {14, 1}, {15, 2}, {0, 2}}) {
        memory.SetPosition(2);
        const auto reader = ChunkInputStreamStl::Create(memory, limit);
        int opened = 0;
        while (reader->OpenChunk()) ++opened;
        EXPECT_EQ(opened, expected) << limit;
        EXPECT_FALSE(reader->HasError());
    }
}

template <class T>
void ExpectEncoding(const T& values, const char* payload) {
    MemoryStream memory;
    ASSERT_TRUE(Write(*memory.Writer(), 1, values));
    // The first six bytes are the chunk's header, which is left out of the comparison.
    EXPECT_EQ(memory.bytes.substr(6), Bytes(payload));
    T loaded;
    EXPECT_TRUE(Read(*memory.Reader()->OpenChunk(), loaded));
    EXPECT_EQ(loaded, values);
}

TEST(ChunkStreams, CollectionsHaveFixedEncodings) {
    ExpectEncoding(std::vector<float>{}, "00000000");
    ExpectEncoding(std::vector<int>{1, -2}, "02000000 01000000 feffffff");
    ExpectEncoding(std::vector<std::vector<int>>{{5}, {}}, "02000000 01000000 05000000 00000000");
    // Bits are packed from the lowest up: values 0 and 7 give 81, and the ninth starts a new byte
    // as 01.
    ExpectEncoding(std::vector<bool>{1, 0, 0, 0, 0, 0, 0, 1, 1}, "09000000 81 01");
    ExpectEncoding(std::vector<bool>{}, "00000000");
    // The set is written in sorted order, since its own order may differ between libraries.
    ExpectEncoding(std::unordered_set<unsigned>{2, 7, 1}, "03000000 01000000 02000000 07000000");
}

template <class T>
void ExpectRefused(const std::string& bytes) {
    MemoryStream memory(bytes);
    T values;
    EXPECT_FALSE(Read(*memory.Reader()->OpenChunk(), values));
    EXPECT_TRUE(values.empty());
}

TEST(ChunkStreams, FalseCountsAndSizesAllocateNothing) {
    // The counts are -1, the largest int, and 9 with one byte left. The fourth chunk claims
    // 0x7ffffff0 bytes, so its 0x10000000 ints would fit the claim but not the real data. The
    // fifth is too short for a count.
    for (const char* hex : {"0100 05000000 ffffffff 00", "0100 05000000 ffffff7f 00", "0100 05000000 09000000 00",
                            "0100 f0ffff7f 00000010 00", "0100 02000000 0000"}) {
        SCOPED_TRACE(hex);
        ExpectRefused<std::vector<int>>(Bytes(hex));
        ExpectRefused<std::vector<bool>>(Bytes(hex));
        ExpectRefused<std::vector<std::vector<int>>>(Bytes(hex));
        ExpectRefused<std::unordered_set<unsigned>>(Bytes(hex));
    }
    // A list keeps its count in a child chunk with id 0; here the count is -1.
    ExpectRefused<Objects>(Bytes("0100 0a000000 0000 04000000 ffffffff"));

    // The size is -6, which would lead from the end of the six-byte header back to its start.
    MemoryStream negative(Bytes("0100 faffffff 00"));
    const auto reader = negative.Reader();
    EXPECT_EQ(reader->OpenChunk(), nullptr);
    EXPECT_TRUE(reader->HasError());
}

TEST(ChunkStreams, ChildThatRunsPastItsParentIsAnError) {
    MemoryStream memory;
    const auto writer = memory.Writer();
    // The scope closes the parent before chunk 3 is written, which makes that a sibling and not a
    // child.
    if (const auto parent = writer->BeginChunk(1)) WriteValue(*writer, 2, 7);
    WriteValue(*writer, 3, 8);
    // The child's header starts at 6 and its size at 8. Adding 10 makes the size 14, which ends
    // exactly at the stream's 26 bytes, so the parent's end alone gives the fault away.
    constexpr int ChildSizeOffset = 8, SiblingSize = 10;
    memory.bytes[ChildSizeOffset] += SiblingSize;

    const auto reader = memory.Reader();
    const auto parent = reader->OpenChunk();
    EXPECT_EQ(reader->OpenChunk()->Size(), 0);
    EXPECT_TRUE(reader->HasError());
}

TEST(ChunkStreams, OnlyACutBetweenChunksIsACleanEnd) {
    MemoryStream memory;
    const auto writer = memory.Writer();
    WriteValue(*writer, 1, 7);
    const std::size_t firstEnd = memory.bytes.size();
    WriteValue(*writer, 2, 8);
    // From the end of the first chunk, through the second's header, to the last byte of its value.
    for (std::size_t cut = firstEnd; cut < memory.bytes.size(); ++cut) {
        MemoryStream shortened(memory.bytes.substr(0, cut));
        const auto reader = shortened.Reader();
        // Each chunk is closed unread, so a cut inside the value has to be noticed without reading
        // it.
        for (int chunk = 0; chunk < 2; ++chunk) std::ignore = reader->OpenChunk();
        EXPECT_EQ(reader->HasError(), cut != firstEnd) << "cut at " << cut;
    }
}

TEST(Persistent, ListRoundTripsAndEveryTruncationFails) {
    MemoryStream memory;
    ASSERT_TRUE(Write(*memory.Writer(), 1, MakeObjects()));
    Objects loaded;
    ASSERT_TRUE(Read(*memory.Reader()->OpenChunk(), loaded));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1], nullptr);
    EXPECT_EQ(static_cast<Counter&>(*loaded[2]).value, -7);

    // Starts at 6 so that the outer header is whole, as ExpectRefused dereferences the opened
    // chunk.
    for (std::size_t size = 6; size < memory.bytes.size(); ++size) ExpectRefused<Objects>(memory.bytes.substr(0, size));
}

TEST(Persistent, EveryFailedWriteIsReported) {
    constexpr int WriteCount = 11;  // Three headers of two writes, two values and three sizes.
    // Failing at each write in turn covers the sizes that are patched on closing, too; success
    // needs all 11.
    for (int allowed = 0; allowed <= WriteCount; ++allowed) {
        MemoryStream memory;
        memory.writesUntilFailure = allowed;
        const auto writer = memory.Writer();
        EXPECT_EQ(Counter(1).Save(*writer, 5), allowed == WriteCount) << allowed;
        EXPECT_EQ(writer->HasError(), allowed < WriteCount) << allowed;
    }
}

TEST(Persistent, TypesAreFoundThroughTheRegistryOrAGivenFactory) {
    const AssertionCounter failures;
    const Counter counter(3);
    // The Counter above has already registered its factory, so a second registration is refused
    // and the first stays.
    EXPECT_FALSE(IPersistent::Register(Counter::Id, nullptr));
    EXPECT_EQ(IPersistent::GetFactory(Counter::Id), &Counter::Make);

    MemoryStream whole, dataOnly;
    ASSERT_TRUE(counter.Save(*whole.Writer()) && counter.SaveData(*dataOnly.Writer()));
    // SaveData alone stores no type, so loading needs a factory from the caller.
    EXPECT_EQ(IPersistent::Load(*dataOnly.Reader()), nullptr);
    EXPECT_EQ(static_cast<Counter&>(*IPersistent::Load(*dataOnly.Reader(), &Counter::Make)).value, 3);

    // Comes after the checks that need the registration, and no Counter is made after it. Without
    // the entry both loading and saving are refused, so nothing is saved that could not be loaded
    // again.
    IPersistent::Registry().erase(Counter::Id);
    EXPECT_EQ(IPersistent::Load(*whole.Reader()), nullptr);
    EXPECT_FALSE(counter.Save(*whole.Writer()));
    EXPECT_EQ(failures.LastExpression(), "GetFactory( GetPersistentId() )");
}

}  // namespace
}  // namespace Quorvel
