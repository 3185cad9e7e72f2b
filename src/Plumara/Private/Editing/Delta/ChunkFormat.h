#pragma once

// The ids and the records of a delta that is saved as chunks.

#include <cstdint>

#include "NativeTools/ChunkStreams.h"
#include "Plumara/Private/Editing/Delta/DeltaRecords.h"

namespace Quorvel::Plumara::Delta::Chunk {

enum Id : ChunkId {
    SelectedStrands = 0x2750,
    ShapeChanges = 0x2760,
    HiddenStrands = 0x2761,
    CreatedVertexChannels = 0x2765,
    OldCreatedVertices = 0x2770,
    CreatedRootChannels = 0x2771,
    DeletedRootChannels = 0x2772,
    OldCreatedRoots = 0x2775,
    DeletedVertexChannels = 0x2776,
    DeletedStrands = 0x2800,
    InputGuideCount = 0x2810,
    InputVertexCount = 0x2820,
    InputVertexChannelCount = 0x2830,
    FrozenStrands = 0x2840,
    InputRootChannelCount = 0x2845,
    VertexData = 0x2846,
    OldRootData = 0x2847,
    RootModifications = 0x2848,
    Version = 0x2849,
    StrandRotations = 0x284a,
    ShapeChangePositions = 0x284b,
    SelectionChanged = 0x284c,
    HiddenChanged = 0x284d,
    FrozenChanged = 0x284e,
    CreatedRoots = 0x284f,
    CreatedVertices = 0x285a,
    StrandData = 0x285b,
    StrandGroups = 0x285c,
    MultiResolution = 0x285d,
    Deletions = 0x285e,
};

/// A truth value with its padding, which is written as zeros and never read.
struct Flag {
    std::uint8_t value = 0;
    std::uint8_t padding[3] = {};
};

/// The offsets of all changes follow the headers, back to back.
struct ShapeChangeHeader {
    StrandId strandId = 0;
    std::uint32_t unused = 0;
    std::uint32_t offsetCount = 0;
};

struct RootModification__deprecated7 {
    StrandId strandId = 0;
    Flag hasBarycentricCoordinate;
    Vector3f barycentricCoordinate;
    Flag hasFaceIndex;
    std::int32_t faceIndex = NoRootFace;
};

struct RootModificationRecord {
    RootModification__deprecated7 place;
    float rotationAngleDelta = 0;
};

struct DeletionRecord {
    MeshSurfacePosition surfacePosition;
    Flag isDeleted;
};

/// Up to version 5. The values of all strands follow the headers, point by point with the channels interleaved.
struct OldVertexDataHeader {
    StrandId strandId = 0;
    std::uint32_t unused = 0;
    std::int32_t pointCount = 0;
    std::int32_t channelCount = 0;
};

static_assert(sizeof(ShapeChangeHeader) == 12 && sizeof(RootModification__deprecated7) == 28 &&
              sizeof(RootModificationRecord) == 32 && sizeof(DeletionRecord) == 20 &&
              sizeof(OldVertexDataHeader) == 16);

}  // namespace Quorvel::Plumara::Delta::Chunk
