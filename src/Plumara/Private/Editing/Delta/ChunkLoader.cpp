// Loads a delta from a series of chunks of any version.

#include "Plumara/Private/Editing/Delta/BitVectors.h"
#include "Plumara/Private/Editing/Delta/ChunkFormat.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Hair/StrandChannelInformation.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

// Reads the chunks of a stream into a delta, whichever version wrote them. GuidesDelta::Load
// starts from version 1, opens one chunk after the other and hands each to ChunkLoader, which
// picks the field and the layout by the chunk's id and by the version read so far. The version
// chunk therefore has to come before those whose layout depends on it, and the shape changes
// before their positions. The helpers bound each stored count by the bytes that are left, so a
// chunk that is cut short gives fewer records or zeros.
constexpr int FirstVersionWithBareChannelNames = 3;
constexpr int VersionWithInvertedFlags = 3;
constexpr int FirstVersionWithRotationsById = 5;
constexpr int FirstVersionWithVertexDataByChannel = 6;
constexpr int FirstVersionWithPlainPoints = 9;

/// Zero when the chunk has run out.
template <class T>
T Get(IInputChunk& chunk) {
    // A failed read returns a fresh T{} instead of `value`, which may have been filled in part.
    T value{};
    return ReadValue(chunk, value) ? value : T{};
}

/// As many of `count` records as the chunk holds whole.
template <PlainRecord T>
std::vector<T> GetRecords(IInputChunk& chunk, std::uint32_t count) {
    // The stored count is not believed beyond the bytes at hand, so a damaged one cannot cause a
    // huge allocation. With a count of 1000, 40 bytes left and records of 12 bytes, 3 records are
    // read and 4 bytes stay unread.
    std::vector<T> records(std::min<size_t>(count, std::max(chunk.BytesLeft(), 0) / sizeof(T)));
    if (!records.empty()) chunk.Read(records.data(), static_cast<ChunkSize>(records.size() * sizeof(T)));
    return records;
}

template <PlainRecord T>
std::vector<T> GetArray(IInputChunk& chunk) {
    return GetRecords<T>(chunk, Get<std::uint32_t>(chunk));
}

/// Reads a count, and calls `readEntry(key)` that often while the chunk lasts. An entry is a key and 4 bytes or more.
template <class Key>
void ForEachEntry(IInputChunk& chunk, auto readEntry) {
    // A key of 4 bytes and at least 4 more: a value, or the count of a nested list.
    constexpr int SmallestEntry = 8;
    for (auto count = Get<std::uint32_t>(chunk); count > 0 && chunk.BytesLeft() >= SmallestEntry; --count) {
        // The key is taken first, and `readEntry` must then consume the rest of the entry from the
        // same chunk, or the next key is read from the wrong place.
        readEntry(Get<Key>(chunk));
    }
}

// Up to version 2 the channels are whole information records, of which the name is kept. From
// version 3 on they are names, and the bytes left after the count decide between the two character
// sizes. The product is taken in 64 bits, so that a large count cannot wrap around and pass the
// test.
std::vector<CreatedChannel> LoadChannelCreationArray(int version, IInputChunk& chunk) {
    const auto count = Get<std::uint32_t>(chunk);
    std::vector<CreatedChannel> channels;
    const auto add = [&](const StrandChannelName& name) { channels.push_back(CreatedChannel::FromName(name)); };
    if (version < FirstVersionWithBareChannelNames) {
        for (const auto& record : GetRecords<StrandChannelInformation>(chunk, count)) add(record.GetName());
    } else if (chunk.BytesLeft() >= std::int64_t{count} * std::int64_t{sizeof(StrandChannelName)}) {
        // Nothing but their size tells names of 32-bit characters from those of 16-bit ones.
        for (const auto& name : GetRecords<StrandChannelName>(chunk, count)) add(name);
    } else {
        for (const auto& record : GetRecords<CreatedChannel>(chunk, count)) add(record.GetName());
    }
    return channels;
}

}  // namespace

// Nested in GuidesDelta to reach its private fields. It owns nothing: the delta and the legacy
// readers must outlive it, and each reader may be null.
class GuidesDelta::ChunkLoader {
public:
    GuidesDelta& delta;
    const LegacyReader<bool>* legacyBits;
    const LegacyReader<Vector3f>* legacyPoints;
    const LegacyReader<CreatedRoot>* legacyRoots;

    // Fills the part of the delta that the chunk's id names. A chunk with an unknown id is passed
    // over without an error.
    void Load(IInputChunk& chunk) {
        switch (chunk.Id()) {
            case Chunk::Version: ReadValue(chunk, delta.version_); break;
            // A negative count becomes zero, as does one that is missing from its chunk.
            case Chunk::InputGuideCount: delta.inputGuideCount_ = std::max(Get<int>(chunk), 0); break;
            case Chunk::InputVertexCount: delta.inputVertexCount_ = std::max(Get<int>(chunk), 0); break;
            case Chunk::InputVertexChannelCount: return delta.SetInputPerVertexChannelCount(Get<int>(chunk));
            case Chunk::InputRootChannelCount: return delta.SetInputPerRootChannelCount(Get<int>(chunk));
            case Chunk::SelectionChanged: ReadValue(chunk, delta.selectionChanged_); break;
            case Chunk::HiddenChanged: ReadValue(chunk, delta.hiddenChanged_); break;
            case Chunk::FrozenChanged: ReadValue(chunk, delta.frozenChanged_); break;
            case Chunk::MultiResolution: ReadValue(chunk, delta.isMultiResolution_); break;
            case Chunk::SelectedStrands: return LoadSet(chunk, delta.selectedStrands_, false);
            // The last argument marks the sets whose flags version 3 stored inverted: hidden and
            // frozen strands, but not selected or deleted ones.
            case Chunk::HiddenStrands: return LoadSet(chunk, delta.hiddenStrands_, true);
            case Chunk::FrozenStrands: return LoadSet(chunk, delta.frozenStrands_, true);
            case Chunk::DeletedStrands: return LoadSet(chunk, delta.deletedStrands_, false);
            case Chunk::DeletedRootChannels: return delta.RestoreDeletedChannels(IHair::PerStrand, GetFlags(chunk));
            case Chunk::DeletedVertexChannels: return delta.RestoreDeletedChannels(IHair::PerVertex, GetFlags(chunk));
            case Chunk::CreatedRootChannels:
                delta.createdRootChannels_ = LoadChannelCreationArray(delta.version_, chunk);
                break;
            case Chunk::CreatedVertexChannels:
                delta.createdVertexChannels_ = LoadChannelCreationArray(delta.version_, chunk);
                break;
            case Chunk::CreatedRoots: delta.createdRoots_ = GetArray<CreatedRoot>(chunk); break;
            case Chunk::OldCreatedRoots:
                // Without a reader for the old layout the chunk is skipped, and the roots stay as
                // they are.
                if (legacyRoots) (*legacyRoots)(chunk, delta.createdRoots_);
                break;
            case Chunk::CreatedVertices: delta.createdVertices_ = GetArray<Vector3f>(chunk); break;
            case Chunk::OldCreatedVertices: delta.createdVertices_ = GetPoints(chunk); break;
            case Chunk::ShapeChanges: return LoadShapeChanges(chunk);
            case Chunk::ShapeChangePositions: return LoadShapeChangePositions(chunk);
            case Chunk::VertexData: return LoadVertexData(chunk);
            case Chunk::StrandData: return LoadStrandData(chunk);
            case Chunk::OldRootData: delta.legacyRootDataValues_ = GetArray<float>(chunk); break;
            case Chunk::StrandGroups:
                return ForEachEntry<StrandId>(chunk, [&](auto id) { delta.strandGroupChanges_[id] = Get<int>(chunk); });
            case Chunk::RootModifications: return LoadRootModifications(chunk);
            case Chunk::StrandRotations: return LoadRotations(chunk);
            case Chunk::Deletions: return LoadDeletions(chunk);
            default: break;
        }
    }

private:
    std::vector<bool> GetFlags(IInputChunk& chunk) const {
        std::vector<bool> flags;
        if (legacyBits && delta.version_ <= LastVersionWithIndices) {
            (*legacyBits)(chunk, flags);
        } else {
            Read(chunk, flags);
        }
        return flags;
    }

    // The legacy reader is used below version 9 and only if the caller gave one; otherwise the
    // points are a count followed by plain vectors.
    std::vector<Vector3f> GetPoints(IInputChunk& chunk) const {
        if (!legacyPoints || delta.version_ >= FirstVersionWithPlainPoints) return GetArray<Vector3f>(chunk);
        std::vector<Vector3f> points;
        (*legacyPoints)(chunk, points);
        return points;
    }

    // Newer versions store the ids themselves. Older ones store a flag for each index, which is
    // turned into ids here. In version 3, hidden flags of 1, 1, 0 are inverted to 0, 0, 1 first,
    // so that just the third strand counts as hidden.
    void LoadSet(IInputChunk& chunk, StrandIdSet& ids, bool wasOnceInverted) const {
        if (delta.version_ > LastVersionWithIndices) {
            Read(chunk, ids);
            return;
        }
        std::vector<bool> flags = GetFlags(chunk);
        if (wasOnceInverted && delta.version_ == VersionWithInvertedFlags) Invert(flags);
        GetSelectionAsSet(flags, ids);
    }

    void LoadShapeChanges(IInputChunk& chunk) {
        const auto headers = GetArray<Chunk::ShapeChangeHeader>(chunk);
        const std::vector<Vector3f> offsets = GetPoints(chunk);
        delta.guideShapeChanges_.clear();
        auto next = offsets.begin();
        for (const Chunk::ShapeChangeHeader& header : headers) {
            // Offsets are handed out in header order, so once a header asks for more than remain,
            // the later ones cannot be placed either. With counts 2, 3 and 4 and 6 offsets, the
            // first two changes load and the third ends the loop.
            if (header.offsetCount > offsets.end() - next) break;
            delta.guideShapeChanges_.push_back(
                {NoSurfacePosition, {header.strandId, {next, next + header.offsetCount}}});
            next += header.offsetCount;
        }
    }

    void LoadShapeChangePositions(IInputChunk& chunk) {
        const auto positions = GetArray<MeshSurfacePosition>(chunk);
        // Positions belong to changes by index alone. The smaller size is the limit, since either
        // list may have been cut short.
        for (size_t index = 0; index < std::min(positions.size(), delta.guideShapeChanges_.size()); ++index) {
            delta.guideShapeChanges_[index].surfacePosition = positions[index];
        }
    }

    void LoadVertexData(IInputChunk& chunk) {
        delta.FreeVData();
        if (delta.version_ < FirstVersionWithVertexDataByChannel) return LoadInterleavedVertexData(chunk);
        ForEachEntry<StrandId>(chunk, [&](StrandId id) {
            // The reference holds until the next emplace_back on this list, which the inner loop
            // does not do.
            VertexDataChange& change = delta.vertexDataChanges_.emplace_back(VertexDataChange{id, {}});
            ForEachEntry<int>(chunk, [&](int channel) {
                const auto count = Get<std::uint32_t>(chunk);
                const std::vector<float> deltas = GetRecords<float>(chunk, count);
                // A run that the chunk cuts off is dropped whole, as its deltas would no longer
                // cover all points.
                if (deltas.size() == count) change.Change(channel, deltas);
            });
        });
    }

    void LoadInterleavedVertexData(IInputChunk& chunk) {
        const auto headers = GetArray<Chunk::OldVertexDataHeader>(chunk);
        const std::vector<float> pool = GetArray<float>(chunk);
        auto next = pool.begin();
        for (const auto& [id, unused, pointCount, channelCount] : headers) {
            if (pointCount <= 0 || channelCount <= 0) continue;
            // Multiplied in 64 bits, because two large counts from the chunk could overflow an
            // int. Past this test the product is no larger than the pool, so the int arithmetic of
            // the loop below fits.
            if (std::int64_t{pointCount} * channelCount > pool.end() - next) break;
            VertexDataChange& change = delta.vertexDataChanges_.emplace_back(VertexDataChange{id, {}});
            for (int i = 0; i < pointCount * channelCount; ++i) {
                // With 2 points and 3 channels, channel 0 gets values 0 and 3, channel 1 gets 1
                // and 4, and channel 2 gets 2 and 5.
                change.channelValueDeltas[i % channelCount].push_back(*next++);
            }
        }
    }

    void LoadStrandData(IInputChunk& chunk) {
        ForEachEntry<StrandId>(chunk, [&](StrandId id) {
            ForEachEntry<int>(chunk, [&](int channel) { delta.ChangePerStandData(id, channel, Get<float>(chunk)); });
        });
    }

    // Both layouts begin with the same 28 bytes. Records from before root rotations lack the angle
    // and get 0, which changes nothing when angles are added.
    void LoadRootModifications(IInputChunk& chunk) {
        delta.rootModifications_.clear();
        const auto add = [&](const Chunk::RootModification__deprecated7& place, float angle) {
            const auto& [id, hasBarycentric, barycentric, hasFace, face] = place;
            delta.rootModifications_.push_back(
                {id, hasBarycentric.value != 0, barycentric, hasFace.value != 0, face, angle});
        };
        if (delta.version_ >= FirstVersionWithRootRotations) {
            for (const auto& [place, angle] : GetArray<Chunk::RootModificationRecord>(chunk)) add(place, angle);
        } else {
            for (const auto& place : GetArray<Chunk::RootModification__deprecated7>(chunk)) add(place, 0);
        }
    }

    void LoadRotations(IInputChunk& chunk) {
        auto& angles = delta.strandRotationAngleDeltas_;
        if (delta.version_ >= FirstVersionWithRotationsById) {
            return ForEachEntry<StrandId>(chunk, [&](StrandId id) { angles[id] = Get<float>(chunk); });
        }
        // Older versions list the angles by position, so the position serves as the strand id: the
        // angles 0 and 0.5 go to strands 0 and 1.
        StrandId index = 0;
        for (const float angle : GetArray<float>(chunk)) angles[index++] = angle;
    }

    void LoadDeletions(IInputChunk& chunk) {
        delta.deletions_.clear();
        for (const auto& [position, isDeleted] : GetArray<Chunk::DeletionRecord>(chunk)) {
            delta.deletions_.push_back({position, isDeleted.value != 0});
        }
    }
};

bool GuidesDelta::Load(IChunkInputStream& stream, const LegacyReader<bool>* legacyBits,
                       const LegacyReader<Vector3f>* legacyPoints, const LegacyReader<CreatedRoot>* legacyRoots) {
    // A stream without a version chunk is read as version 1.
    version_ = 1;
    ChunkLoader loader{*this, legacyBits, legacyPoints, legacyRoots};
    // The chunk is released at the end of each pass, before the next one is opened.
    while (const auto chunk = stream.OpenChunk()) {
        loader.Load(*chunk);
        if (stream.HasError()) break;
    }
    // What was read before a failure stays, and must be as safe to use as any delta.
    if (!stream.HasError()) ConvertNewGuideShapeChangeIds();
    // FinishLoading stands first so that it also runs after a stream error; the other way round,
    // the short circuit would skip it.
    return FinishLoading() && !stream.HasError();
}

}  // namespace Quorvel::Plumara
