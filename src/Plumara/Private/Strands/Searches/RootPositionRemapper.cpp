/*
 * Matches the roots of a hair to remembered ones and hands the matches to a callback that moves
 * the data. CaptureHairPositions fills one or both of the root lists; ApplyPositions builds a
 * nearest-neighbour finder over one of them and queries it in parallel with the roots of the hair
 * it is given.
 */
#include "Plumara/Private/Strands/Searches/RootPositionRemapper.h"

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Plumara {
namespace {

// Accepts -1, so that a capture by position alone passes without naming a channel.
bool CheckTextureChannel(const IHair& hair, int textureChannel) {
    return QV_VERIFY(textureChannel == -1 || textureChannel < hair.GetTextureCoordinateChannelCount());
}

std::vector<Vector3f> GetRootPositions(const IHair& hair) {
    std::vector<Vector3f> positions(hair.GetStrandCount());
    hair.GetRootPositionsInObjectSpace(0, hair.GetStrandCount(), positions.data());
    return positions;
}

}  // namespace

bool RootPositionRemapper::CaptureHairPositions(const IHair& hair, bool capturePositions, int textureChannel) {
    // Checked before either list is written, so a failed capture leaves what was remembered as it
    // was.
    if (!CheckTextureChannel(hair, textureChannel)) return false;
    if (capturePositions) rootPositions_ = GetRootPositions(hair);
    if (textureChannel != NoTextureChannel) rootTextureCoordinates_ = hair.GetStrandTextureCoordinates(textureChannel);
    return true;
}

bool RootPositionRemapper::ApplyPositions(const void* data, IHair& hair, const SetValueCallback& setValue,
                                          int textureChannel, const std::vector<int>* strandIndices) const {
    const bool byPosition = !rootPositions_.empty();
    // The channel matters only when matching by texture coordinate; with remembered positions it
    // is not even checked.
    if (!byPosition && (textureChannel == NoTextureChannel || !CheckTextureChannel(hair, textureChannel))) return false;

    const Span<const Vector3f> sources = byPosition ? rootPositions_ : rootTextureCoordinates_;
    if (sources.empty()) return false;
    const Geometry::NearestNeighbourFinderCommon<3> finder(sources.data(), sources.size());

    // Read before the loop, since the callback may move the roots.
    const std::vector<Vector3f> roots =
        byPosition ? GetRootPositions(hair) : hair.GetStrandTextureCoordinates(textureChannel);
    const int targetCount = static_cast<int>(strandIndices ? strandIndices->size() : roots.size());
    ParallelFor(0, targetCount, [&](int first, int last) {
        std::vector<int> matches(last - first);
        // Target k goes through the list when there is one: with strandIndices {7, 3}, target 1
        // looks up the root of strand 3.
        for (int k = first; k < last; ++k)
            matches[k - first] =
                static_cast<int>(finder.FindClosestSettlingTies(Span(roots)[strandIndices ? (*strandIndices)[k] : k]));
        setValue(data, hair, first, last, matches, strandIndices);
    });
    return true;
}

}  // namespace Quorvel::Plumara
