#pragma once

#include <string>
#include <vector>

#include "Plumara/Private/Exchange/TimeSamples.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plumara {

/// Strands as plain arrays, strand after strand. Each array is empty or has the length that the point counts ask for.
struct LoadedHair {
    TimeSamples<Vector3f> positions;
    TimeSamples<float> vertexChannelData;  ///< Channel after channel, in the order of the names.
    TimeSamples<float> strandChannelData;
    std::vector<int> strandPointCounts;
    TimeSamples<float> widths;                 ///< One a vertex.
    Core::Array<Vector3f> textureCoordinates;  ///< (u, v, 0) for each vertex, or for each strand.
    std::vector<StrandId> strandIds;
    std::vector<int> strandGroups;
    /// The axes of each strand's root frame as stored, unchecked; empty when none are.
    TimeSamples<Matrix3f> strandFrames;
    /// The longest strand of the whole that the strands stand for, as stored, at the first time; 0 when they stand
    /// for themselves.
    float referenceLength = 0;
    /// That length at each time, one value each; empty when no time has one.
    TimeSamples<float> referenceLengths;
    std::vector<int> vertexChannelIndices;
    std::vector<std::wstring> vertexChannelNames;
    std::vector<int> strandChannelIndices;
    std::vector<std::wstring> strandChannelNames;
};

/// Adds the times of `other` that `samples` lacks, with its channels brought into the order of `names`.
/// Those that it does not have are zero.
void CombineChannelSamples(TimeSamples<float>& samples, const std::vector<std::wstring>& names,
                           const TimeSamples<float>& other, const std::vector<std::wstring>& otherNames);

}  // namespace Quorvel::Plumara
