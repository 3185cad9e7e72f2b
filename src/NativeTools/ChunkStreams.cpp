/*
 * Stores counted arrays, packed flags and sets in chunks, and hands out chunks that close
 * themselves. Writers put the element count before the data; readers compare that count with the
 * bytes left before they allocate, so a damaged count ends in false and not in a huge buffer.
 */
#include "NativeTools/ChunkStreams.h"

#include <algorithm>
#include <limits>

namespace Quorvel {
namespace {

constexpr std::size_t MaxChunkSize = std::numeric_limits<ChunkSize>::max();

template <class Chunk, class Stream>
std::shared_ptr<Chunk> CloseOnRelease(Chunk* chunk, Stream* stream) {
    // Needed because a `shared_ptr` runs its deleter even on a null pointer. The deleter keeps the
    // bare stream pointer, so the stream must outlive the chunk's last owner.
    if (chunk == nullptr) return nullptr;
    return {chunk, [stream](Chunk* open) { stream->CloseChunkRaw(*open); }};
}

std::size_t GetPackedSize(std::size_t flagCount) {
    // Rounds up: 8 flags take 1 byte, 9 take 2.
    return (flagCount + 7) / 8;
}

bool CanHold(const IInputChunk& chunk, std::size_t size) {
    return size == 0 || std::cmp_less_equal(size, chunk.BytesLeft());
}

}  // namespace

std::shared_ptr<IOutputChunk> IChunkOutputStream::BeginChunk(ChunkId chunkId) {
    return CloseOnRelease(BeginChunkRaw(chunkId), this);
}

std::shared_ptr<IInputChunk> IChunkInputStream::OpenChunk() {
    return CloseOnRelease(OpenChunkRaw(), this);
}

bool ReadValue(IInputChunk& chunk, bool& value) {
    std::uint8_t byte = 0;
    if (!ReadValue(chunk, byte)) return false;
    value = byte != 0;
    return true;
}

bool WriteCountedBlock(IOutputChunk& chunk, const void* data, std::size_t count, std::size_t elementSize) {
    // Dividing the limit keeps `count * elementSize` from wrapping; a block that is too large is
    // refused before its count is written.
    if (count > MaxChunkSize / elementSize || !WriteValue(chunk, static_cast<std::int32_t>(count))) return false;
    return count == 0 || chunk.Write(data, static_cast<ChunkSize>(count * elementSize));
}

bool ReadCount(IInputChunk& chunk, int& count, std::size_t elementSize) {
    // The sign is tested first, as a negative count would become huge in the product. Five
    // elements of 4 bytes need 20 bytes left.
    return ReadValue(chunk, count) && count >= 0 && CanHold(chunk, count * elementSize);
}

bool Write(IOutputChunk& chunk, const std::vector<bool>& values) {
    std::vector<char> bytes;
    if (values.size() > MaxChunkSize || !WriteValue(chunk, CopyBoolVectorToChar(values, bytes))) return false;
    return bytes.empty() || chunk.Write(bytes.data(), static_cast<ChunkSize>(bytes.size()));
}

bool Read(IInputChunk& chunk, std::vector<bool>& values) {
    int count = 0;
    // The count is of flags, not bytes, so `ReadCount` would not fit here.
    if (!ReadValue(chunk, count) || count < 0 || !CanHold(chunk, GetPackedSize(count))) return false;
    std::vector<char> bytes(GetPackedSize(count));
    const auto size = static_cast<ChunkSize>(bytes.size());
    if (size > 0 && chunk.Read(bytes.data(), size) != size) return false;
    CopyCharVectorToBool(bytes, count, values);
    return true;
}

bool Write(IOutputChunk& chunk, const std::unordered_set<unsigned>& values) {
    std::vector<unsigned> members(values.begin(), values.end());
    // A set's order is unspecified; sorting gives equal sets equal bytes.
    std::ranges::sort(members);
    return Write(chunk, members);
}

bool Read(IInputChunk& chunk, std::unordered_set<unsigned>& values) {
    std::vector<unsigned> members;
    if (!Read(chunk, members)) return false;
    // Adds to what the set already holds.
    values.insert(members.begin(), members.end());
    return true;
}

int CopyBoolVectorToChar(const std::vector<bool>& flags, std::vector<char>& bytes) {
    bytes.assign(GetPackedSize(flags.size()), 0);
    // Lowest bit first: flag 10 is bit 2 of byte 1.
    for (std::size_t i = 0; i < flags.size(); ++i) bytes[i / 8] |= static_cast<char>(flags[i] << i % 8);
    return static_cast<int>(flags.size());
}

void CopyCharVectorToBool(Span<const char> bytes, int count, std::vector<bool>& flags) {
    flags.assign(std::max(count, 0), false);
    // Flags beyond the given bytes stay false.
    for (int i = 0; i < count && i / 8 < bytes.size(); ++i) flags[i] = (bytes[i / 8] >> i % 8 & 1) != 0;
}

}  // namespace Quorvel
