#pragma once

// Everything persistent saves itself as a tree of chunks: an id and a payload of bytes and further chunks.
//
// Values are stored as their little-endian images. The chunks that the host's scenes hold take at most two writes and
// must be read in the same pieces, which is why an array is always its count and then one block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "NativeTools/Span.h"

namespace Quorvel {

using ChunkId = std::uint16_t;
using ChunkSize = std::int32_t;

/// Never written; a reader takes it for the end.
inline constexpr ChunkId ChunkIdEnd = 0xFFFF;

class IChunkInputStream;
class IChunkOutputStream;

/// An open chunk. Only the innermost one of a stream can be written.
class IOutputChunk {
public:
    virtual ~IOutputChunk() = default;
    virtual ChunkId Id() const = 0;
    virtual IChunkOutputStream& Stream() = 0;
    virtual bool Write(const void* data, ChunkSize size) = 0;
};

class IChunkOutputStream {
public:
    virtual ~IChunkOutputStream() = default;

    /// The number of open chunks.
    virtual int CurrentChunkLevel() const = 0;

    /// True for good once a write has failed.
    virtual bool HasError() const = 0;

    virtual IOutputChunk* BeginChunkRaw(ChunkId chunkId) = 0;

    /// Closes the chunk and those still open inside it, and frees it.
    virtual void CloseChunkRaw(IOutputChunk& chunk) = 0;

    /// Begins a chunk inside the innermost open one; it closes when the pointer goes. Null on failure.
    std::shared_ptr<IOutputChunk> BeginChunk(ChunkId chunkId);
};

/// An open chunk. Only the innermost one of a stream can be read.
class IInputChunk {
public:
    virtual ~IInputChunk() = default;
    virtual ChunkId Id() const = 0;
    virtual IChunkInputStream& Stream() = 0;

    /// The length of the payload; 0 where the stream does not know it.
    virtual ChunkSize Size() const = 0;

    /// The number of bytes read: fewer than asked for at the end, and -1 for a chunk that is not the innermost.
    virtual ChunkSize Read(void* data, ChunkSize size) = 0;

    /// The most that the next `Read` can give. Stored counts are checked against this before anything is allocated.
    virtual ChunkSize BytesLeft() const = 0;
};

class IChunkInputStream {
public:
    virtual ~IChunkInputStream() = default;

    /// The number of open chunks.
    virtual int CurrentChunkLevel() const = 0;

    /// The id, and optionally the size, of the chunk ahead, which stays unopened; `ChunkIdEnd` when there is none.
    virtual ChunkId PeekNextChunk(int* size) = 0;

    /// True for good once a read has failed or the data has turned out damaged.
    virtual bool HasError() const = 0;

    virtual IInputChunk* OpenChunkRaw() = 0;

    /// Closes the chunk and those still open inside it, skipping what was not read, and frees it.
    virtual void CloseChunkRaw(IInputChunk& chunk) = 0;

    /// Opens the next chunk inside the innermost open one; it closes when the pointer goes. Null at the end.
    /// Let go of one chunk before opening its sibling: `while (const auto chunk = stream.OpenChunk())`.
    std::shared_ptr<IInputChunk> OpenChunk();
};

/// A record that is stored as its image in memory.
template <class T>
concept PlainRecord = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

// Single values. All functions here give false for a failed write or a short read.

template <PlainRecord T>
bool WriteValue(IOutputChunk& chunk, const T& value) {
    return chunk.Write(&value, sizeof value);
}

/// Writes a chunk that holds one value.
template <PlainRecord T>
bool WriteValue(IChunkOutputStream& stream, ChunkId id, const T& value) {
    const auto chunk = stream.BeginChunk(id);
    return chunk && WriteValue(*chunk, value);
}

template <PlainRecord T>
bool ReadValue(IInputChunk& chunk, T& value) {
    return chunk.Read(&value, sizeof value) == sizeof value;
}

/// Any byte but 0 is true.
bool ReadValue(IInputChunk& chunk, bool& value);

// Arrays: a signed 32-bit count, then the elements.

/// Writes a count and then, unless it is 0, a block of elements.
bool WriteCountedBlock(IOutputChunk& chunk, const void* data, std::size_t count, std::size_t elementSize);

/// Reads a count; false when it is negative or the chunk cannot hold so many elements of the given size.
bool ReadCount(IInputChunk& chunk, int& count, std::size_t elementSize);

template <PlainRecord T>
bool Write(IOutputChunk& chunk, Span<T> values) {
    return WriteCountedBlock(chunk, values.data(), values.size(), sizeof(T));
}

template <PlainRecord T>
bool Write(IOutputChunk& chunk, const std::vector<T>& values) {
    return WriteCountedBlock(chunk, values.data(), values.size(), sizeof(T));
}

template <PlainRecord T>
bool Read(IInputChunk& chunk, std::vector<T>& values) {
    int count = 0;
    if (!ReadCount(chunk, count, sizeof(T))) return false;
    values.resize(count);
    const auto size = static_cast<ChunkSize>(count * sizeof(T));
    return count == 0 || chunk.Read(values.data(), size) == size;
}

/// The count is that of the bits, which are packed by `CopyBoolVectorToChar`.
bool Write(IOutputChunk& chunk, const std::vector<bool>& values);
bool Read(IInputChunk& chunk, std::vector<bool>& values);

/// Writes the members in ascending order, so that equal sets give equal files.
bool Write(IOutputChunk& chunk, const std::unordered_set<unsigned>& values);

/// Adds to what the set holds already.
bool Read(IInputChunk& chunk, std::unordered_set<unsigned>& values);

template <class T>
bool Write(IOutputChunk& chunk, const std::vector<std::vector<T>>& arrays) {
    if (!WriteValue(chunk, static_cast<std::int32_t>(arrays.size()))) return false;
    for (const std::vector<T>& values : arrays) {
        if (!Write(chunk, values)) return false;
    }
    return true;
}

template <class T>
bool Read(IInputChunk& chunk, std::vector<std::vector<T>>& arrays) {
    int count = 0;
    if (!ReadCount(chunk, count, sizeof(std::int32_t))) return false;
    arrays.resize(count);
    for (std::vector<T>& values : arrays) {
        if (!Read(chunk, values)) return false;
    }
    return true;
}

/// Writes a chunk that holds one of the collections above.
template <class Collection>
requires requires(IOutputChunk& chunk, const Collection& values) {
    Write(chunk, values);
}
bool Write(IChunkOutputStream& stream, ChunkId id, const Collection& values) {
    const auto chunk = stream.BeginChunk(id);
    return chunk && Write(*chunk, values);
}

/// Packs flags eight to a byte, lowest bit first, and gives their number.
int CopyBoolVectorToChar(const std::vector<bool>& flags, std::vector<char>& bytes);

/// Unpacks `count` flags; those that `bytes` is too short for are false.
void CopyCharVectorToBool(Span<const char> bytes, int count, std::vector<bool>& flags);

}  // namespace Quorvel
