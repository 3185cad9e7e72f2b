#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Platform/Host/Values/BaseContainer.h"

/// A sequence of typed values in memory: what nodes and custom data types write to and read from in a scene file.
/// Writes append; reads start at the beginning. A read fails, and leaves its result alone, when the next value has
/// another type or is cut short.
class HyperFile {
public:
    HyperFile() = default;
    explicit HyperFile(std::string bytes) : bytes_(std::move(bytes)) {}

    /// The version of the scene format that the bytes follow.
    static constexpr int CurrentVersion = 2;
    /// The first version in which an object keeps its turn and scale beside its matrix.
    static constexpr int PlacementVersion = 2;
    int GetVersion() const { return version_; }
    void SetVersion(int version) { version_ = version; }

    /// All that was written.
    const std::string& GetBytes() const { return bytes_; }
    /// How many bytes the present reader has left. Every value takes at least one, so this bounds any stored count.
    std::size_t GetRemaining() const { return std::min(readEnd_, bytes_.size()) - readPosition_; }

    bool WriteBool(bool value) { return WriteInt32(value); }
    bool WriteInt32(int value);
    bool WriteInt64(std::int64_t value);
    bool WriteFloat(double value);
    bool WriteVector(const Vector& value);
    bool WriteMatrix(const Matrix& value);
    bool WriteTime(const BaseTime& value);
    bool WriteString(const String& value);
    bool WriteFilename(const Filename& value);
    bool WriteMemory(std::span<const std::byte> bytes);
    bool WriteLink(const BaseLink& link);
    bool WriteContainer(const BaseContainer& container);
    bool WriteGeData(const GeData& data);

    bool ReadBool(bool& value);
    bool ReadInt32(int& value);
    bool ReadInt64(std::int64_t& value);
    bool ReadFloat(double& value);
    bool ReadVector(Vector& value);
    bool ReadMatrix(Matrix& value);
    bool ReadTime(BaseTime& value);
    bool ReadString(String& value);
    bool ReadFilename(Filename& value);
    /// The bytes stay the file's own.
    bool ReadMemory(std::span<const std::byte>& bytes);
    bool ReadLink(BaseLink& link);
    bool ReadContainer(BaseContainer& container);
    bool ReadGeData(GeData& data);

    /// An array of plain records, as they lie in memory.
    template <class Record>
    bool WriteArray(const std::vector<Record>& records) {
        static_assert(std::is_trivially_copyable_v<Record>);
        return WriteMemory(std::as_bytes(std::span(records)));
    }

    template <class Record>
    bool ReadArray(std::vector<Record>& records) {
        std::span<const std::byte> bytes;
        if (!ReadMemory(bytes) || bytes.size() % sizeof(Record) != 0) return false;
        records.resize(bytes.size() / sizeof(Record));
        if (!bytes.empty()) std::memcpy(static_cast<void*>(records.data()), bytes.data(), bytes.size());
        return true;
    }

    /// How many custom values their types could not read whole so far. Each keeps what was read of it.
    int GetDamagedValueCount() const { return int(damagedValues_.size()); }
    /// For each of those values, the ids of the container entries that lead to it, the outermost first; empty for a
    /// value that was read as no entry of a container.
    const std::vector<std::vector<int>>& GetDamagedValues() const { return damagedValues_; }

    /// Fences in what `write` writes, with a disk level: its reader cannot run past it and need not read all of it.
    bool WriteChunk(int level, const std::function<bool()>& write);
    bool ReadChunk(const std::function<bool(int level)>& read);

private:
    enum class Kind : char;

    template <class Record>
    bool Put(Kind kind, const Record& record);
    template <class Record>
    bool Take(Kind kind, Record& record);
    bool PutBlock(Kind kind, std::string_view block);
    bool TakeBlock(Kind kind, std::string_view& block);
    bool WriteContents(const GeData& data);
    bool ReadContents(int type, GeData& data);

    std::string bytes_;
    int version_ = CurrentVersion;
    std::size_t readPosition_ = 0;
    std::size_t readEnd_ = std::string::npos;
    int chunkDepth_ = 0;
    std::vector<std::vector<int>> damagedValues_;
    /// The ids of the container entries that are being read, the outermost first.
    std::vector<int> entryIds_;
    /// Link targets are numbered from 1 in the order in which they first appear.
    std::map<const Host::NodeIdentity*, int> linkNumbers_;
    std::map<int, BaseLink> links_;
};
