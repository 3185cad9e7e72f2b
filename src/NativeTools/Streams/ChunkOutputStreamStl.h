#pragma once

#include <memory>
#include <vector>

#include "NativeTools/ChunkStreams.h"
#include "NativeTools/Streams/ByteStreams.h"

namespace Quorvel {

/// Writes chunks to a byte stream, each as its 16-bit id, the 32-bit size of its payload, and the payload.
class ChunkOutputStreamStl final : public IChunkOutputStream,
                                   public std::enable_shared_from_this<ChunkOutputStreamStl> {
public:
    /// The output must outlive the writer. Open chunks keep the writer alive.
    static std::shared_ptr<ChunkOutputStreamStl> Create(IOutputStream& output);

    int CurrentChunkLevel() const override { return static_cast<int>(chunks_.size()); }
    bool HasError() const override { return hasError_; }
    IOutputChunk* BeginChunkRaw(ChunkId chunkId) override;
    void CloseChunkRaw(IOutputChunk& chunk) override;

private:
    class OutputChunkStl;

    explicit ChunkOutputStreamStl(IOutputStream& output) : output_(output) {}

    bool WriteBytes(const void* data, ChunkSize size);
    bool MoveTo(std::int32_t position);
    void CloseTopChunk();

    IOutputStream& output_;
    std::vector<OutputChunkStl*> chunks_;  // Innermost last.
    bool hasError_ = false;
};

}  // namespace Quorvel
