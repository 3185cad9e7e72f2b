/*
 * Stores nested chunk writes as byte blocks in a host container. Beginning a chunk allocates it
 * with a share in the stream and puts it on the open list; closing takes it off again and frees
 * it. A write succeeds only through the innermost open chunk, and once one has failed for want of
 * a key, the stream refuses all later ones.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkOutputStreamBaseContainer.h"

#include "Platform/Host/Values/BaseContainer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class ChunkOutputStreamBaseContainer::OutputChunk final : public IOutputChunk {
public:
    OutputChunk(std::shared_ptr<ChunkOutputStreamBaseContainer> stream, ChunkId id)
        : stream_(std::move(stream)), id_(id) {}

    ChunkId Id() const override { return id_; }
    IChunkOutputStream& Stream() override { return *stream_; }

    // A size below 1 succeeds without storing a block, so it uses up neither of the id's two keys.
    bool Write(const void* data, ChunkSize size) override {
        if (stream_->hasError_ || !stream_->chunks_.VerifyInnermost(this)) return false;
        return size < 1 || stream_->AppendBlock(id_, data, size);
    }

private:
    std::shared_ptr<ChunkOutputStreamBaseContainer> stream_;
    ChunkId id_;
};

std::shared_ptr<ChunkOutputStreamBaseContainer> ChunkOutputStreamBaseContainer::Create(BaseContainer& container) {
    return std::shared_ptr<ChunkOutputStreamBaseContainer>(new ChunkOutputStreamBaseContainer(container));
}

IOutputChunk* ChunkOutputStreamBaseContainer::BeginChunkRaw(ChunkId chunkId) {
    if (!QV_VERIFY(chunkId != ChunkIdEnd)) return nullptr;
    return chunks_.Push(new OutputChunk(shared_from_this(), chunkId));
}

void ChunkOutputStreamBaseContainer::CloseChunkRaw(IOutputChunk& chunk) {
    // Freeing the chunk may free this stream, so it comes last.
    const std::unique_ptr<OutputChunk> closed(dynamic_cast<OutputChunk*>(&chunk));
    chunks_.Remove(closed.get());
}

bool ChunkOutputStreamBaseContainer::AppendBlock(ChunkId id, const void* data, ChunkSize size) {
    // For id 7 the first block goes to key 7 and the second to 100007; a third finds both taken
    // and sets the error. `Write` gets here only while there is no error, so the assignment below
    // can't clear an earlier one.
    const int key = container_.Contains(id) ? id + SecondBlockOffset : id;
    hasError_ = container_.Contains(key);
    if (hasError_) return false;

    const auto* bytes = static_cast<const std::byte*>(data);
    // Null data with a positive size stores that many zero bytes.
    container_.SetMemory(key, bytes ? std::vector(bytes, bytes + size) : std::vector<std::byte>(size));
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
