/*
 * Writes nested chunks, each as an id, a size and its payload. The size is unknown when a chunk
 * begins, so a zero holds its place until closing seeks back and fills it in. Open chunks form a
 * stack of which only the innermost may write, and each keeps the writer alive. An output failure
 * sets an error flag that is never cleared here.
 */
#include "NativeTools/Streams/ChunkOutputStreamStl.h"

#include <algorithm>

namespace Quorvel {

class ChunkOutputStreamStl::OutputChunkStl final : public IOutputChunk {
public:
    OutputChunkStl(std::shared_ptr<ChunkOutputStreamStl> stream, ChunkId id, std::int32_t startPosition)
        : stream_(std::move(stream)), id_(id), startPosition_(startPosition) {}

    ChunkId Id() const override { return id_; }
    IChunkOutputStream& Stream() override { return *stream_; }
    std::int32_t GetStartPosition() const { return startPosition_; }

    bool Write(const void* data, ChunkSize size) override {
        if (stream_->hasError_) return false;
        if (!QV_VERIFY(!stream_->chunks_.empty()) || !QV_VERIFY(stream_->chunks_.back() == this)) return false;
        return size <= 0 || stream_->WriteBytes(data, size);
    }

private:
    std::shared_ptr<ChunkOutputStreamStl> stream_;
    ChunkId id_;
    std::int32_t startPosition_;
};

std::shared_ptr<ChunkOutputStreamStl> ChunkOutputStreamStl::Create(IOutputStream& output) {
    return std::shared_ptr<ChunkOutputStreamStl>(new ChunkOutputStreamStl(output));
}

IOutputChunk* ChunkOutputStreamStl::BeginChunkRaw(ChunkId chunkId) {
    if (!QV_VERIFY(chunkId != ChunkIdEnd)) return nullptr;
    const ChunkSize sizeSoFar = 0;
    if (!WriteBytes(&chunkId, sizeof chunkId) || !WriteBytes(&sizeSoFar, sizeof sizeSoFar)) return nullptr;
    // Taken after the header, so the start position is that of the first payload byte.
    auto chunk = std::make_unique<OutputChunkStl>(shared_from_this(), chunkId, output_.GetPosition());
    chunks_.push_back(chunk.get());
    return chunk.release();
}

// Closes the chunks nested inside first. A chunk already closed along with its parent is no longer
// in the list and is only deleted.
void ChunkOutputStreamStl::CloseChunkRaw(IOutputChunk& chunk) {
    while (std::ranges::find(chunks_, &chunk) != chunks_.end()) CloseTopChunk();
    delete &chunk;  // Last, since it may hold the only reference to this writer.
}

bool ChunkOutputStreamStl::WriteBytes(const void* data, ChunkSize size) {
    output_.Write(data, size);
    hasError_ |= !output_.IsGood();
    return !hasError_;
}

bool ChunkOutputStreamStl::MoveTo(std::int32_t position) {
    output_.SetPosition(position);
    hasError_ |= !output_.IsGood();
    // Reports this move alone, so a size can still be filled in after an earlier error.
    return output_.IsGood();
}

void ChunkOutputStreamStl::CloseTopChunk() {
    const std::int32_t start = chunks_.back()->GetStartPosition();
    const std::int32_t end = output_.GetPosition();
    chunks_.pop_back();
    // With a start of 108 and an end of 120, 12 is written at 104, then the position returns to
    // 120 for what follows. An empty chunk already has its correct size of 0.
    if (start < 0 || end < start) {
        hasError_ = true;
    } else if (const ChunkSize size = end - start; size > 0 && MoveTo(start - ChunkSize{sizeof size})) {
        WriteBytes(&size, sizeof size);
        MoveTo(end);
    }
}

}  // namespace Quorvel
