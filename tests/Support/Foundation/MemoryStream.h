#pragma once

#include <memory>
#include <string>
#include <utility>

#include "NativeTools/Streams/ChunkInputStreamStl.h"
#include "NativeTools/Streams/ChunkOutputStreamStl.h"

namespace Quorvel::Testing {

/// Bytes in memory to save chunks to and load them from: `hair.Save(*memory.Writer()); copy.Load(*memory.Reader());`
class MemoryStream : public IInputStream, public IOutputStream {
public:
    explicit MemoryStream(std::string initialBytes = {}) : bytes(std::move(initialBytes)) {}

    /// A writer that appends to the bytes.
    std::shared_ptr<ChunkOutputStreamStl> Writer() {
        position_ = bytes.size();
        return ChunkOutputStreamStl::Create(*this);
    }

    /// A reader that starts at the first byte.
    std::shared_ptr<ChunkInputStreamStl> Reader(int sizeLimit = 0) {
        position_ = 0;
        return ChunkInputStreamStl::Create(*this, sizeLimit);
    }

    bool IsGood() const override { return isGood_; }
    bool IsEndOfStream() const override { return position_ >= bytes.size(); }
    std::int32_t GetPosition() const override { return static_cast<std::int32_t>(position_); }

    void SetPosition(std::int32_t position) override {
        isGood_ = position >= 0 && std::cmp_less_equal(position, bytes.size());
        if (isGood_) position_ = position;
    }

    void Read(void* data, std::int32_t size) override {
        const std::size_t count = bytes.copy(static_cast<char*>(data), size, position_);
        position_ += count;
        isGood_ = std::cmp_equal(count, size);
    }

    void Write(const void* data, std::int32_t size) override {
        isGood_ = writesUntilFailure != 0;
        if (writesUntilFailure > 0) --writesUntilFailure;
        if (!isGood_) return;
        bytes.replace(position_, size, static_cast<const char*>(data), size);
        position_ += size;
    }

    std::string bytes;

    /// When not negative, the number of writes that still succeed.
    int writesUntilFailure = -1;

private:
    std::size_t position_ = 0;
    bool isGood_ = true;
};

}  // namespace Quorvel::Testing
