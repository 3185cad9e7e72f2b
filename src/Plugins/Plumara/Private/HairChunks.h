#pragma once

#include "NativeTools/ChunkStreams.h"

/// The chunks in which scenes store a hair. A reader refuses an id that it does not know, so none can be added without
/// locking earlier releases out; that is why texture coordinates and roots on polygons are not stored.
namespace Quorvel::Plugins::Plumara::HairChunk {

inline constexpr std::int32_t CurrentVersion = 1;

enum : ChunkId {
    // One value each; a flag is a byte.
    Version = 1,
    UsesStrandTopology = 2,
    UsesVertexLookupTable = 3,
    UsesStrandTransforms = 4,
    UsesSurfaceDependency = 5,
    UsesGuideDependency = 6,
    UsesTopologyOrientation = 7,
    UsesGlobalPointCount = 8,
    GlobalPointCount = 10,
    UsesRotations = 11,
    DisplacementTextureChannel = 12,
    InvertDisplacementMap = 13,
    DisplacementOffset = 14,
    CoordinateSpace = 15,

    // Arrays: a count, then the records.
    StrandTopologies = 103,
    Rotations = 108,
    StrandIds = 109,
    Vertices = 110,
    StrandTransforms = 111,
    StrandChannelData = 113,
    VertexChannelData = 115,
    SelectedIds = 116,
    HiddenIds = 117,
    FrozenIds = 118,
    SurfaceDependencies = 119,
    StrandGroups = 120,
    StrandChannels = 121,
    VertexChannels = 122,
    Widths = 123,
    GuideListStarts = 124,
    GuideListEntries = 125,

    // Only in older scenes.
    LegacyTextureChannelCount = 9,
    LegacyIgnoredValue = 16,
    LegacyIgnoredArray = 102,
    LegacySurfaceDependencies = 105,
    LegacyGuideDependencies = 106,
    LegacyStrandChannels = 112,
    LegacyVertexChannels = 114,
    LegacySelectionBits = 201,
    LegacyVisibilityBits = 202,
    LegacySelectabilityBits = 203,
};

}  // namespace Quorvel::Plugins::Plumara::HairChunk
