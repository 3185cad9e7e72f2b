#pragma once

// What the two chunk streams over a host container share.
//
// The container holds one block of bytes for each write, in their order. A chunk's first block has the chunk's id as
// its key, and its second that plus `SecondBlockOffset`; there is no third, and nesting is not recorded.

#include <algorithm>
#include <vector>

#include "NativeTools/Assert.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

inline constexpr int SecondBlockOffset = 100000;

/// The chunks of a stream that are open, the innermost last. It does not own them.
template <class Chunk>
class OpenChunks {
public:
    int GetCount() const { return static_cast<int>(chunks_.size()); }
    /// Null when none is open.
    Chunk* GetInnermost() const { return chunks_.empty() ? nullptr : chunks_.back(); }

    /// Fails a check unless the chunk is the innermost.
    bool VerifyInnermost(const Chunk* chunk) const {
        return QV_VERIFY_AS(!chunks_.empty(), "!stream_->chunks_.empty()") &&
               QV_VERIFY_AS(chunks_.back() == chunk, "stream_->chunks_.back() == this");
    }

    Chunk* Push(Chunk* chunk) { return chunks_.emplace_back(chunk); }

    /// Removes the chunk, if it is open, and those inside it.
    void Remove(const Chunk* chunk) { chunks_.erase(std::ranges::find(chunks_, chunk), chunks_.end()); }

private:
    std::vector<Chunk*> chunks_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
