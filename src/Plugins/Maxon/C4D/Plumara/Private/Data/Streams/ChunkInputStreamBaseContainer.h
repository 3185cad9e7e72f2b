#pragma once

#include "NativeTools/ChunkStreams.h"
#include "Platform/Host/Forward.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/OpenChunks.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Reads chunks from a host container. A chunk's first read takes from the start of its first block and every later one
/// from the start of its second; a missing block has no bytes.
class ChunkInputStreamBaseContainer final : public IChunkInputStream,
                                            public std::enable_shared_from_this<ChunkInputStreamBaseContainer> {
public:
    /// Starts at a position among the entries. The container must outlive the stream, which its open chunks keep alive.
    static std::shared_ptr<ChunkInputStreamBaseContainer> Create(const BaseContainer& container, int startIndex = 0);

    int CurrentChunkLevel() const override { return chunks_.GetCount(); }
    /// The size is always 0.
    ChunkId PeekNextChunk(int* size) override;
    bool HasError() const override { return false; }
    IInputChunk* OpenChunkRaw() override;
    void CloseChunkRaw(IInputChunk& chunk) override;

private:
    class InputChunk;

    ChunkInputStreamBaseContainer(const BaseContainer& container, int startIndex)
        : container_(container), nextIndex_(startIndex) {}

    /// The position of the next chunk's first block.
    int FindNextChunk() const;

    const BaseContainer& container_;
    OpenChunks<InputChunk> chunks_;
    int nextIndex_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
