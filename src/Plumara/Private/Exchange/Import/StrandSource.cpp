/*
 * Joins strand sources into one set of plain arrays, and turns loaded arrays back into a source.
 * `JoinSources` gathers point counts, times and one segment a source for positions, widths and
 * frames, and `JoinSegments` reads these side by side at each time. Channels and stored reference
 * lengths take the same path, while texture coordinates, groups and ids are joined once, without
 * times. Within an array or channel the sources keep their order, so strand indices agree
 * throughout. Reference lengths come after positions and point counts, which they are measured
 * against.
 */
#include "Plumara/Private/Exchange/Import/StrandSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

using Sources = std::vector<StrandSource>;

// Channel `i` starts at `i * elementCount` in each sample, so with 10 elements channel 2 starts at
// 20. `indices` must be at least as long as `names`.
std::vector<StrandSource::Channel> MakeLoadedChannels(const TimeSamples<float>& samples,
                                                      const std::vector<std::wstring>& names,
                                                      const std::vector<int>& indices, size_t elementCount) {
    std::vector<StrandSource::Channel> channels;
    for (size_t i = 0; i < names.size(); ++i) {
        channels.push_back({names[i], Track<float>::FromSamples(samples, i * elementCount), indices[i]});
    }
    return channels;
}

/// A run of the values of a joined sample.
template <class T>
struct Segment {
    // Also counts for a run without a track, which still takes up its room in the joined sample.
    size_t size;
    const Track<T>* track;  ///< Null for a run of default values.
};

// The segment keeps the address of the track inside the optional, so the source must outlive it
// and stay in place.
template <class T>
Segment<T> MakeSegment(size_t size, const std::optional<Track<T>>& track) {
    return {size, track ? &*track : nullptr};
}

/// Times by the float that they are held under. Of those that share one, the latest stands for all.
using TimeMap = std::map<float, double>;

// The times 1.0 and 1.00000001 both become the float 1, which then stands for 1.00000001. Tracks
// are read at the double, while the samples are stored under the float.
void AddTimes(TimeMap& map, const std::vector<double>& times) {
    for (const double time : times) {
        double& latest = map.try_emplace(static_cast<float>(time), time).first->second;
        latest = std::max(latest, time);
    }
}

template <class T>
Core::Array<T> ReadSegments(const std::vector<Segment<T>>& segments, double time, T defaultValue, ReadBudget& budget) {
    size_t size = 0;
    for (const Segment<T>& segment : segments) size += segment.size;
    // The charge and the size check both come before the allocation, so counts that claim too much
    // throw instead of taking the memory.
    budget.Spend(size, sizeof(T));
    Alembic::Check(size <= INT_MAX, "The file holds too many values");

    // The memory starts out uninitialized, so each segment has to fill its whole run, from its
    // track or with the default.
    auto values = Core::Array<T>::Uninitialized(size);
    T* next = values.data();
    for (const auto& [count, track] : segments) {
        track ? track->read(time, {next, count}) : void(std::fill_n(next, count, defaultValue));
        next += count;
    }
    return values;
}

/// The segments side by side at the given times and at their own; nothing when none has a track.
template <class T>
TimeSamples<T> JoinSegments(const std::vector<Segment<T>>& segments, TimeMap times, T defaultValue,
                            ReadBudget& budget) {
    constexpr uint64_t BytesPerLookUp = 32;
    std::vector<const Track<T>*> tracks;
    for (const Segment<T>& segment : segments) {
        if (!segment.track) continue;
        tracks.push_back(segment.track);
        // `times` is this function's own copy, so times that only this kind of data has do not
        // spread to the caller's map.
        AddTimes(times, segment.track->times);
    }
    if (tracks.empty()) return {};
    // The look-ups are charged apart from the values: a time that shares the array before it costs
    // no values but still asks the tracks for their versions.
    budget.Spend(times.size(), BytesPerLookUp * segments.size());

    TimeSamples<T> samples;
    typename TimeSamples<T>::SharedValues values;
    // The zeros to start with do not matter, since the first time is read whatever the versions
    // are.
    std::vector<uint64_t> versions(tracks.size());
    for (const auto& [key, time] : times) {
        bool hasChanged = !values;
        for (size_t i = 0; i < tracks.size(); ++i) {
            const uint64_t version = tracks[i]->getVersion(time);
            // `|=` evaluates its right side even after a change was found, so the versions of all
            // tracks are brought up to date at each time.
            hasChanged |= std::exchange(versions[i], version) != version;
        }
        // Versions (1, 4), (1, 4), (2, 4) at three times lead to two reads: the second time shares
        // the array of the first. A change in one track rereads the whole joined sample.
        if (hasChanged) values = std::make_shared<Core::Array<T>>(ReadSegments(segments, time, defaultValue, budget));
        samples.Set(key, values);
    }
    return samples;
}

/// The second channel of a name in one source goes with the second of that name in the others.
TimeSamples<float> JoinChannels(const Sources& sources, IHair::StrandDataType type, const TimeMap& times,
                                std::vector<std::wstring>& names, std::vector<int>& indices, ReadBudget& budget) {
    // The key is a name and how many times it came before in the same source. The value is the
    // channel's place in `names`.
    std::map<std::pair<std::wstring_view, int>, size_t> joinedChannels;
    std::vector<Segment<float>> segments;
    for (size_t source = 0; source < sources.size(); ++source) {
        // Counting starts again for each source, which is what pairs equal names across sources by
        // their order.
        std::map<std::wstring_view, int> occurrences;
        for (const StrandSource::Channel& channel : sources[source].channels[type]) {
            const auto [joined, isNew] =
                joinedChannels.try_emplace({channel.name, occurrences[channel.name]++}, names.size());
            if (isNew) {
                // This must come before the name is added: `names.size()` is still the place of
                // the new channel, which serves as its index when the source gives none.
                indices.push_back(channel.index.value_or(names.size()));
                names.push_back(channel.name);
                // Segments grow with channels times sources, so they are charged before they are
                // added.
                budget.Spend(sources.size(), sizeof(Segment<float>));
                // A new channel gets a run for each source at once, without a track. Sources that
                // lack the channel keep it and read as 0.
                for (const StrandSource& each : sources) segments.push_back({each.GetElementCount(type), nullptr});
            }
            // Segments lie source after source within a channel: with 3 sources, channel 1 of
            // source 2 is segment 5. This order also makes the joined sample lie channel after
            // channel.
            segments[joined->second * sources.size() + source].track = &channel.values;
        }
    }
    return JoinSegments(segments, times, 0.0f, budget);
}

/// Per vertex as soon as one source has them so.
Core::Array<Vector3f> JoinTextureCoordinates(const Sources& sources) {
    const auto hasAny = [](const StrandSource& source) { return !source.textureCoordinates.empty(); };
    const auto isPerVertex = [&](const StrandSource& source) {
        // Without the first test, a source with neither vertices nor coordinates would count as
        // per vertex, as 0 equals 0.
        return hasAny(source) && source.textureCoordinates.size() == source.vertexCount;
    };
    if (std::ranges::none_of(sources, hasAny)) return {};
    const IHair::StrandDataType type = std::ranges::any_of(sources, isPerVertex) ? IHair::PerVertex : IHair::PerStrand;

    Core::Array<Vector3f> joined;
    for (const StrandSource& source : sources) {
        const Core::Array<Vector3f>& own = source.textureCoordinates;
        if (own.size() == source.GetElementCount(type)) {
            joined.insert(joined.end(), own.begin(), own.end());
        } else {
            // The room is filled with default coordinates first, which a source without any keeps.
            // Otherwise the source has one for each strand where vertices are wanted: with point
            // counts 2 and 3, its 2 coordinates go out over 5 places.
            Vector3f* const added = joined.insert(joined.end(), source.GetElementCount(type), Vector3f());
            if (!own.empty()) SpreadOverStrands(own.data(), source.pointCounts, added);
        }
    }
    return joined;
}

std::vector<int> JoinGroups(const Sources& sources) {
    if (std::ranges::all_of(sources, [](const StrandSource& source) { return source.groups.empty(); })) return {};
    std::vector<int> joined;
    for (const StrandSource& source : sources) {
        joined.insert(joined.end(), source.groups.begin(), source.groups.end());
        // `resize` adds zeros, so strands of a source without groups land in group 0 and the
        // groups of later sources stay in line with their strands.
        if (source.groups.empty()) joined.resize(joined.size() + source.pointCounts.size());
    }
    return joined;
}

/// The longest strand of each source in one sample of the joined points.
class SourceLongestStrands {
public:
    // Works out where each strand starts, with one more entry for the end: counts 3 and 2 give 0,
    // 3, 5. The sources are held by reference and must outlive this object.
    SourceLongestStrands(const Sources& sources, const LoadedHair& joined) : sources_(sources) {
        firstVertices_.reserve(joined.strandPointCounts.size() + 1);
        size_t vertex = 0;
        for (const int count : joined.strandPointCounts) {
            firstVertices_.push_back(vertex);
            vertex += std::max(count, 0);
        }
        firstVertices_.push_back(vertex);
        lengths_.resize(joined.strandPointCounts.size());
    }

    // Gives one length a source, in their order. The result is a member that the next call
    // overwrites, so it must be used before then.
    const std::vector<float>& Measure(Span<const Vector3f> points) {
        ParallelForEach(0, static_cast<int>(lengths_.size()), [&](int strand) {
            // Both ends are held within the points given, so a sample that is shorter than the
            // counts ask for, even an empty one, is not read past its end.
            const size_t end = std::min(firstVertices_[strand + 1], static_cast<size_t>(points.size()));
            const size_t begin = std::min(firstVertices_[strand], end);
            lengths_[strand] = GetPolylineLength(points.subspan(begin, end - begin));
        });
        longest_.clear();
        // `strand` runs on from source to source, since the joined strands lie in that order. A
        // source without strands gets 0.
        size_t strand = 0;
        for (const StrandSource& source : sources_) {
            float longest = 0;
            for (const size_t last = strand + source.pointCounts.size(); strand < last; ++strand)
                longest = std::max(longest, lengths_[strand]);
            longest_.push_back(longest);
        }
        return longest_;
    }

private:
    const Sources& sources_;
    std::vector<size_t> firstVertices_;
    std::vector<float> lengths_;
    std::vector<float> longest_;
};

/// The longest of the wholes that the sources stand for at each time, where one stands for more than itself: a source
/// that stands for itself counts with its longest strand. 0 where none does, as the joined strands then stand for
/// themselves; nothing where none does at any time.
///
/// A whole's longest strand may differ from the longest strand of its share, one that an operator lengthened or
/// shortened after the share was taken, but not by orders of magnitude: a stored length that does not fit the strands
/// of its time (`FitsStrands`) is no length of this whole, and such a source stands for itself at that time, with one
/// warning for all such times.
TimeSamples<float> JoinReferenceLengths(const Sources& sources, const LoadedHair& joined, const TimeMap& times,
                                        ReadBudget& budget) {
    std::vector<Segment<float>> segments;
    // Each source takes one value, so the value at index `source` of a joined sample is its own
    // stored length, or 0 where it has no track.
    for (const StrandSource& source : sources) segments.push_back(MakeSegment(1, source.referenceLengths));
    const TimeSamples<float> stored = JoinSegments(segments, times, 0.0f, budget);
    const auto isStored = [](float length) { return std::isfinite(length) && length > 0; };
    const auto isAnyStored = [&](const auto& sample) { return std::ranges::any_of(*sample.second, isStored); };
    // Without a positive, finite length anywhere, the strands need not be measured at all.
    if (!std::ranges::any_of(stored.GetSamples(), isAnyStored)) return {};

    SourceLongestStrands measure(sources, joined);
    TimeSamples<float> lengths;
    int refusedCount = 0;
    float firstRefused = 0, firstRefusedLongest = 0;
    for (const auto& [time, sample] : stored.GetSamples()) {
        // A time that only a reference length has is missing from the positions, and the first
        // sample is measured instead. Without positions, an empty span is measured.
        const auto* points = joined.positions.Find(time);
        const std::vector<float>& ownLongest =
            measure.Measure(points                       ? Span<const Vector3f>(*points)
                            : joined.positions.IsEmpty() ? Span<const Vector3f>()
                                                         : joined.positions.GetFirst());
        const Core::Array<float>& values = *sample;
        bool isAnyReferenced = false;
        float longest = 0;
        for (size_t source = 0; source < sources.size(); ++source) {
            const bool isReferenced = FitsStrands(values[source], ownLongest[source]);
            // The count is raised last in the condition, so it counts only stored lengths that
            // were refused, and the block keeps the first of them for the warning.
            if (!isReferenced && isStored(values[source]) && refusedCount++ == 0) {
                firstRefused = values[source];
                firstRefusedLongest = ownLongest[source];
            }
            isAnyReferenced = isAnyReferenced || isReferenced;
            longest = std::max(longest, isReferenced ? values[source] : ownLongest[source]);
        }
        // If one source has a fitting length of 12 and another, without one, a longest strand of
        // 15, the result is 15. If no source has a fitting length at this time, it is 0.
        lengths.Set(time, {isAnyReferenced ? longest : 0.0f});
    }
    if (refusedCount > 0) {
        QV_LOG_WARNING(
            "Ignored {} stored reference lengths that do not fit their curves, the first {} for a longest strand of "
            "{}: "
            "those curves are measured by their own strands there",
            refusedCount, firstRefused, firstRefusedLongest);
    }
    return lengths;
}

/// A strand without an id gets its index, or the next number that is free.
std::vector<StrandId> JoinIds(const Sources& sources) {
    std::vector<StrandId> taken;
    for (const StrandSource& source : sources) taken.insert(taken.end(), source.ids.begin(), source.ids.end());
    // When no source has ids, or none is without them, the ids in source order are already the
    // answer, including any that repeat.
    if (taken.empty() || std::ranges::none_of(sources, [](const StrandSource& source) { return source.ids.empty(); })) {
        return taken;
    }

    // Sorting is for the binary search below. It loses the order of the strands, so the result is
    // built anew from the sources.
    std::ranges::sort(taken);
    std::vector<StrandId> joined;
    StrandId next = 0;
    for (const StrandSource& source : sources) {
        joined.insert(joined.end(), source.ids.begin(), source.ids.end());
        for (size_t i = source.ids.size(); i < source.pointCounts.size(); ++i) {
            // Starting from the strand's own index and never going back keeps the new ids apart
            // from each other, and the search keeps them apart from given ones, also those of
            // later sources. Ids 5, 3 followed by three strands without ids give 5, 3, 2, 4, 6.
            next = std::max(next, static_cast<StrandId>(joined.size()));
            while (std::ranges::binary_search(taken, next)) ++next;
            joined.push_back(next++);
        }
    }
    return joined;
}

}  // namespace

StrandSource StrandSource::FromLoaded(const LoadedHair& hair) {
    StrandSource source;
    source.pointCounts = hair.strandPointCounts;
    // The `size_t` start value makes the whole sum run in `size_t` rather than `int`.
    source.vertexCount = std::accumulate(source.pointCounts.begin(), source.pointCounts.end(), size_t());
    source.times = hair.positions.GetTimes();
    // Without samples the track stays unset, which the join later takes as a run of default
    // values. The same holds for widths, frames and reference lengths below.
    if (!hair.positions.IsEmpty()) source.positions = Track<Vector3f>::FromSamples(hair.positions);
    if (!hair.widths.IsEmpty()) source.widths = Track<float>::FromSamples(hair.widths);
    source.channels[IHair::PerVertex] = MakeLoadedChannels(hair.vertexChannelData, hair.vertexChannelNames,
                                                           hair.vertexChannelIndices, source.vertexCount);
    source.channels[IHair::PerStrand] = MakeLoadedChannels(hair.strandChannelData, hair.strandChannelNames,
                                                           hair.strandChannelIndices, source.pointCounts.size());
    source.textureCoordinates = hair.textureCoordinates;
    source.ids = hair.strandIds;
    source.groups = hair.strandGroups;
    if (!hair.strandFrames.IsEmpty()) source.frames = Track<Matrix3f>::FromSamples(hair.strandFrames);
    if (!hair.referenceLengths.IsEmpty()) source.referenceLengths = Track<float>::FromSamples(hair.referenceLengths);
    return source;
}

LoadedHair JoinSources(const Sources& sources, ReadBudget& budget) {
    LoadedHair hair;
    TimeMap times;
    std::vector<Segment<Vector3f>> positions;
    std::vector<Segment<float>> widths;
    // Strands of sources without frames stand in object space.
    std::vector<Segment<Matrix3f>> frames;
    for (const StrandSource& source : sources) {
        hair.strandPointCounts.insert(hair.strandPointCounts.end(), source.pointCounts.begin(),
                                      source.pointCounts.end());
        // The times of all sources must be gathered before anything is joined, so that each source
        // is read at the times of the others too.
        AddTimes(times, source.times);
        positions.push_back(MakeSegment(source.vertexCount, source.positions));
        widths.push_back(MakeSegment(source.vertexCount, source.widths));
        frames.push_back(MakeSegment(source.pointCounts.size(), source.frames));
    }
    hair.positions = JoinSegments(positions, times, Vector3f(), budget);
    hair.widths = JoinSegments(widths, times, HairBaseSA::DefaultWidth, budget);
    // The names and indices are filled in by the call, in the order in which the channels first
    // appear among the sources.
    hair.vertexChannelData =
        JoinChannels(sources, IHair::PerVertex, times, hair.vertexChannelNames, hair.vertexChannelIndices, budget);
    hair.strandChannelData =
        JoinChannels(sources, IHair::PerStrand, times, hair.strandChannelNames, hair.strandChannelIndices, budget);
    hair.textureCoordinates = JoinTextureCoordinates(sources);
    hair.strandGroups = JoinGroups(sources);
    hair.strandFrames = JoinSegments(frames, times, Matrix3f::Identity(), budget);
    // Needs the point counts and positions joined above, as it measures the strands in `hair`
    // itself.
    hair.referenceLengths = JoinReferenceLengths(sources, hair, times, budget);
    // Each sample holds a single value, so `front` is the length at the first time.
    hair.referenceLength = hair.referenceLengths.IsEmpty() ? 0 : hair.referenceLengths.GetFirst().front();
    hair.strandIds = JoinIds(sources);
    return hair;
}

}  // namespace Quorvel::Plumara
