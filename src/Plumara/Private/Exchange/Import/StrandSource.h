#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Plumara/Private/Exchange/Import/LoadedHair.h"
#include "Plumara/Private/Exchange/Import/ReadBudget.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// One component of some strands through time, not read yet. At any time it has the value of its latest sample that
/// is not later, else of its first.
template <class T>
struct Track {
    /// The run of values that starts at `offset` in each sample of a set, which must outlive the track.
    static Track FromSamples(const TimeSamples<T>& samples, size_t offset = 0) {
        const auto at = [&samples](double time) { return samples.GetLatest(static_cast<float>(time)).data(); };
        return {
            samples.GetSamples().size() > 1 ? samples.GetTimes() : std::vector<double>(),
            [=](double time) { return reinterpret_cast<uintptr_t>(at(time)); },
            [=](double time, std::span<T> values) { std::copy_n(at(time) + offset, values.size(), values.data()); }};
    }

    /// The times of its samples; may be left empty when it never changes.
    std::vector<double> times;

    /// Gives equal numbers for times that are sure to have equal values.
    std::function<uint64_t(double time)> getVersion;

    /// Writes one value for each strand or vertex.
    std::function<void(double time, std::span<T> values)> read;
};

/// Some strands, from a curves object or loaded earlier, on their way into a `LoadedHair`. Whatever is present here
/// fits the point counts.
struct StrandSource {
    struct Channel {
        std::wstring name;
        Track<float> values;
        std::optional<int> index = {};  ///< Where the file says which channel of its hair this was.
    };

    /// For a hair that is to be joined with others. It must outlive the result.
    static StrandSource FromLoaded(const LoadedHair& hair);

    size_t GetElementCount(IHair::StrandDataType type) const {
        return type == IHair::PerStrand ? pointCounts.size() : vertexCount;
    }

    std::vector<int> pointCounts;
    size_t vertexCount = 0;
    std::vector<double> times;  ///< Those of the positions, in order, whether or not they are wanted.
    std::optional<Track<Vector3f>> positions;
    std::optional<Track<float>> widths;
    std::vector<Channel> channels[2];          ///< By `IHair::StrandDataType`.
    Core::Array<Vector3f> textureCoordinates;  ///< For each vertex, or for each strand.
    std::vector<StrandId> ids;
    std::vector<int> groups;
    std::optional<Track<Matrix3f>> frames;  ///< Of the roots, as stored, or placed back with the points.
    /// Whether the points and frames are taken back to where the hair stood, as the file says, rather than as stored.
    bool isPlacedBack = false;
    /// The length of the longest strand of the whole, as stored: one value at each time, 0 where there is none.
    std::optional<Track<float>> referenceLengths;
    std::vector<std::unique_ptr<const TimeSamples<float>>> storage;  ///< What tracks read, unless it is in a file.
};

/// Gives every vertex the value of its strand.
template <class T>
void SpreadOverStrands(const T* strandValues, const std::vector<int>& pointCounts, T* vertexValues) {
    for (const int count : pointCounts) vertexValues = std::fill_n(vertexValues, count, *strandValues++);
}

/// Reads the sources into one hair, at every time that any of them has. Channels are joined by name. Where only some
/// sources have a component the others get its default, and ids that are not in use.
LoadedHair JoinSources(const std::vector<StrandSource>& sources, ReadBudget& budget);

}  // namespace Quorvel::Plumara
