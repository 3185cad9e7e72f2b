#pragma once

#include <memory>
#include <vector>

#include "NativeTools/ChunkStreams.h"
#include "NativeTools/Streams/ByteStreams.h"

namespace Quorvel {

/// Reads what `ChunkOutputStreamStl` writes.
/// A chunk that runs past the end of the data or of its parent sets the error flag and opens empty.
/// After an error nothing more opens.
class ChunkInputStreamStl final : public IChunkInputStream, public std::enable_shared_from_this<ChunkInputStreamStl> {
public:
    /// Reads from the input's position on, and no further than `sizeLimit` bytes where that is positive.
    /// The input must outlive the reader. Open chunks keep the reader alive.
    static std::shared_ptr<ChunkInputStreamStl> Create(IInputStream& input, int sizeLimit = 0);

    int CurrentChunkLevel() const override { return static_cast<int>(chunks_.size()); }
    bool HasError() const override { return hasError_; }
    IInputChunk* OpenChunkRaw() override;
    void CloseChunkRaw(IInputChunk& chunk) override;

    /// Does not stop at the end of the innermost open chunk.
    ChunkId PeekNextChunk(int* size) override;

    /// Reads the header at the current position and stays behind it; `ChunkIdEnd` when there is none.
    ChunkId ReadChunkHeader(int& size);

private:
    class InputChunkStl;

    ChunkInputStreamStl(IInputStream& input, int sizeLimit)
        : input_(input), startPosition_(input.GetPosition()), sizeLimit_(sizeLimit) {}

    bool HasPosition() const;
    bool IsWithinLimit(ChunkSize size) const;
    bool FitsInOpenChunk(ChunkSize size) const;
    bool HoldsBytes(ChunkSize size);
    bool ReadBytes(void* data, ChunkSize size);
    void CloseTopChunk();

    IInputStream& input_;
    std::vector<InputChunkStl*> chunks_;  // Innermost last.
    std::int32_t startPosition_;
    int sizeLimit_;
    bool hasError_ = false;
};

}  // namespace Quorvel
