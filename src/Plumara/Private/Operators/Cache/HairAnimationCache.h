#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Exchange/TimeSamples.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Plumara/Private/Strands/Searches/RootPositionRemapper.h"

namespace Quorvel::Plumara {

class PackedStrands;
struct LoadedHair;

/// Records hair animation, saves it as an Alembic file or sequence, and plays such files back.
///
/// To play: `Load`, then `Evaluate`. To record: `Reset`, `RecordSample` at each time, `EndRecording`, `Save`.
/// Even its const operations fill caches, so it belongs to one thread at a time.
class HairAnimationCache : public Core::ParameterContainer {
public:
    enum Parameter {
        FilePath,     ///< A file, or a sequence with '#' for the frame number. Changing it empties the cache.
        TimeOffset,   ///< In seconds.
        TimeScale,    ///< Stretches the animation about its first sample.
        ApplyAmount,  ///< Below 1, the cached values are blended with the input.
        StrandGroup,  ///< Stored only; the pattern took its place.
        StrandGroupPattern,
        // Which components are loaded, recorded and saved.
        UseWidths,
        UseTextureCoordinates,
        UseChannelData,
        UseStrandGroups,
        UseStrandIds,
        OverwriteInput,  ///< Replaces the input by the cached strands, instead of moving it.
    };

    static constexpr const char* OperatorName = "HairAnimationCache";
    static constexpr const char* FilePathParameterName = "filePath";
    static constexpr const char* TimeOffsetParameterName = "timeOffset";
    static constexpr const char* TimeScaleParameterName = "timeScale";
    static constexpr const char* ApplyAmountParameterName = "applyAmount";
    static constexpr const char* ImportWidths = "importWidths";
    static constexpr const char* ImportTextureCoordinates = "importTextureCoordinates";
    static constexpr const char* ImportChannelData = "importChannelData";
    static constexpr const char* ImportStrandGroups = "importStrandGroups";
    static constexpr const char* ImportStrandIds = "importStrandIds";
    static constexpr const char* OverwriteInputParameterName = "overwriteInput";

    static constexpr const wchar_t* FilePathDefaultValue = L"";
    static constexpr float TimeOffsetDefaultValue = 0;
    static constexpr float TimeScaleDefaultValue = 1;
    static constexpr float ApplyAmountDefaultValue = 1;
    static constexpr bool ImportWidthsDefaultValue = false;
    static constexpr bool ImportTextureCoordinatesDefaultValue = false;
    static constexpr bool ImportChannelDataDefaultValue = true;
    static constexpr bool ImportStrandGroupsDefaultValue = false;
    static constexpr bool ImportStrandIdsDefaultValue = true;

    /// Which cached strand each strand of one hair follows. Its owner empties the lists when that hair's strands
    /// change.
    struct HairEvaluationContext {
        std::vector<int> sampleStrandIndices;
        std::vector<std::uint8_t> isMatchedByRootPosition;  ///< Such a strand keeps its own root.
        bool useFullAmount = false;                         ///< Ignores `ApplyAmount`.
    };

    static const Core::OperatorDefinition& GetOperatorDefinition();

    HairAnimationCache();

    /// Whether the name is that of an Alembic file.
    static bool CanLoad(std::wstring_view path);

    /// Reads the file, or this frame's file of a sequence, unless that has been done. False when it gives no data;
    /// a file that loads in part, with errors for the rest, throws `std::runtime_error` with them and keeps nothing.
    bool Load(int frame);

    bool HasSamples() const { return !data_.positionSamples.IsEmpty(); }
    bool WasLoaded() const { return HasSamples(); }

    /// Plays the cache at a time in seconds. A strand follows the cached one with its id, else the one with the
    /// nearest root. The mesh may be null. `fraction` is the share of the cached strands that replace the input.
    void Evaluate(float time, IHair& hair, HairEvaluationContext& context, const IPolygonMeshSA* mesh, float fraction);

    /// Keeps the points, frames, channels and reference length of a hair, which is switched to object space, unless
    /// the time is held already. All else is taken from the first sample.
    void RecordSample(float time, const IHair& hair);
    void EndRecording() {}

    /// Writes the samples as they were recorded to `FilePath`, by way of an empty hair. Failures are logged.
    bool Save(IHair& scratchHair) const;

    /// The times of all samples of points, widths and per-vertex channels, in order. Valid until the samples change.
    Span<const float> GetAllSampleTimes() const;
    void InvalidateAllSampleTimes() const { allSampleTimes_.clear(); }

    /// The time at which a time of the cache plays.
    float GetAdjustedTime(float cacheTime) const;

    /// Forgets all samples.
    void Reset();

    /// Numbers the files of a saved sequence.
    double framesPerSecond_ = 24;

protected:
    void OnParameterChanged(int parameterId) override;

private:
    struct StrandInformation {
        StrandId strandId;
        int firstVertexIndex;
        int pointCount;
    };

    /// The channels of one data type.
    struct Channels {
        TimeSamples<float> samples;  ///< Channel after channel.
        std::vector<std::wstring> names;
    };

    /// All that is loaded or recorded. Per-vertex arrays run strand after strand.
    struct Data {
        std::vector<StrandInformation> strandInformation;
        TimeSamples<Vector3f> positionSamples;
        TimeSamples<Matrix3f> frameSamples;  ///< The axes of the roots' frames, for hair that has them.
        /// One value for each time whose hair stands for a larger whole: the longest strand of that whole, as each
        /// sample recorded or read has it.
        TimeSamples<float> referenceLengths;
        TimeSamples<float> widthSamples;              ///< Only the first is played.
        Channels channels[2];                         ///< By `IHair::StrandDataType`.
        Core::Array<Vector3f> textureCoordinates[2];  ///< By `IHair::StrandDataType`.
        /// The kind of the hair's first texture channel, whose coordinates strands played in place of others take
        /// first, as what reads the first channel after the cache read it on the hair recorded.
        IHair::StrandDataType firstTextureType = IHair::PerStrand;
        std::vector<int> strandGroups;
        std::unordered_set<int> loadedFrames;
    };

    /// A time between two position samples.
    struct SampleIndices {
        int lower = 0;
        int upper = 0;
        float weight = 0;
    };

    class Playback;

    void SetStrandInformation(const std::vector<StrandId>& ids, const std::vector<int>& pointCounts);
    void TakeStrandDescription(LoadedHair& loaded);
    void RecordStrandDescription(const PackedStrands& strands);
    void RecordChannels(float time, const PackedStrands& strands, IHair::StrandDataType type);
    void RecordFrames(float time, const PackedStrands& strands);
    void InvalidateLookups();

    SampleIndices GetSampleIndices(float time) const;
    void ValidateSampleStrandIndicesByStrandIds();
    std::vector<StrandId> GetCachedIds(const std::vector<int>& cachedStrands) const;
    std::vector<StrandId> GetIdsOfStrands(const IHair& input, const std::vector<int>& cachedStrands, float fraction);
    void ValidateTargetHairSampleMappings(IHair& hair, HairEvaluationContext& context);
    void MatchByRootPositions(IHair& hair, const std::vector<int>& strands, HairEvaluationContext& context);
    void SetupHairChannels(IHair& hair) const;
    void ApplyToStrands(float time, IHair& hair, float amount, const HairEvaluationContext& context) const;
    std::vector<int> SelectStrands(const IHair& input, float fraction) const;
    void SetUpStrands(IHair& hair, const std::vector<int>& cachedStrands, Span<const StrandId> ids) const;
    void CopyToStrands(const SampleIndices& samples, IHair& hair, const std::vector<int>& cachedStrands) const;
    void CopyFramesToStrands(const SampleIndices& samples, IHair& hair, const std::vector<int>& cachedStrands) const;
    float GetRecordedLength(int sample) const;
    float GetSampleLength(int sample) const;
    float GetReferenceLength(const SampleIndices& samples) const;
    float GetPlayedLength(const SampleIndices& samples, float amount, float inputLength, bool inputStandsForMore) const;
    float GetLongestCachedStrand(const SampleIndices& samples, Span<const int> cachedStrands) const;
    float GetLongestCachedStrand(const SampleIndices& samples) const;

    Data data_;

    // Derived from the data when first needed.
    StrandIdMap strandIdToSampleStrandIndex_;
    /// Whether some cached strands share an id or have none.
    std::optional<bool> repeatsStrandIds_;
    RootPositionRemapper rootPositionRemapper_;
    mutable std::vector<float> allSampleTimes_;
    /// By position sample: the longest of all cached strands there, or a negative number until it is measured.
    mutable std::vector<float> longestStrands_;
};

}  // namespace Quorvel::Plumara
