#include "NativeTools/Streams/ChunkInputStreamStl.h"

#include <algorithm>
#include <limits>

namespace Quorvel {
namespace {
constexpr ChunkSize HeaderSize = sizeof(ChunkId) + sizeof(ChunkSize);
}  // namespace

class ChunkInputStreamStl::InputChunkStl final : public IInputChunk {
public:
    InputChunkStl(std::shared_ptr<ChunkInputStreamStl> stream, ChunkId id, std::int32_t startPosition, ChunkSize size)
        : stream_(std::move(stream)), id_(id), startPosition_(startPosition), size_(size) {}

    ChunkId Id() const override { return id_; }
    IChunkInputStream& Stream() override { return *stream_; }
    ChunkSize Size() const override { return size_; }
    std::int32_t GetEndPosition() const { return startPosition_ + size_; }

    ChunkSize BytesLeft() const override {
        if (!stream_->HasPosition()) return 0;
        const std::int32_t current = stream_->input_.GetPosition();
        QV_ASSERT(current >= startPosition_);
        const ChunkSize position = current - startPosition_;
        return QV_VERIFY_AS(position <= size_, "position <= size") ? size_ - position : 0;
    }

    ChunkSize Read(void* data, ChunkSize size) override {
        if (!QV_VERIFY(!stream_->chunks_.empty()) || !QV_VERIFY(stream_->chunks_.back() == this)) return -1;
        const ChunkSize count = std::min(size, BytesLeft());
        if (count <= 0 || stream_->ReadBytes(data, count)) return count;
        stream_->hasError_ = true;
        return 0;
    }

private:
    std::shared_ptr<ChunkInputStreamStl> stream_;
    ChunkId id_;
    std::int32_t startPosition_;
    ChunkSize size_;
};

std::shared_ptr<ChunkInputStreamStl> ChunkInputStreamStl::Create(IInputStream& input, int sizeLimit) {
    return std::shared_ptr<ChunkInputStreamStl>(new ChunkInputStreamStl(input, sizeLimit));
}

IInputChunk* ChunkInputStreamStl::OpenChunkRaw() {
    if (hasError_ || (!chunks_.empty() && chunks_.back()->BytesLeft() == 0)) return nullptr;
    const std::int32_t headerPosition = input_.GetPosition();
    ChunkSize size = 0;
    const ChunkId id = ReadChunkHeader(size);
    hasError_ |= id != ChunkIdEnd && size < 0;
    if (hasError_ || id == ChunkIdEnd || !IsWithinLimit(size)) {
        input_.SetPosition(headerPosition);
        return nullptr;
    }
    // Loaders take "no further chunk" for success and test the error flag after each chunk, so this one must open.
    if (!FitsInOpenChunk(size) || !HoldsBytes(size)) {
        hasError_ = true;
        size = 0;
    }
    auto chunk = std::make_unique<InputChunkStl>(shared_from_this(), id, input_.GetPosition(), size);
    chunks_.push_back(chunk.get());
    return chunk.release();
}

void ChunkInputStreamStl::CloseChunkRaw(IInputChunk& chunk) {
    while (std::ranges::find(chunks_, &chunk) != chunks_.end()) CloseTopChunk();
    delete &chunk;  // Last, since it may hold the only reference to this reader.
}

ChunkId ChunkInputStreamStl::PeekNextChunk(int* size) {
    const std::int32_t position = input_.GetPosition();
    int payloadSize = 0;
    const ChunkId id = ReadChunkHeader(payloadSize);
    input_.SetPosition(position);
    if (size != nullptr) *size = payloadSize;
    return id;
}

ChunkId ChunkInputStreamStl::ReadChunkHeader(int& size) {
    size = 0;
    if (!HasPosition() || !IsWithinLimit(HeaderSize)) return ChunkIdEnd;
    ChunkId id = ChunkIdEnd;
    if (ReadBytes(&id, sizeof id) && ReadBytes(&size, sizeof size)) return id;
    // Some bytes were left, but fewer than a header: the stream was cut, which is no clean end.
    hasError_ = true;
    size = 0;
    return ChunkIdEnd;
}

bool ChunkInputStreamStl::HasPosition() const {
    return !input_.IsEndOfStream() && input_.GetPosition() >= 0;
}

bool ChunkInputStreamStl::IsWithinLimit(ChunkSize size) const {
    const std::int64_t current = input_.GetPosition();
    const std::int64_t position = QV_VERIFY(current >= startPosition_) ? current - startPosition_ : 0;
    return sizeLimit_ <= 0 || position + size <= sizeLimit_;
}

/// A child that ran past the end of its parent would swallow the chunks that follow the parent.
bool ChunkInputStreamStl::FitsInOpenChunk(ChunkSize size) const {
    return chunks_.empty() || std::int64_t{input_.GetPosition()} + size <= chunks_.back()->GetEndPosition();
}

/// Looks for the last of the next `size` bytes, so that the size of an open chunk can be trusted.
bool ChunkInputStreamStl::HoldsBytes(ChunkSize size) {
    if (size == 0) return true;
    const std::int32_t start = input_.GetPosition();
    if (start < 0 || size > std::numeric_limits<std::int32_t>::max() - start) return false;
    input_.SetPosition(start + size - 1);
    char last = 0;
    const bool isPresent = input_.IsGood() && ReadBytes(&last, sizeof last);
    input_.SetPosition(start);
    return isPresent;
}

bool ChunkInputStreamStl::ReadBytes(void* data, ChunkSize size) {
    input_.Read(data, size);
    return input_.IsGood();
}

void ChunkInputStreamStl::CloseTopChunk() {
    const std::int32_t end = chunks_.back()->GetEndPosition();
    chunks_.pop_back();
    if (input_.GetPosition() < end) input_.SetPosition(end);
}

}  // namespace Quorvel
