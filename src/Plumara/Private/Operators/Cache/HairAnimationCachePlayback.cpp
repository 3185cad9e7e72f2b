// Playing a `HairAnimationCache` back onto a hair.

#include <algorithm>
#include <numeric>

#include "NativeTools/Log.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/Exchange/PackedStrands.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Plumara/Private/Operators/Cache/SampleBlend.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

constexpr IHair::StrandDataType DataTypes[] = {IHair::PerStrand, IHair::PerVertex};

/// One of a hair's arrays and the cached values that go into it.
template <class T>
struct Flow {
    /// Writes a run of the target from a run of the source, which may have another length.
    void Apply(const StrandTopology& to, const StrandTopology& from) const {
        T* const values = target.subspan(to.startingVertexIndex, to.vertexCount).data();
        for (int i = 0; i < to.vertexCount; ++i) {
            const T cached = source[ArrayPosition::Along(from, i, to.vertexCount)];
            values[i] = amount < 1 ? amount * cached + (1 - amount) * values[i] : cached;
        }
    }

    SampleBlend<T> source;
    Span<T> target;
    float amount;
};

/// The first texture channel of a type, which is the one recorded, or -1.
int FindTextureChannel(const IHair& hair, IHair::StrandDataType type) {
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel)
        if (hair.GetTextureCoordinateDataType(channel) == type) return channel;
    return -1;
}

Span<const float> GetChannel(const Core::Array<float>& values, int channel, size_t channelCount) {
    const size_t size = values.size() / channelCount;
    return {values.data() + channel * size, size};
}

}  // namespace

/// The cache at one time, tied to the arrays of one hair. Threads may apply it to different strands.
class HairAnimationCache::Playback {
public:
    /// Gives the hair the widths and texture channels that it lacks; those are not blended.
    Playback(const Data& data, const SampleIndices& samples, IHair& hair, float amount)
        : cachedStrands_(data.strandInformation), layout_(hair.GetStrandLayout()) {
        const auto [lowerTime, lower] = data.positionSamples.GetOrderedSamples()[samples.lower];
        const auto [upperTime, upper] = data.positionSamples.GetOrderedSamples()[samples.upper];
        points_ = {{*lower, *upper, samples.weight}, hair.WriteVertices(), amount};

        if (!data.widthSamples.IsEmpty()) {
            const float widthAmount = hair.HasWidths() ? amount : 1;
            hair.SetUseWidths(true);
            numbers_[IHair::PerVertex].push_back(
                {SampleBlend<float>(data.widthSamples.GetFirst()), hair.WriteWidths(), widthAmount});
        }
        // Channels that the hair lacks are added in the order that the hair recorded had them.
        const IHair::StrandDataType first = data.firstTextureType,
                                    second = first == IHair::PerStrand ? IHair::PerVertex : IHair::PerStrand;
        for (const IHair::StrandDataType type : {first, second})
            AddTextureCoordinates(data.textureCoordinates[type], hair, type, amount);
        // A sample recorded before the hair had its channels holds none of them: they read zeros there, as channels
        // that the hair lost since do, and as the file that the cache saves holds them.
        for (const IHair::StrandDataType type : DataTypes) {
            const Channels& channels = data.channels[type];
            const Core::Array<float>* const before = channels.samples.Find(lowerTime);
            const Core::Array<float>* const after = channels.samples.Find(upperTime);
            const auto channelOf = [&](const Core::Array<float>* values, int channel) {
                return values ? GetChannel(*values, channel, channels.names.size()) : Span<const float>();
            };
            for (int channel = 0; channel < std::ssize(channels.names); ++channel) {
                const SampleBlend<float> source(channelOf(before, channel), channelOf(after, channel), samples.weight);
                numbers_[type].push_back({source, hair.WriteStrandChannel(type, channel), amount});
            }
        }
    }

    void Apply(int strand, int cachedStrand, bool keepRoot) const {
        ApplyData(IHair::PerStrand, {strand, 1}, {cachedStrand, 1});

        const StrandTopology to = layout_[strand];
        const StrandTopology from{cachedStrands_[cachedStrand].firstVertexIndex,
                                  cachedStrands_[cachedStrand].pointCount};
        if (to.vertexCount == 0 || from.vertexCount == 0) return;
        ApplyData(IHair::PerVertex, to, from);

        const Span<Vector3f> points = layout_.Slice(points_.target, strand);
        const Vector3f root = points.front();
        points_.Apply(to, from);
        if (!keepRoot) return;
        for (const Vector3f offset = root - points.front(); Vector3f & point : points) point += offset;
        points.front() = root;
    }

private:
    void AddTextureCoordinates(Span<const Vector3f> cached, IHair& hair, IHair::StrandDataType type, float amount) {
        if (cached.empty()) return;
        int channel = FindTextureChannel(hair, type);
        if (channel < 0) {
            channel = hair.GetTextureCoordinateChannelCount();
            hair.SetTextureCoordinateChannelCount(channel + 1);
            amount = 1;
        }
        coordinates_[type].push_back(
            {SampleBlend<Vector3f>(cached), hair.WriteTextureCoordinates(channel, type), amount});
    }

    void ApplyData(IHair::StrandDataType type, const StrandTopology& to, const StrandTopology& from) const {
        for (const Flow<float>& flow : numbers_[type]) flow.Apply(to, from);
        for (const Flow<Vector3f>& flow : coordinates_[type]) flow.Apply(to, from);
    }

    Span<const StrandInformation> cachedStrands_;
    StrandLayout layout_;
    Flow<Vector3f> points_{SampleBlend<Vector3f>(), {}, 1};
    std::vector<Flow<float>> numbers_[2];         ///< Widths and channels, by data type.
    std::vector<Flow<Vector3f>> coordinates_[2];  ///< By data type.
};

void HairAnimationCache::Evaluate(float time, IHair& hair, HairEvaluationContext& context, const IPolygonMeshSA* mesh,
                                  float fraction) {
    const bool overwrites = Get<bool>(OverwriteInput);
    const float amount = context.useFullAmount ? 1 : Get<float>(ApplyAmount);
    // Moved by nothing of the cache, the hair goes on as it came, in its own space, frames and measures, to the bit; so
    // it does by an amount that is no number.
    if (!overwrites && (data_.strandInformation.empty() || !(amount > 0))) return;
    auto& target = dynamic_cast<HairBaseSA&>(hair);
    target.ValidateStrandToObjectTransforms(mesh);

    if (!overwrites) {
        target.SetCoordinateSpace(IHair::Object);
        // Strands without samples have nowhere to be played from.
        if (!HasSamples()) {
            QV_LOG_WARNING("No samples to evaluate");
            return;
        }
        const bool inputStandsForMore = target.GetReferenceLength() > 0;
        const float inputLength = amount < 1 ? target.GetLengthOfLongestInWhole() : 0;
        ValidateTargetHairSampleMappings(target, context);
        ApplyToStrands(time, target, amount, context);
        if (const float played = GetPlayedLength(GetSampleIndices(time), amount, inputLength, inputStandsForMore);
            played > 0)
            target.SetReferenceLength(played);
    } else if (HasSamples()) {
        const SampleIndices samples = GetSampleIndices(time);
        // A share of the cached strands stands for all that the pattern passes, as a share of grown hair does.
        float longest = GetReferenceLength(samples);
        if (longest == 0 && fraction < 1) longest = GetLongestCachedStrand(samples, SelectStrands(target, 1));
        const std::vector<int> selected = SelectStrands(target, fraction);
        SetUpStrands(target, selected, GetIdsOfStrands(target, selected, fraction));
        CopyToStrands(samples, target, selected);
        target.SetReferenceLength(longest);
    } else {
        QV_LOG_WARNING("No samples to transfer");
    }
}

HairAnimationCache::SampleIndices HairAnimationCache::GetSampleIndices(float time) const {
    const auto& samples = data_.positionSamples.GetOrderedSamples();
    const auto playTime = [&](const auto& sample) { return GetAdjustedTime(sample.first); };
    const int last = static_cast<int>(samples.size()) - 1;
    if (!(time >= playTime(samples.front()))) return {0, 0};
    if (!(time < playTime(samples.back()))) return {last, last};

    const int upper = static_cast<int>(std::ranges::upper_bound(samples, time, {}, playTime) - samples.begin());
    const float start = playTime(samples[upper - 1]);
    return {upper - 1, upper, (time - start) / (playTime(samples[upper]) - start)};
}

void HairAnimationCache::ValidateSampleStrandIndicesByStrandIds() {
    if (!strandIdToSampleStrandIndex_.empty()) return;
    const Span<const StrandInformation> strands = data_.strandInformation;
    strandIdToSampleStrandIndex_.Reserve(strands.size());
    // Backwards, so that of the strands that share an id the first one keeps it.
    for (int strand = strands.size() - 1; strand >= 0; --strand) {
        if (strands[strand].strandId != StrandIdInvalid)
            strandIdToSampleStrandIndex_.Set(strands[strand].strandId, strand);
    }
}

void HairAnimationCache::ValidateTargetHairSampleMappings(IHair& hair, HairEvaluationContext& context) {
    const int strandCount = hair.GetStrandCount();
    if (std::ssize(context.sampleStrandIndices) == strandCount &&
        std::ssize(context.isMatchedByRootPosition) == strandCount)
        return;

    ValidateSampleStrandIndicesByStrandIds();
    context.sampleStrandIndices.resize(strandCount);
    context.isMatchedByRootPosition.assign(strandCount, false);
    const StrandKeys ids(hair);
    ParallelForEach(0, strandCount, [&](int strand) {
        context.sampleStrandIndices[strand] = strandIdToSampleStrandIndex_.Find(ids[strand]);
    });

    std::vector<int> unknown;
    for (int strand = 0; strand < strandCount; ++strand) {
        if (context.sampleStrandIndices[strand] != StrandIdMap::NotFound) continue;
        context.sampleStrandIndices[strand] = 0;
        unknown.push_back(strand);
    }
    if (!unknown.empty()) MatchByRootPositions(hair, unknown, context);
}

void HairAnimationCache::MatchByRootPositions(IHair& hair, const std::vector<int>& strands,
                                              HairEvaluationContext& context) {
    std::vector<Vector3f>& roots = rootPositionRemapper_.rootPositions_;
    if (roots.empty()) {
        const SampleBlend<Vector3f> points(data_.positionSamples.GetFirst());
        for (const StrandInformation& strand : data_.strandInformation) {
            roots.push_back(points[ArrayPosition::At(strand.firstVertexIndex)]);
        }
    }
    const auto store = [&](const void*, IHair&, int first, int last, Span<const int> nearest, const std::vector<int>*) {
        for (int i = first; i < last; ++i) {
            context.sampleStrandIndices[strands[i]] = nearest[i - first];
            context.isMatchedByRootPosition[strands[i]] = true;
        }
    };
    if (!rootPositionRemapper_.ApplyPositions(nullptr, hair, store, RootPositionRemapper::NoTextureChannel, &strands)) {
        QV_LOG_ERROR("Unable to remap positions");
    }
}

void HairAnimationCache::SetupHairChannels(IHair& hair) const {
    for (const IHair::StrandDataType type : DataTypes) {
        const Span<const std::wstring> cachedNames = data_.channels[type].names;
        hair.SetStrandChannelCount(type, cachedNames.size());
        std::vector<StrandChannelName> names = hair.GetStrandChannelNames(type);
        for (int channel = 0; channel < cachedNames.size(); ++channel) {
            const std::wstring_view name = names[channel].View();
            if (name.empty() || name == L"Unnamed") names[channel] = StrandChannelName(cachedNames[channel]);
        }
        hair.SetStrandChannelNames(type, 0, cachedNames.size(), names.data());
    }
}

void HairAnimationCache::ApplyToStrands(float time, IHair& hair, float amount,
                                        const HairEvaluationContext& context) const {
    const std::vector<int>& cachedStrands = context.sampleStrandIndices;
    const auto isCached = [&](int strand) {
        return cachedStrands[strand] >= 0 && cachedStrands[strand] < std::ssize(data_.strandInformation);
    };
    SetupHairChannels(hair);
    if (!data_.strandGroups.empty()) {
        hair.SetUsesStrandGroups(true);
        const Span<int> groups = hair.WriteStrandGroups();
        ParallelForEach(0, groups.size(), [&](int strand) {
            if (isCached(strand)) groups[strand] = data_.strandGroups[cachedStrands[strand]];
        });
    }

    const Playback playback(data_, GetSampleIndices(time), hair, amount);
    ForEachStrand(hair, StrandGroupApplicationTester(hair, GetText(StrandGroupPattern)), [&](int strand) {
        if (isCached(strand)) playback.Apply(strand, cachedStrands[strand], context.isMatchedByRootPosition[strand]);
    });
    hair.InvalidateGeometryCache();
}

/// The pattern is tested against the groups that the cached strands were recorded with, so that the same strands
/// are chosen over any hair; without them, against the groups of the input's strands of the same index.
std::vector<int> HairAnimationCache::SelectStrands(const IHair& input, float fraction) const {
    const StrandGroupApplicationTester groups(input, GetText(StrandGroupPattern));
    const bool hasGroups = data_.strandGroups.size() == data_.strandInformation.size() && !data_.strandGroups.empty();
    const auto isAllowed = [&](int strand) {
        return hasGroups ? groups.AllowsGroup(data_.strandGroups[strand]) : groups.IsOperatorApplicableToStrand(strand);
    };
    UniformRandomGenerator random(RandomGeneratorContext(ProjectId::Hair, AlgorithmId{1}, 0, 1));
    std::vector<int> selected;
    for (int strand = 0; strand < std::ssize(data_.strandInformation); ++strand) {
        if (isAllowed(strand) && (fraction >= 1 || random.GetNextBernoulliBoolValue(fraction))) {
            selected.push_back(strand);
        }
    }
    return selected;
}

/// The ids that the cached strands were given.
std::vector<StrandId> HairAnimationCache::GetCachedIds(const std::vector<int>& cachedStrands) const {
    std::vector<StrandId> ids;
    for (const int strand : cachedStrands) ids.push_back(data_.strandInformation[strand].strandId);
    return ids;
}

/// The ids that the chosen cached strands take. Where cached strands repeat ids, those of a share are made unique as
/// those of all the strands that the pattern passes are, in their order, so that each has the id that it has among all.
std::vector<StrandId> HairAnimationCache::GetIdsOfStrands(const IHair& input, const std::vector<int>& cachedStrands,
                                                          float fraction) {
    if (!repeatsStrandIds_) {
        std::vector<int> all(data_.strandInformation.size());
        std::iota(all.begin(), all.end(), 0);
        const std::vector<StrandId> ids = GetCachedIds(all);
        repeatsStrandIds_ = !std::ranges::equal(MakeStrandIdsUnique(ids), ids);
    }
    if (!*repeatsStrandIds_ || fraction >= 1) return GetCachedIds(cachedStrands);

    const std::vector<int> passed = SelectStrands(input, 1);
    const Core::Array<StrandId> unique = MakeStrandIdsUnique(GetCachedIds(passed));
    std::vector<StrandId> ids;
    auto next = passed.begin();
    for (const int strand : cachedStrands) {
        next = std::lower_bound(next, passed.end(), strand);
        ids.push_back(unique[next - passed.begin()]);
    }
    return ids;
}

/// Makes the hair's strands these cached ones, in all that `Playback` does not write.
void HairAnimationCache::SetUpStrands(IHair& hair, const std::vector<int>& cachedStrands,
                                      Span<const StrandId> ids) const {
    std::vector<int> pointCounts, groups;
    for (const int strand : cachedStrands) {
        pointCounts.push_back(data_.strandInformation[strand].pointCount);
        if (!data_.strandGroups.empty()) groups.push_back(data_.strandGroups[strand]);
    }
    hair.SetUseWidths(false);
    hair.SetTextureCoordinateChannelCount(0);
    // Recorded frames are played onto the strands, whether or not the hair that they overwrite had frames.
    if (!data_.frameSamples.IsEmpty()) hair.SetUseStrandToObjectTransforms(true);
    ResetToPackedStrands(hair, pointCounts);
    SetupHairChannels(hair);
    hair.SetUseStrandIds(true);
    hair.SetStrandIds(0, static_cast<int>(ids.size()), ids.data());
    hair.SetUsesStrandGroups(!data_.strandGroups.empty());
    hair.SetStrandGroups(0, static_cast<int>(groups.size()), groups.data());
}

void HairAnimationCache::CopyToStrands(const SampleIndices& samples, IHair& hair,
                                       const std::vector<int>& cachedStrands) const {
    const Playback playback(data_, samples, hair, 1);
    ParallelForEach(0, static_cast<int>(cachedStrands.size()),
                    [&](int strand) { playback.Apply(strand, cachedStrands[strand], false); });
    CopyFramesToStrands(samples, hair, cachedStrands);
    hair.InvalidateGeometryCache();
}

/// Stands each strand, at its root, in the frame that its cached strand had, blended between the samples as the points
/// are. A sample without frames stands in object space, as a file without them does: it neither keeps the frames that
/// the hair had from another sample nor takes its neighbour's, and blends towards its neighbour from there.
void HairAnimationCache::CopyFramesToStrands(const SampleIndices& samples, IHair& hair,
                                             const std::vector<int>& cachedStrands) const {
    if (data_.frameSamples.IsEmpty() || !hair.HasStrandToObjectTransforms()) return;
    const size_t cachedCount = data_.strandInformation.size();
    const auto find = [&](int sample) -> const Core::Array<Matrix3f>* {
        const Core::Array<Matrix3f>* frames =
            data_.frameSamples.Find(data_.positionSamples.GetOrderedSamples()[sample].first);
        return frames && frames->size() == cachedCount ? frames : nullptr;
    };
    const Core::Array<Matrix3f>* lower = find(samples.lower);
    const Core::Array<Matrix3f>* upper = find(samples.upper);
    const auto frameOf = [&](const Core::Array<Matrix3f>* frames, int strand) {
        return frames ? (*frames)[cachedStrands[strand]] : Matrix3f::Identity();
    };

    const Span<Xform3f> transforms = hair.WriteStrandToObjectTransforms();
    if (!lower && !upper) {
        ParallelForEach(0, transforms.size(), [&](int strand) { transforms[strand] = Xform3f::Identity(); });
        return;
    }
    const Span<const Vector3f> points = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    ParallelForEach(0, static_cast<int>(cachedStrands.size()), [&](int strand) {
        const Matrix3f from = frameOf(lower, strand);
        const Matrix3f rotation = samples.weight == 0
                                      ? GetRootRotation(from)
                                      : GetRootRotation(from + (frameOf(upper, strand) - from) * samples.weight);
        const Span<const Vector3f> strandPoints = layout.Slice(points, strand);
        const Vector3f root = strandPoints.empty() ? Vector3f() : strandPoints.front();
        transforms[strand] = Xform3f::FromColumns(rotation.column(0), rotation.column(1), rotation.column(2), root);
    });
}

/// The length that a sample's hair was recorded with; 0 where it stood for itself.
float HairAnimationCache::GetRecordedLength(int sample) const {
    const Core::Array<float>* length =
        data_.referenceLengths.Find(data_.positionSamples.GetOrderedSamples()[sample].first);
    return length && length->size() == 1 ? length->front() : 0.0f;
}

/// The length that a sample's hair was measured against: the one recorded, else its own longest strand, as hair that
/// stands for itself is measured.
float HairAnimationCache::GetSampleLength(int sample) const {
    if (const float recorded = GetRecordedLength(sample); recorded > 0) return recorded;
    if (longestStrands_.empty()) longestStrands_.assign(data_.positionSamples.GetSamples().size(), -1.0f);
    float& longest = longestStrands_[sample];
    if (longest < 0) longest = GetLongestCachedStrand({sample, sample});
    return longest;
}

/// The length that the samples' hair was measured against, blended as the points are; 0 where all the samples stood
/// for themselves. Where some samples have a length and others none, those without one are measured by their own
/// longest strand, so that the hair is measured alike at every time, without a jump at a sample without one.
float HairAnimationCache::GetReferenceLength(const SampleIndices& samples) const {
    if (data_.referenceLengths.IsEmpty()) return 0;
    const float lower = GetSampleLength(samples.lower);
    if (samples.weight == 0) return lower;
    return lower + (GetSampleLength(samples.upper) - lower) * samples.weight;
}

/// The length that the hair played over the input at this amount is measured against, or 0 to leave the input's.
/// Below 1 it is blended as the points are: amount x recorded + (1 - amount) x input's, each side measured by its
/// longest strand where it stood for itself. At full amount the played strands are the recorded ones, and are measured
/// as the recorded hair was; hair that stands for itself played from a cache that did the same keeps standing for
/// itself.
float HairAnimationCache::GetPlayedLength(const SampleIndices& samples, float amount, float inputLength,
                                          bool inputStandsForMore) const {
    float recorded = GetReferenceLength(samples);
    if (amount >= 1 && recorded == 0 && !inputStandsForMore) return 0;
    if (recorded == 0) recorded = GetLongestCachedStrand(samples);
    return amount >= 1 ? recorded : amount * recorded + (1 - amount) * inputLength;
}

/// The length of the longest of these cached strands, as played at the samples: the points and their sum are those of
/// the played strands, so that a share is measured against what all of them give alone.
float HairAnimationCache::GetLongestCachedStrand(const SampleIndices& samples, Span<const int> cachedStrands) const {
    const auto& ordered = data_.positionSamples.GetOrderedSamples();
    const SampleBlend<Vector3f> points(*ordered[samples.lower].second, *ordered[samples.upper].second, samples.weight);
    const auto longestOfBlock = [&](int first, int last) {
        float longest = 0;
        for (int i = first; i < last; ++i) {
            const StrandInformation& strand = data_.strandInformation[cachedStrands[i]];
            const StrandTopology from{strand.firstVertexIndex, strand.pointCount};
            float length = 0;
            Vector3f previous = points[ArrayPosition::Along(from, 0, from.vertexCount)];
            for (int point = 1; point < from.vertexCount; ++point) {
                const Vector3f next = points[ArrayPosition::Along(from, point, from.vertexCount)];
                length += Distance(next, previous);
                previous = next;
            }
            longest = std::max(longest, length);
        }
        return longest;
    };
    return ParallelReduce(0, static_cast<int>(cachedStrands.size()), 0.0f, longestOfBlock,
                          [](float a, float b) { return std::max(a, b); });
}

/// The longest of all the cached strands, as played at the samples.
float HairAnimationCache::GetLongestCachedStrand(const SampleIndices& samples) const {
    std::vector<int> all(data_.strandInformation.size());
    std::iota(all.begin(), all.end(), 0);
    return GetLongestCachedStrand(samples, all);
}

}  // namespace Quorvel::Plumara
