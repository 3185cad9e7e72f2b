/*
 * Checks how chunk streams and value lists are laid out in the host's BaseContainer. The chunk
 * streams turn each write into an entry of its own, and reading follows the same pieces, so a
 * reader must ask for data in the steps in which it was written. The value writer and reader
 * instead use consecutive keys from 0.
 */
#include <gmock/gmock.h>

#include "Platform/Host/Values/BaseContainer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/BaseContainerValueReader.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/BaseContainerValueWriter.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkInputStreamBaseContainer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkOutputStreamBaseContainer.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;

TEST(ContainerStreams, EachWriteIsOneEntryAndIsReadInThatPiece) {
    BaseContainer container;
    const auto output = ChunkOutputStreamBaseContainer::Create(container);
    // A vector is written as its count and then its elements, in two writes. The write of no bytes
    // in chunk 3 must leave no entry.
    ASSERT_TRUE(Write(*output, 110, std::vector{7, 8, 9}) && output->BeginChunk(3)->Write("", 0) &&
                Write(*output, 111, std::vector<int>()) && Write(*output, 5, std::vector{1.5}));
    std::vector<std::pair<int, size_t>> blocks;
    for (const auto& [key, data] : container) blocks.emplace_back(key, data.GetBytes().size());
    // The first write of a chunk takes its id as key and the second takes the id plus 100000. The
    // three ints so give 4 bytes at 110 and 12 at 100110, and the empty vector only its count.
    EXPECT_THAT(blocks, ElementsAre(Pair(110, 4), Pair(100110, 12), Pair(111, 4), Pair(5, 4), Pair(100005, 8)));

    const auto input = ChunkInputStreamBaseContainer::Create(container);
    EXPECT_EQ(input->PeekNextChunk(nullptr), 110);
    {
        const auto chunk = input->OpenChunk();
        int values[4] = {};
        EXPECT_EQ(chunk->Read(values, 0), 0);
        EXPECT_EQ(chunk->BytesLeft(), 4);
        // Reading 2 of the 4 bytes gives up the rest of that piece: the next read starts at the
        // second entry, with 12 bytes left.
        EXPECT_EQ(chunk->Read(values, 2), 2);
        EXPECT_EQ(chunk->BytesLeft(), 12);
        // Asks for 16 bytes but gets the 12 of the piece, so the last value keeps its 0.
        EXPECT_EQ(chunk->Read(values, sizeof values), 12);
        EXPECT_THAT(values, ElementsAre(7, 8, 9, 0));
    }
    for (const ChunkId id : {111, 5}) {
        EXPECT_EQ(input->PeekNextChunk(nullptr), id);
        // The opened chunk is released at the end of the statement, and the next peek then finds
        // the chunk after it.
        EXPECT_EQ(input->OpenChunk()->Id(), id);
    }
    EXPECT_EQ(input->PeekNextChunk(nullptr), ChunkIdEnd);
    EXPECT_EQ(input->OpenChunk(), nullptr);
}

TEST(ContainerStreams, AThirdWriteFailsTheStreamForGood) {
    BaseContainer container;
    const auto output = ChunkOutputStreamBaseContainer::Create(container);
    EXPECT_TRUE(WriteValue(*output, 5, 1) && WriteValue(*output, 5, 2));
    // The first write is the third of chunk 5. The second goes to a new id and fails only because
    // the stream has already failed.
    EXPECT_FALSE(WriteValue(*output, 5, 3) || WriteValue(*output, 6, 4));
    EXPECT_TRUE(output->HasError());
    EXPECT_EQ(container.GetCount(), 2);
}

TEST(ContainerStreams, OnlyTheInnermostChunkWritesAndChunksKeepTheirStream) {
    const Testing::AssertionCounter assertions;
    BaseContainer container;
    auto output = ChunkOutputStreamBaseContainer::Create(container);
    EXPECT_EQ(output->BeginChunk(ChunkIdEnd), nullptr);
    auto outer = output->BeginChunk(1);
    const auto inner = output->BeginChunk(2);
    // The chunks keep the stream alive, so they can still be used after its last outside owner is
    // gone.
    output.reset();

    EXPECT_FALSE(WriteValue(*outer, 0));
    EXPECT_EQ(assertions.LastExpression(), "stream_->chunks_.back() == this");
    // Closing the outer chunk also ends the inner one, which leaves level 0. Writing to the inner
    // chunk then fails without marking the stream as failed.
    outer.reset();
    EXPECT_EQ(inner->Stream().CurrentChunkLevel(), 0);
    EXPECT_FALSE(WriteValue(*inner, 0) || inner->Stream().HasError());
    EXPECT_EQ(assertions.Count(), 3);
}

TEST(ContainerStreams, ValuesAreListedByKeyAndFoundAfterTheirFlag) {
    BaseContainer container;
    BaseContainerValueWriter writer(container);
    writer.Write(10);
    writer.Write(L"h\u00e4");
    writer.Write(0.5);
    writer.Write(Geometry::Vector2f(1, 2));
    // Key 4 stays free, so the list ends after key 3 and this string is neither counted nor found.
    container.SetString(5, "beyond the end");
    EXPECT_EQ(container.GetVector(3), Vector(1, 2, 0));

    BaseContainerValueReader reader(container);
    EXPECT_EQ(reader.GetArgumentCount(), 4u);
    // Finding a flag also moves the position behind it, so the next read gives the 0.5 at key 2.
    // The failed search that follows leaves the position alone.
    EXPECT_EQ(reader.GetFlagIndex(L"h\u00e4"), 1);
    EXPECT_EQ(reader.GetFlagIndex(L"beyond the end"), -1);
    EXPECT_EQ(reader.ReadDouble(), 0.5);
    EXPECT_EQ(reader.ReadVector2(), Geometry::Vector2f(1, 2));
    EXPECT_EQ(reader.SetPosition(0), 4u);
    EXPECT_EQ(reader.ReadInteger(), 10);
    EXPECT_EQ(reader.ReadString(), L"h\u00e4");
    EXPECT_EQ(reader.ReadInteger(), 0) << "a value of another kind";
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
