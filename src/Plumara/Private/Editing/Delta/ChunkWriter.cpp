// Saves a delta as a series of chunks. A stream remembers a failed write, so single results go unchecked.

#include "Plumara/Private/Editing/Delta/ChunkFormat.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

// Writes a delta in the newest layout, as the counterpart of the chunk loader. Save emits the
// chunks in an order that the loader can follow, and passes nested content to PutChunk, which
// opens a chunk and picks a Put overload by type. The overloads build on each other: maps and
// lists write a 32-bit count and then their entries, down to plain values. A change to the layout
// here needs a matching change in the loader, and a new version if old files are to stay readable.
template <PlainRecord T>
void Put(IOutputChunk& chunk, const T& value) {
    WriteValue(chunk, value);
}
void Put(IOutputChunk& chunk, const std::vector<float>& values) {
    Write(chunk, values);
}
// Declared ahead because the map template below calls it for its values, while its own body needs
// that template.
void Put(IOutputChunk& chunk, const StrandDataChange& change);

// Keys and values alternate after the count, as ForEachEntry expects. Strand 7 with 0.5 in channel
// 0 is written as 1, 7, 1, 0, 0.5, which takes 20 bytes.
template <class K, class T>
void Put(IOutputChunk& chunk, const std::map<K, T>& entries) {
    Put(chunk, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        Put(chunk, key);
        Put(chunk, value);
    }
}

void Put(IOutputChunk& chunk, const StrandDataChange& change) {
    Put(chunk, change.channelValues);
}

void Put(IOutputChunk& chunk, const std::vector<VertexDataChange>& changes) {
    Put(chunk, static_cast<std::uint32_t>(changes.size()));
    for (const VertexDataChange& change : changes) {
        Put(chunk, change.strandId);
        Put(chunk, change.channelValueDeltas);
    }
}

// Headers and offsets go out as two arrays, and a header's count is all that tells which offsets
// are its own. The surface positions are left to a chunk of their own.
void Put(IOutputChunk& chunk, const std::vector<ShapeChange>& changes) {
    std::vector<Chunk::ShapeChangeHeader> headers;
    std::vector<Vector3f> offsets;
    for (const auto& [position, change] : changes) {
        headers.push_back(
            {.strandId = change.strandId, .offsetCount = static_cast<std::uint32_t>(change.offsets.size())});
        offsets.insert(offsets.end(), change.offsets.begin(), change.offsets.end());
    }
    Write(chunk, headers);
    Write(chunk, offsets);
}

void Put(IOutputChunk& chunk, const std::vector<RootModification>& roots) {
    std::vector<Chunk::RootModificationRecord> records;
    for (const auto& [id, hasBarycentric, barycentric, hasFace, face, angle] : roots) {
        // The braces fill just the value of each Flag, so its padding stays zero.
        records.push_back({{id, {hasBarycentric}, barycentric, {hasFace}, face}, angle});
    }
    Write(chunk, records);
}

void Put(IOutputChunk& chunk, const std::vector<Deletion>& deletions) {
    std::vector<Chunk::DeletionRecord> records;
    for (const auto& [position, isDeleted] : deletions) records.push_back({position, {isDeleted}});
    Write(chunk, records);
}

void PutChunk(IChunkOutputStream& stream, ChunkId id, const auto& content) {
    if (const auto chunk = stream.BeginChunk(id)) Put(*chunk, content);
}

}  // namespace

bool GuidesDelta::Save(IChunkOutputStream& stream) const {
    // Comes first, since the loader chooses the layout of later chunks by it. CurrentVersion is
    // written even if the delta was loaded from an older one.
    WriteValue(stream, Chunk::Version, CurrentVersion);
    WriteValue(stream, Chunk::InputGuideCount, inputGuideCount_);
    WriteValue(stream, Chunk::InputVertexCount, inputVertexCount_);
    WriteValue(stream, Chunk::InputVertexChannelCount, inputVertexChannelCount_);
    WriteValue(stream, Chunk::InputRootChannelCount, inputRootChannelCount_);
    WriteValue(stream, Chunk::SelectionChanged, selectionChanged_);
    Write(stream, Chunk::SelectedStrands, selectedStrands_);
    WriteValue(stream, Chunk::HiddenChanged, hiddenChanged_);
    Write(stream, Chunk::HiddenStrands, hiddenStrands_);
    WriteValue(stream, Chunk::FrozenChanged, frozenChanged_);
    Write(stream, Chunk::FrozenStrands, frozenStrands_);
    Write(stream, Chunk::DeletedStrands, deletedStrands_);
    Write(stream, Chunk::DeletedRootChannels, deletedRootChannels_);
    Write(stream, Chunk::DeletedVertexChannels, deletedVertexChannels_);
    Write(stream, Chunk::CreatedRoots, createdRoots_);
    Write(stream, Chunk::CreatedVertices, createdVertices_);
    Write(stream, Chunk::CreatedRootChannels, createdRootChannels_);
    Write(stream, Chunk::CreatedVertexChannels, createdVertexChannels_);
    // Spares building the records below for a stream that has already failed.
    if (stream.HasError()) return false;

    PutChunk(stream, Chunk::ShapeChanges, guideShapeChanges_);
    // Has to follow the shape changes, because the loader attaches positions to changes that it
    // already holds.
    Write(stream, Chunk::ShapeChangePositions, GetGuideShapeChangesSurfacePositions());
    if (!vertexDataChanges_.empty()) PutChunk(stream, Chunk::VertexData, vertexDataChanges_);
    PutChunk(stream, Chunk::StrandData, strandDataChanges_);
    PutChunk(stream, Chunk::StrandGroups, strandGroupChanges_);
    PutChunk(stream, Chunk::RootModifications, rootModifications_);
    PutChunk(stream, Chunk::StrandRotations, strandRotationAngleDeltas_);
    WriteValue(stream, Chunk::MultiResolution, isMultiResolution_);
    if (!deletions_.empty()) PutChunk(stream, Chunk::Deletions, deletions_);
    return !stream.HasError();
}

}  // namespace Quorvel::Plumara
