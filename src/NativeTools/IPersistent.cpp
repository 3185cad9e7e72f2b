#include "NativeTools/IPersistent.h"

namespace Quorvel {
namespace {

constexpr ChunkId PersistentIdChunk = 0;

enum ListChunk : ChunkId { CountChunk = 0, ObjectChunk = 1, NullChunk = 2 };

IPersistent::FactoryFunction ReadFactory(IChunkInputStream& stream) {
    const auto chunk = stream.OpenChunk();
    std::uint32_t persistentId = 0;
    if (!chunk || chunk->Id() != PersistentIdChunk || !ReadValue(*chunk, persistentId)) return nullptr;
    return IPersistent::GetFactory(persistentId);
}

}  // namespace

bool IPersistent::LoadData(IChunkInputStream& stream) {
    while (const auto chunk = stream.OpenChunk()) {
        if (!LoadChunk(*chunk) || stream.HasError()) return false;
    }
    return !stream.HasError();
}

bool IPersistent::LoadChunk(IInputChunk&) {
    return true;
}

bool IPersistent::Save(IChunkOutputStream& stream) const {
    if (!QV_VERIFY_AS(GetFactory(GetPersistentId()), "GetFactory( GetPersistentId() )")) return false;
    return WriteValue(stream, PersistentIdChunk, GetPersistentId()) && SaveData(stream) && !stream.HasError();
}

bool IPersistent::Save(IChunkOutputStream& stream, ChunkId id) const {
    auto chunk = stream.BeginChunk(id);
    if (!chunk || !Save(stream)) return false;
    chunk.reset();  // Closing writes the size, which can fail too.
    return !stream.HasError();
}

std::shared_ptr<IPersistent> IPersistent::Load(IChunkInputStream& stream, FactoryFunction factory) {
    if (factory == nullptr) factory = ReadFactory(stream);
    const std::shared_ptr<IPersistent> object = factory != nullptr ? factory() : nullptr;
    return object && object->LoadData(stream) && !stream.HasError() ? object : nullptr;
}

bool IPersistent::Register(std::uint32_t persistentId, FactoryFunction factory) {
    return QV_VERIFY_AS(Registry().emplace(persistentId, factory).second, "Registry().count( persistentId ) == 0");
}

IPersistent::FactoryFunction IPersistent::GetFactory(std::uint32_t persistentId) {
    const auto found = Registry().find(persistentId);
    return found != Registry().end() ? found->second : nullptr;
}

std::map<std::uint32_t, IPersistent::FactoryFunction>& IPersistent::Registry() {
    static std::map<std::uint32_t, FactoryFunction> registry;
    return registry;
}

bool Write(IOutputChunk& chunk, const std::vector<std::shared_ptr<IPersistent>>& objects) {
    IChunkOutputStream& stream = chunk.Stream();
    if (!WriteValue(stream, CountChunk, static_cast<std::uint32_t>(objects.size()))) return false;
    for (const auto& object : objects) {
        if (!(object ? object->Save(stream, ObjectChunk) : WriteValue(stream, NullChunk, std::uint32_t{0})))
            return false;
    }
    return !stream.HasError();
}

bool Read(IInputChunk& chunk, std::vector<std::shared_ptr<IPersistent>>& objects) {
    IChunkInputStream& stream = chunk.Stream();
    std::uint32_t count = 0;
    if (const auto child = stream.OpenChunk(); !child || !ReadValue(*child, count)) return false;

    // Growing with the chunks that are really there, the list cannot be blown up by a false count.
    std::vector<std::shared_ptr<IPersistent>> loaded;
    while (loaded.size() < count) {
        const auto child = stream.OpenChunk();
        if (!child) return false;
        const bool isNull = child->Id() == NullChunk;
        loaded.push_back(isNull ? nullptr : IPersistent::Load(stream));
        if (!isNull && !loaded.back()) return false;
    }
    if (stream.HasError()) return false;
    objects = std::move(loaded);
    return true;
}

}  // namespace Quorvel
