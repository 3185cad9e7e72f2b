/*
 * Turns typed values into one growing byte string and back. A value is a kind byte followed by a
 * fixed-size record, or by a 64-bit length and that many bytes. Writes append through `Put` and
 * `PutBlock`; reads go through `Take` and `TakeBlock`, which check the kind and the bytes left
 * first. Containers and custom values sit in chunks, whose stored size narrows the readable range
 * while their content is read. Containers nest by recursion, and the writer and the reader share
 * one depth limit. Values must be read in the order in which they were written.
 */
#include "Platform/Host/Values/HyperFile.h"

#include <bit>
#include <utility>

#include "Platform/Host/Values/CustomDataTypeClass.h"

// `Put` and `Take` copy memory without swapping bytes; a big-endian host would read a stored 1 as
// 16777216.
static_assert(std::endian::native == std::endian::little, "Values are stored as they lie in memory");

/// The byte that every value starts with.
enum class HyperFile::Kind : char {
    // These characters are part of the stored bytes: changing one makes existing data unreadable,
    // and no two kinds may share one.
    Int32 = 'i',
    Int64 = 'l',
    Float = 'f',
    Vector = 'v',
    Matrix = 'm',
    Time = 't',
    String = 's',
    Filename = 'p',
    Memory = 'b',
    Link = '@',
    Data = 'd',
    Chunk = '{',
};

namespace {

/// Deeper nesting than this is taken for damage; reading it could exhaust the stack.
constexpr int MaximumChunkDepth = 1000;

using BlockSize = std::uint64_t;

// Fixes the stored form of a time at two doubles, whatever the layout of `BaseTime`.
struct StoredTime {
    double numerator, denominator;
};

// Reads into a temporary first, so `data` keeps its old value when the read fails. `T` also
// selects the `GeData` constructor, and with it the type that `data` takes on.
template <class T>
bool ReadInto(GeData& data, HyperFile& file, bool (HyperFile::*read)(T&)) {
    T value{};
    if (!(file.*read)(value)) return false;
    data = std::move(value);
    return true;
}

}  // namespace

// The static type of `record` sets the stored width, which is why callers cast sizes to
// `BlockSize`. The int 5 becomes five bytes: 'i', 5, 0, 0, 0.
template <class Record>
bool HyperFile::Put(Kind kind, const Record& record) {
    bytes_.push_back(char(kind));
    bytes_.append(reinterpret_cast<const char*>(&record), sizeof record);
    return true;
}

// The length is tested before the kind byte is looked at, so nothing is indexed past the end. On a
// mismatch neither the position nor `record` changes. Records lie unaligned in the string, hence
// the `memcpy`.
template <class Record>
bool HyperFile::Take(Kind kind, Record& record) {
    if (GetRemaining() < 1 + sizeof record || bytes_[readPosition_] != char(kind)) return false;
    std::memcpy(static_cast<void*>(&record), &bytes_[readPosition_ + 1], sizeof record);
    readPosition_ += 1 + sizeof record;
    return true;
}

// A three-byte text takes 12 bytes: the kind, eight for the length, and the text.
bool HyperFile::PutBlock(Kind kind, std::string_view block) {
    Put(kind, BlockSize(block.size()));
    bytes_.append(block);
    return true;
}

bool HyperFile::TakeBlock(Kind kind, std::string_view& block) {
    BlockSize size = 0;
    if (!Take(kind, size) || size > GetRemaining()) return false;
    block = std::string_view(bytes_).substr(readPosition_, size);
    readPosition_ += size;
    return true;
}

bool HyperFile::WriteInt32(int value) {
    return Put(Kind::Int32, value);
}

bool HyperFile::ReadInt32(int& value) {
    return Take(Kind::Int32, value);
}

bool HyperFile::ReadBool(bool& value) {
    int number = 0;
    if (!ReadInt32(number)) return false;
    value = number != 0;
    return true;
}

bool HyperFile::WriteInt64(std::int64_t value) {
    return Put(Kind::Int64, value);
}

bool HyperFile::ReadInt64(std::int64_t& value) {
    return Take(Kind::Int64, value);
}

bool HyperFile::WriteFloat(double value) {
    return Put(Kind::Float, value);
}

bool HyperFile::ReadFloat(double& value) {
    return Take(Kind::Float, value);
}

bool HyperFile::WriteVector(const Vector& value) {
    return Put(Kind::Vector, value);
}

bool HyperFile::ReadVector(Vector& value) {
    return Take(Kind::Vector, value);
}

bool HyperFile::WriteMatrix(const Matrix& value) {
    return Put(Kind::Matrix, value);
}

bool HyperFile::ReadMatrix(Matrix& value) {
    return Take(Kind::Matrix, value);
}

bool HyperFile::WriteTime(const BaseTime& value) {
    return Put(Kind::Time, StoredTime{value.GetNumerator(), value.GetDenominator()});
}

bool HyperFile::ReadTime(BaseTime& value) {
    StoredTime time{};
    if (!Take(Kind::Time, time)) return false;
    value = BaseTime(time.numerator, time.denominator);
    return true;
}

bool HyperFile::WriteString(const String& value) {
    return PutBlock(Kind::String, value.Utf8());
}

bool HyperFile::ReadString(String& value) {
    std::string_view text;
    if (!TakeBlock(Kind::String, text)) return false;
    value = String(text);
    return true;
}

bool HyperFile::WriteFilename(const Filename& value) {
    return PutBlock(Kind::Filename, value.Utf8());
}

bool HyperFile::ReadFilename(Filename& value) {
    std::string_view text;
    if (!TakeBlock(Kind::Filename, text)) return false;
    value = String(text);
    return true;
}

bool HyperFile::WriteMemory(std::span<const std::byte> bytes) {
    return PutBlock(Kind::Memory, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// The span looks straight into `bytes_`. A later write to this file can move that storage, so copy
// the bytes before writing.
bool HyperFile::ReadMemory(std::span<const std::byte>& bytes) {
    std::string_view block;
    if (!TakeBlock(Kind::Memory, block)) return false;
    bytes = std::as_bytes(std::span(block));
    return true;
}

// `emplace` leaves an existing entry alone, so a second link to the same target writes the number
// it got the first time. The first target gets 0 + 1 = 1, which keeps 0 free for links without a
// target.
bool HyperFile::WriteLink(const BaseLink& link) {
    if (!link.ForceGetLink()) return Put(Kind::Link, 0);
    const int number = linkNumbers_.emplace(link.GetIdentity().get(), int(linkNumbers_.size()) + 1).first->second;
    links_[number] = link;
    return Put(Kind::Link, number);
}

// Equal numbers yield the same link, so all links to one target share an identity. Number 0 never
// gets one and stays an empty link.
bool HyperFile::ReadLink(BaseLink& link) {
    int number = 0;
    if (!Take(Kind::Link, number)) return false;
    // A target that has not been read yet gets its identity now, and takes it up when its turn comes.
    BaseLink& known = links_[number];
    if (number != 0 && !known.GetIdentity()) known = BaseLink(std::make_shared<Host::NodeIdentity>());
    link = known;
    return true;
}

bool HyperFile::WriteChunk(int level, const std::function<bool()>& write) {
    // The limit matches the one in `ReadChunk`, so nothing is written that would be too deep to
    // read.
    if (chunkDepth_ == MaximumChunkDepth) return false;
    // The size is known only after `write` has run, so a zero holds its place and is overwritten
    // below. `start` is an offset because appending can move the string. A chunk with a single int
    // inside stores 10: five bytes for the level, five for the int.
    Put(Kind::Chunk, BlockSize(0));
    const std::size_t start = bytes_.size();
    ++chunkDepth_;
    const bool succeeded = WriteInt32(level) && write();
    --chunkDepth_;
    const BlockSize size = bytes_.size() - start;
    std::memcpy(&bytes_[start - sizeof size], &size, sizeof size);
    return succeeded;
}

bool HyperFile::ReadChunk(const std::function<bool(int)>& read) {
    BlockSize size = 0;
    if (chunkDepth_ == MaximumChunkDepth || !Take(Kind::Chunk, size) || size > GetRemaining()) return false;
    // The size was checked against the outer end, so the inner end never lies beyond it. Until it
    // is restored, `GetRemaining` counts only the bytes of this chunk.
    const std::size_t outerEnd = std::exchange(readEnd_, readPosition_ + size);
    ++chunkDepth_;
    int level = 0;
    const bool succeeded = ReadInt32(level) && read(level);
    --chunkDepth_;
    // Goes to the chunk's end however much `read` took, and even if it failed. With content from 9
    // to 19, a reader that takes only the level stops at 14, and the next value is still read from
    // 19.
    readPosition_ = std::exchange(readEnd_, outerEnd);
    return succeeded;
}

// No entry count is stored: the end of the chunk ends the list.
bool HyperFile::WriteContainer(const BaseContainer& container) {
    return WriteChunk(0, [&] {
        WriteInt32(container.GetId());
        for (const auto& [id, data] : container)
            if (!WriteInt32(id) || !WriteGeData(data)) return false;
        return true;
    });
}

bool HyperFile::ReadContainer(BaseContainer& container) {
    return ReadChunk([&](int) {
        int id = 0;
        if (!ReadInt32(id)) return false;
        // Entries gather in a local container, so the caller's one is replaced only when all of
        // them were read.
        BaseContainer result(id);
        while (GetRemaining() > 0) {
            if (!ReadInt32(id)) return false;
            // Keeps the path to the present entry for `ReadContents`: a damaged value under id 7
            // of a container under id 3 is recorded as 3, 7. The id is removed before the result
            // is tested, so a failure leaves no stale path.
            entryIds_.push_back(id);
            const bool isRead = ReadGeData(result.InsData(id, {}));
            entryIds_.pop_back();
            if (!isRead) return false;
        }
        container = std::move(result);
        return true;
    });
}

bool HyperFile::WriteGeData(const GeData& data) {
    return Put(Kind::Data, data.GetType()) && WriteContents(data);
}

bool HyperFile::ReadGeData(GeData& data) {
    int type = DA_NIL;
    return Take(Kind::Data, type) && ReadContents(type, data);
}

// A pointer's value is not stored, only its type. Whatever passes the switch is treated as custom
// and its class is dereferenced, so a new built-in type needs a case here and in `ReadContents`.
bool HyperFile::WriteContents(const GeData& data) {
    switch (data.GetType()) {
        case DA_NIL:
        case DA_VOID:
        case DA_TRISTATE: return true;
        case DA_LONG: return WriteInt32(data.GetInt32());
        case DA_LLONG: return WriteInt64(data.GetInt64());
        case DA_REAL: return WriteFloat(data.GetFloat());
        case DA_TIME: return WriteTime(data.GetTime());
        case DA_VECTOR: return WriteVector(data.GetVector());
        case DA_MATRIX: return WriteMatrix(data.GetMatrix());
        case DA_BYTEARRAY: return WriteMemory(data.GetBytes());
        case DA_STRING: return WriteString(data.GetString());
        case DA_FILENAME: return WriteFilename(data.GetFilename());
        case DA_CONTAINER: return WriteContainer(*data.GetContainer());
        case DA_ALIASLINK: return WriteLink(*data.GetBaseLink());
    }
    const CustomDataTypeClass& dataClass = *data.GetCustomDataTypeClass();
    return WriteChunk(dataClass.GetDiskLevel(),
                      [&] { return dataClass.WriteData(data.GetCustomDataType(data.GetType()), this); });
}

bool HyperFile::ReadContents(int type, GeData& data) {
    switch (type) {
        case DA_NIL:
        case DA_VOID:
        case DA_TRISTATE: data = GeData::Default(type); return true;
        case DA_LONG: return ReadInto(data, *this, &HyperFile::ReadInt32);
        case DA_LLONG: return ReadInto(data, *this, &HyperFile::ReadInt64);
        case DA_REAL: return ReadInto(data, *this, &HyperFile::ReadFloat);
        case DA_TIME: return ReadInto(data, *this, &HyperFile::ReadTime);
        case DA_VECTOR: return ReadInto(data, *this, &HyperFile::ReadVector);
        case DA_MATRIX: return ReadInto(data, *this, &HyperFile::ReadMatrix);
        case DA_STRING: return ReadInto(data, *this, &HyperFile::ReadString);
        case DA_FILENAME: return ReadInto(data, *this, &HyperFile::ReadFilename);
        case DA_CONTAINER: return ReadInto(data, *this, &HyperFile::ReadContainer);
        case DA_ALIASLINK: return ReadInto(data, *this, &HyperFile::ReadLink);
        case DA_BYTEARRAY: {
            std::vector<std::byte> bytes;
            if (!ReadArray(bytes)) return false;
            data = GeData::FromBytes(std::move(bytes));
            return true;
        }
    }
    // An unregistered type gives no value and thus no class. The test for that must precede
    // `ReadChunk`, because the lambda uses the class unchecked.
    GeData custom = GeData::Default(type);
    const CustomDataTypeClass* dataClass = custom.GetCustomDataTypeClass();
    // The chunk bounds the value, so a value that its type cannot read whole keeps what was read of it, and the file
    // is read on past it.
    bool isWhole = true;
    // Reports success even for a partly read value, so `ReadChunk` fails only when the chunk
    // itself or its level cannot be read.
    const auto read = [&](int level) {
        isWhole = dataClass->ReadData(custom.GetCustomDataType(type), this, level);
        return true;
    };
    if (!dataClass || !ReadChunk(read)) return false;
    if (!isWhole) damagedValues_.push_back(entryIds_);
    data = std::move(custom);
    return true;
}
