#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "NativeTools/ChunkStreams.h"

namespace Quorvel {

/// An object that is saved with the id of its type and is made again through the factory registered for that id.
class IPersistent {
public:
    using FactoryFunction = std::shared_ptr<IPersistent> (*)();

    virtual ~IPersistent() = default;

    virtual std::uint32_t GetPersistentId() const = 0;

    /// Writes the object's own chunks.
    virtual bool SaveData(IChunkOutputStream& stream) const = 0;

    /// Hands each remaining chunk of the current level to `LoadChunk`.
    virtual bool LoadData(IChunkInputStream& stream);

    /// By default every chunk is skipped.
    virtual bool LoadChunk(IInputChunk& chunk);

    /// Writes the id of the type, which must be registered, and then the data.
    bool Save(IChunkOutputStream& stream) const;

    /// Saves the object inside a chunk of its own.
    bool Save(IChunkOutputStream& stream, ChunkId id) const;

    /// Reads what `Save` wrote or, given a factory, what `SaveData` wrote. Null on failure.
    static std::shared_ptr<IPersistent> Load(IChunkInputStream& stream, FactoryFunction factory = nullptr);

    /// For start-up, as the registry has no lock. An id that is taken keeps its first factory.
    static bool Register(std::uint32_t persistentId, FactoryFunction factory);

    /// Null for an unknown id.
    static FactoryFunction GetFactory(std::uint32_t persistentId);

    static std::map<std::uint32_t, FactoryFunction>& Registry();
};

/// A list of objects, any of which may be null, as children of an open chunk.
bool Write(IOutputChunk& chunk, const std::vector<std::shared_ptr<IPersistent>>& objects);
bool Read(IInputChunk& chunk, std::vector<std::shared_ptr<IPersistent>>& objects);

}  // namespace Quorvel
