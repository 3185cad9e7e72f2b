#pragma once

namespace Quorvel::Plumara::Delta {

/// The keys of a saved delta, as indices into `GuidesDelta::FlagNames`. They are loaded in this order, wherever they
/// stand in the list.
enum class Key {
    Version,
    Initialize,
    Edit,
    CreateRootChannels,
    DeleteRootChannels,
    /// Only written by older versions.
    ChangeRootChannelData,
    RenameRootChannels,
    CreateGuides,
    CreateVertices,
    ModifyRoots,
    /// Only written by older versions.
    DeleteStrandsByFlags,
    ChangeVertexChannelData,
    DeleteStrands,
    SelectStrands,
    HideStrands,
    FreezeStrands,
    EditWithPositions,
    ChangeStrandData,
    ChangeStrandGroups,
    StrandRotation,
    CreateVertexChannels,
    RenameVertexChannels,
    DeleteVertexChannels,
    MultiResolution,
    MultiResolutionDelete,
};

}  // namespace Quorvel::Plumara::Delta
