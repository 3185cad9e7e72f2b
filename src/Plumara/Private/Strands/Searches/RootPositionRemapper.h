#pragma once

#include <functional>
#include <vector>

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Carries per-strand data over to a changed hair, by matching each of its roots to the nearest remembered one.
class RootPositionRemapper {
public:
    static constexpr int NoTextureChannel = -1;

    /// Gets the matches of a range of targets, from several threads at once: `sourceIndices[k - rangeBegin]` is the
    /// remembered root of target k, which is strand `(*strandIndices)[k]`, or strand k when there is no such list.
    using SetValueCallback = std::function<void(const void* data, IHair& hair, int rangeBegin, int rangeEnd,
                                                Span<const int> sourceIndices, const std::vector<int>* strandIndices)>;

    /// Remembers the roots by position, by texture coordinate, or both. False when the hair lacks the channel.
    bool CaptureHairPositions(const IHair& hair, bool capturePositions, int textureChannel);

    /// Matches the listed strands, or all, by position if positions are remembered and else by texture coordinate.
    /// False when there is nothing to match by.
    bool ApplyPositions(const void* data, IHair& hair, const SetValueCallback& setValue, int textureChannel,
                        const std::vector<int>* strandIndices) const;

    /// The remembered roots, which an owner may also fill itself. Positions are in object space.
    std::vector<Vector3f> rootPositions_;
    std::vector<Vector3f> rootTextureCoordinates_;
};

}  // namespace Quorvel::Plumara
