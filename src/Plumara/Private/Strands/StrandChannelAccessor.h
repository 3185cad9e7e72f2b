#pragma once

#include <string_view>

#include "Plumara/Private/Strands/StrandChannel.h"

namespace Quorvel::Plumara {

/// Reads a `StrandChannel` of a borrowed hair and mesh, value by value and from any number of threads.
/// It follows changes to the hair; a loop over all points of a settled hair is faster with `StrandFactor`.
class StrandChannelAccessor {
public:
    /// No channel.
    StrandChannelAccessor() = default;

    /// The mesh, which only colour sets need, may be null.
    StrandChannelAccessor(StrandChannel channel, const IHair& hair, const IPolygonMeshSA* mesh);
    StrandChannelAccessor(std::wstring_view name, StrandChannelType type, const IHair& hair,
                          const IPolygonMeshSA* mesh);

    bool Set(const IHair& hair);

    /// False, and nothing changes, when the channel is not set.
    bool Set(const IHair& hair, const IPolygonMeshSA* mesh, StrandChannel channel);

    /// False when the hair has no channel of that name.
    bool Set(const IHair& hair, std::wstring_view name, StrandChannelType type);

    const StrandChannel& GetChannel() const { return channel_; }

    /// 1 without a channel, and 0 for one that is missing. Throws for a strand past the end.
    float GetValue(int strandIndex, int pointIndex = 0) const;

private:
    float GetVertexColorValue(int strandIndex) const;

    StrandChannel channel_;
    const IHair* hair_ = nullptr;
    const IPolygonMeshSA* mesh_ = nullptr;
};

}  // namespace Quorvel::Plumara
