// The chunk stream itself: every chunk opened, and each payload read either as further chunks or as the values and
// counted arrays that the loaders read, the two ways chosen by the chunk's id.

#include <unordered_set>
#include <vector>

#include "Kit/FuzzSession.h"
#include "NativeTools/ChunkStreams.h"
#include "Support/Foundation/MemoryStream.h"

namespace Quorvel::Testing {
namespace {

constexpr int MaxDepth = 32;

/// A read may give no more than the chunk has left, and what it has left never grows.
void CheckRead(const IInputChunk& chunk, ChunkSize before, ChunkSize read) {
    if (read < 0 || read > before || chunk.BytesLeft() > before) std::abort();
}

void ReadValues(IInputChunk& chunk) {
    for (;;) {
        const ChunkSize before = chunk.BytesLeft();
        if (before <= 0) return;
        int value = 0;
        std::vector<float> numbers;
        std::vector<bool> flags;
        std::unordered_set<unsigned> set;
        std::vector<std::vector<int>> arrays;
        bool isRead = false;
        switch (std::uint32_t(before) % 5) {
            case 0: isRead = ReadValue(chunk, value); break;
            case 1: isRead = Read(chunk, numbers); break;
            case 2: isRead = Read(chunk, flags); break;
            case 3: isRead = Read(chunk, set); break;
            default: isRead = Read(chunk, arrays); break;
        }
        CheckRead(chunk, before, before - chunk.BytesLeft());
        if (!isRead) return;
    }
}

void Walk(IChunkInputStream& stream, int depth) {
    while (const std::shared_ptr<IInputChunk> chunk = stream.OpenChunk()) {
        if (chunk->Id() % 2 == 0 && depth < MaxDepth) {
            Walk(stream, depth + 1);
        } else {
            ReadValues(*chunk);
        }
    }
}

bool LoadChunks(const std::string& path) {
    MemoryStream memory(ReadFile(path));
    const std::shared_ptr<ChunkInputStreamStl> stream = memory.Reader();
    Walk(*stream, 0);
    return !stream->HasError();
}

}  // namespace
}  // namespace Quorvel::Testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "stream.chunks", LoadChunks);
    return 0;
}
