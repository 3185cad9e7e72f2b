#pragma once

#include "NativeTools/ChunkStreams.h"
#include "Platform/Host/Forward.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/OpenChunks.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Writes chunks into a host container. A third write under one id fails, and with it the stream.
class ChunkOutputStreamBaseContainer final : public IChunkOutputStream,
                                             public std::enable_shared_from_this<ChunkOutputStreamBaseContainer> {
public:
    /// The container must outlive the stream, which its open chunks keep alive.
    static std::shared_ptr<ChunkOutputStreamBaseContainer> Create(BaseContainer& container);

    int CurrentChunkLevel() const override { return chunks_.GetCount(); }
    bool HasError() const override { return hasError_; }
    IOutputChunk* BeginChunkRaw(ChunkId chunkId) override;
    void CloseChunkRaw(IOutputChunk& chunk) override;

    /// Closes the innermost chunk, if there is one, without freeing it.
    void CloseTopChunk() { chunks_.Remove(chunks_.GetInnermost()); }

private:
    class OutputChunk;

    explicit ChunkOutputStreamBaseContainer(BaseContainer& container) : container_(container) {}

    bool AppendBlock(ChunkId id, const void* data, ChunkSize size);

    BaseContainer& container_;
    OpenChunks<OutputChunk> chunks_;
    bool hasError_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
