/*
 * Presents the flat entries of a host container as a stream of chunks. A chunk's first block lies
 * under its id and its optional second block under the id plus SecondBlockOffset. Opening a chunk
 * moves one position that all levels share, so nested chunks simply follow their outer one among
 * the entries.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkInputStreamBaseContainer.h"

#include <cstring>
#include <limits>

#include "Platform/Host/Values/BaseContainer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class ChunkInputStreamBaseContainer::InputChunk final : public IInputChunk {
public:
    InputChunk(std::shared_ptr<ChunkInputStreamBaseContainer> stream, ChunkId id)
        : stream_(std::move(stream)), id_(id) {}

    ChunkId Id() const override { return id_; }
    IChunkInputStream& Stream() override { return *stream_; }
    ChunkSize Size() const override { return 0; }

    ChunkSize BytesLeft() const override {
        return static_cast<ChunkSize>(std::min<size_t>(GetNextBlock().size(), std::numeric_limits<ChunkSize>::max()));
    }

    // Only the innermost open chunk may read; others get -1. A read uses up the first block even
    // when it takes less: of 12 bytes, Read with 4 gives 4, and the next read starts on the second
    // block. Null data passes the block without copying, and a size below 1 changes nothing.
    ChunkSize Read(void* data, ChunkSize size) override {
        if (!stream_->chunks_.VerifyInnermost(this)) return -1;
        if (size < 1) return size;
        const ChunkSize count = std::min(size, BytesLeft());
        if (data && count > 0) std::memcpy(data, GetNextBlock().data(), count);
        // Must come after the copy, since it changes which block GetNextBlock gives.
        PassFirstBlock();
        return count;
    }

    void PassFirstBlock() { firstBlockRead_ = true; }

private:
    std::span<const std::byte> GetNextBlock() const {
        return stream_->container_.GetMemory(firstBlockRead_ ? id_ + SecondBlockOffset : id_);
    }

    std::shared_ptr<ChunkInputStreamBaseContainer> stream_;
    ChunkId id_;
    bool firstBlockRead_ = false;
};

std::shared_ptr<ChunkInputStreamBaseContainer> ChunkInputStreamBaseContainer::Create(const BaseContainer& container,
                                                                                     int startIndex) {
    // The constructor is private, so make_shared cannot call it. The stream must be held by a
    // shared pointer for shared_from_this to work in OpenChunkRaw.
    return std::shared_ptr<ChunkInputStreamBaseContainer>(new ChunkInputStreamBaseContainer(container, startIndex));
}

// A key from the offset on is the second block of the chunk before, not a chunk: with the keys 5,
// 5 + offset and 8, the position after opening 5 is 1, and this gives 2.
int ChunkInputStreamBaseContainer::FindNextChunk() const {
    return container_.GetIndexId(nextIndex_) >= SecondBlockOffset ? nextIndex_ + 1 : nextIndex_;
}

ChunkId ChunkInputStreamBaseContainer::PeekNextChunk(int* size) {
    if (size) *size = 0;
    const int key = container_.GetIndexId(FindNextChunk());
    return key == NOTOK ? ChunkIdEnd : static_cast<ChunkId>(key);
}

IInputChunk* ChunkInputStreamBaseContainer::OpenChunkRaw() {
    const int index = FindNextChunk(), key = container_.GetIndexId(index);
    if (key == NOTOK) {
        // With no chunk left inside it, the outer chunk goes on to its second block, even if its
        // first was never read.
        if (InputChunk* outer = chunks_.GetInnermost()) outer->PassFirstBlock();
        return nullptr;
    }
    nextIndex_ = index + 1;
    return chunks_.Push(new InputChunk(shared_from_this(), static_cast<ChunkId>(key)));
}

// Takes back the ownership that OpenChunkRaw gave away as a bare pointer, so the chunk must not be
// used afterwards.
void ChunkInputStreamBaseContainer::CloseChunkRaw(IInputChunk& chunk) {
    // Freeing the chunk may free this stream, so it comes last.
    const std::unique_ptr<InputChunk> closed(dynamic_cast<InputChunk*>(&chunk));
    chunks_.Remove(closed.get());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
