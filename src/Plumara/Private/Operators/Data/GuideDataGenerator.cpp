/*
 * Writes values into one kind of strand data: channels, groups, ids, widths, texture coordinates
 * or rotations. `Evaluate` makes room for the target on the hair, picks the strands by their
 * groups, takes samples that are generated or were stored in the parameters, and lets `Writer` map
 * and write them strand by strand. Samples stay unmapped until they are written, so stored ones
 * follow later changes of the ranges. Samples find their strands through a list of ids, or of
 * indices for hair without ids. Which of the two holds is noted before the target is prepared, as
 * that may switch ids on.
 */
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"

#include <cfloat>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {
namespace {

using Method = GuideDataGenerator::GenerationMethod;
using Target = GuideDataGenerator::TargetData;

/// A measured range no wider than this share of the values' magnitude is rounding, and maps every value to the
/// minimum: a share, so that values that scale with the hair map alike at any scale.
constexpr float NegligibleRangeShare = 1e-6f;

// Positions can lie on both sides of zero, so `MeasureRange` finds their lower end too; for the
// other methods it takes 0.
bool IsPositionMethod(Method method) {
    return method == Method::WorldSpacePosition || method == Method::ObjectSpacePosition;
}

/// A value toward zero as an integer, held to the integer's range; 0 for NaN.
template <class Integer>
Integer TruncateToInteger(float value) {
    // NaN would pass through the clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    constexpr auto lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    // The largest double below the integer's top, so that the cast is always defined.
    const double highest = std::nextafter(static_cast<double>(std::numeric_limits<Integer>::max()) + 1.0, 0.0);
    // For `int`, 2.9 gives 2, -2.9 gives -2, and 1e10 is held to 2147483647.
    return static_cast<Integer>(std::clamp(std::trunc(static_cast<double>(value)), lowest, highest));
}

/// What the samples span, component by component, and the largest magnitude of its ends.
struct MeasuredRange {
    std::vector<float> minimum, range, magnitude;
};

// Values are interleaved by component. Lengths 2, 5 and 3 give minimum 0 and range 5, so 2 later
// maps to 0.4 of the target's span; positions -1 and 3 give minimum -1 and range 4.
// `componentCount` must not be 0.
MeasuredRange MeasureRange(Span<const float> values, int componentCount, bool isPosition) {
    MeasuredRange measured{std::vector<float>(componentCount, isPosition ? FLT_MAX : 0.0f), {}, {}};
    std::vector<float> maximum(componentCount, isPosition ? -FLT_MAX : 0.0f);
    // Values left over at the end that do not fill a sample are not measured: seven values of
    // three components are two samples.
    const int sampleCount = values.size() / componentCount;
    for (int sample = 0; sample < sampleCount; ++sample) {
        for (int j = 0; j < componentCount; ++j) {
            const float value = values[sample * componentCount + j];
            // The order of the arguments matters: the value found so far comes first, so comparing
            // it with a NaN keeps it.
            maximum[j] = std::max(maximum[j], value);
            if (isPosition) measured.minimum[j] = std::min(measured.minimum[j], value);
        }
    }
    for (int j = 0; j < componentCount; ++j) {
        // Without samples, a position's maximum is still below its minimum. The range is then
        // negative, which `ValueMapping` treats like one that is too narrow.
        measured.range.push_back(maximum[j] - measured.minimum[j]);
        measured.magnitude.push_back(std::max(std::abs(maximum[j]), std::abs(measured.minimum[j])));
    }
    return measured;
}

/// The parameters that take a value into the target's range.
struct ValueMapping {
    // `Evaluate` fills these fields by position, so their order must match the braces there.
    bool isConstant, useSourceRange, useTargetRange;
    float minimumSource, maximumSource, minimumTarget, maximumTarget;
    // Stays empty unless `useTargetRange` is set; the call operator does not read it otherwise.
    MeasuredRange measured;

    // A constant ignores the sample. A source range takes precedence over the measured one and
    // clamps to 0 to 1. With neither range in use the value passes unchanged.
    float operator()(float value, int component) const {
        if (isConstant) return minimumTarget;
        const float targetSpan = maximumTarget - minimumTarget;
        if (useSourceRange) {
            // Testing the ends first keeps the divisor positive for numbers that reach the
            // division. A source range from 2 to 6 takes 3 to 0.25, which a target from 10 to 20
            // makes 12.5. A source range from 5 to 5 acts as a step: 5 gives 0 and 6 gives 1.
            const float t = minimumSource >= value   ? 0
                            : value >= maximumSource ? 1
                                                     : (value - minimumSource) / (maximumSource - minimumSource);
            return useTargetRange ? t * targetSpan + minimumTarget : t;
        }
        if (!useTargetRange) return value;
        const float range = measured.range[component];
        // The comparison is strict, so samples that are all 0, with range and magnitude 0, take
        // the minimum and are not divided by zero. Positions from 1000 to 1000.0005 also count as
        // equal, as their range is below 0.001.
        const float t = range > NegligibleRangeShare * measured.magnitude[component]
                            ? (value - measured.minimum[component]) / range
                            : 0;
        return t * targetSpan + minimumTarget;
    }
};

/// The names of new channels: the base name alone, or numbered from 1 when there are several.
std::wstring GetNewChannelName(const std::wstring& baseName, int channel, int channelCount) {
    const std::wstring base = baseName.empty() ? L"NewChannel" : baseName;
    return channelCount == 1 ? base : base + std::to_wstring(channel + 1);
}

// Every type but `PerStrand` becomes `PerVertex`, even `None`, so callers rule that out
// themselves.
IHair::StrandDataType ToDataType(StrandChannelType type) {
    return type == StrandChannelType::PerStrand ? IHair::PerStrand : IHair::PerVertex;
}

/// The strand that has each id, or -1. Each id is looked up alone, so that strands deleted since the values were
/// stored only miss their own; a strand that several ids name is written by the first.
std::vector<int> FindStrandsOfIds(const IHair& hair, const std::vector<int>& strandIds, bool isKeyedById) {
    // The result keeps the order and length of the ids, with -1 for gaps, because a strand's
    // position in it also finds its samples.
    std::vector<int> strands(strandIds.size(), -1);
    const int strandCount = hair.GetStrandCount();
    if (isKeyedById) {
        const std::vector<StrandId> ids(strandIds.begin(), strandIds.end());
        hair.GetStrandIndices(ids.data(), static_cast<int>(ids.size()), strands.data());
    } else {
        std::ranges::transform(strandIds, strands.begin(),
                               [&](int index) { return index >= 0 && index < strandCount ? index : -1; });
    }
    std::vector<char> isClaimed(strandCount);
    for (int& strand : strands) {
        // The bound is tested before the strand is used as an index. If ids 7, 7 and 9 name
        // strands 4, 4 and 2, the result is 4, -1, 2, so no two parallel tasks write the same
        // strand.
        if (strand >= strandCount || (strand >= 0 && std::exchange(isClaimed[strand], 1))) strand = -1;
    }
    return strands;
}

}  // namespace

/// The samples to write and whose strands they are.
struct GuideDataGenerator::SampleSet {
    // The components of a sample lie next to each other, so sample s starts at s times the
    // component count.
    std::vector<float> values;
    // Counted in samples, not in floats, and ordered like `strandIds`. Used when data is written
    // per vertex.
    std::vector<int> firstSampleIndices;
    // Ids, or plain indices where the hair had no ids when the samples were taken.
    std::vector<int> strandIds;
};

/// Writes the mapped samples into the target, strand by strand in parallel. Strands that several stored ids name are
/// written once, by the first.
class GuideDataGenerator::Writer {
public:
    // Keeps references to the samples and the mapping, which must outlive it. `Evaluate` uses it
    // as a temporary within one statement.
    Writer(IHair& hair, Target target, StrandChannel channel, int textureChannel, int componentCount,
           const SampleSet& samples, const ValueMapping& map)
        : hair_(hair),
          target_(target),
          channel_(channel),
          textureChannel_(textureChannel),
          componentCount_(componentCount),
          samples_(samples),
          map_(map),
          layout_(hair.GetStrandLayout()) {}

    void Write(IHair::StrandDataType type, Span<const int> strands) {
        // Set before `PrepareArrays`, which chooses the layout of the texture coordinates by it.
        isPerStrand_ = type == IHair::PerStrand;
        PrepareArrays();
        ParallelForEach(0, strands.size(), [&](int position) {
            // Strands that were not found are skipped, yet they keep their position, so that the
            // samples of those behind them still match.
            if (strands[position] >= 0) WriteStrand(position, strands[position]);
        });
        FinishArrays(strands);
    }

private:
    void PrepareArrays() {
        const int strandCount = hair_.GetStrandCount();
        switch (target_) {
            case Target::ExistingStrandDataChannel:
            case Target::NewStrandDataChannel:
                if (channel_.type != StrandChannelType::PerStrand && channel_.type != StrandChannelType::PerVertex)
                    QV_THROW(Logic, "");
                // Each component goes to a channel of its own, in consecutive channels from the
                // target's index on.
                for (int j = 0; j < componentCount_; ++j) {
                    channels_.push_back(hair_.WriteStrandChannel(ToDataType(channel_.type), channel_.index + j));
                }
                break;
            case Target::StrandGroups:
                // The present groups are read first because `FinishArrays` sets the whole array:
                // strands that are not written keep theirs. Rotations are handled the same way.
                hair_.GetStrandGroups(0, strandCount, groups_.emplace(strandCount).data());
                break;
            // An empty entry marks a strand without a new id, which `WriteIds` leaves out.
            case Target::StrandIds: ids_.assign(strandCount, {}); break;
            case Target::Widths: widths_ = hair_.WriteWidths(); break;
            case Target::TextureCoordinates:
                coordinates_ =
                    hair_.WriteTextureCoordinates(textureChannel_, isPerStrand_ ? IHair::PerStrand : IHair::PerVertex);
                break;
            case Target::StrandRotations:
                perStrandValues_.resize(strandCount);
                hair_.GetStrandRotationsImpl(0, strandCount, perStrandValues_.data(), IHair::PerStrand);
                break;
        }
    }

    /// Groups, ids and rotations take one value a strand: the last that its samples give.
    void FinishArrays(Span<const int> strands) {
        const int strandCount = hair_.GetStrandCount();
        if (target_ == Target::StrandGroups) hair_.SetStrandGroups(0, strandCount, groups_->data());
        if (target_ == Target::StrandIds) WriteIds(strands);
        if (target_ == Target::StrandRotations) {
            hair_.SetStrandRotationsImpl(0, strandCount, perStrandValues_.data(), IHair::PerStrand);
            // The frames turn with the rotations.
            if (auto* base = dynamic_cast<HairBaseSA*>(&hair_)) base->InvalidateSurfaceTransforms();
        }
        // These were written straight into the hair's arrays and not through a setter, so its
        // cache is dropped here.
        if (target_ == Target::Widths || target_ == Target::TextureCoordinates) hair_.InvalidateGeometryCache();
    }

    /// Gives the strands their ids all at once, so that a strand's new id is free of those that the others give up.
    void WriteIds(Span<const int> strands) {
        std::vector<int> written;
        std::vector<StrandId> wanted;
        for (const int strand : strands) {
            // Both lists grow together: entry i of `wanted` is the new id of strand `written[i]`.
            if (strand >= 0 && ids_[strand]) written.push_back(strand), wanted.push_back(*ids_[strand]);
        }
        if (written.empty()) return;
        const Core::Array<StrandId> ids = ReassignStrandIds(hair_.ReadStrandIds(), written, wanted);
        hair_.SetStrandIds(0, ids.size(), ids.data());
    }

    /// The sample of a strand's vertex, or -1 where the samples end or are missing.
    int GetSample(int position, int point) const {
        // Per strand there is one sample for each position, and no vertex but the first has one.
        if (isPerStrand_) return point == 0 ? position : -1;
        const std::vector<int>& firsts = samples_.firstSampleIndices;
        if (firsts.empty()) return -1;
        int first = 0, count = 0;
        if (firsts[0] != 0) {
            // An older form: every strand has this many samples.
            count = firsts[0];
            // With 8 samples a strand, position 3 has samples 24 to 31.
            first = count * position;
        } else {
            if (position >= std::ssize(firsts)) return -1;
            first = firsts[position];
            // A strand's samples end where the next one's begin, and the last strand's with the
            // values. First indices 0, 4, 9 and 12 samples give position 1 the samples 4 to 8 and
            // position 2 those from 9 to 11.
            const int end = position + 1 < std::ssize(firsts) ? firsts[position + 1]
                                                              : std::ssize(samples_.values) / componentCount_;
            count = end - first;
        }
        // A strand that now has more vertices than samples gets -1 for the rest, and so does one
        // with a negative first index.
        return first >= 0 && point < count ? first + point : -1;
    }

    float GetMappedValue(int sample, int component) const {
        // Computed in 64 bits, as the product can exceed an `int`: sample 800000000 with three
        // components starts at 2400000000.
        const std::int64_t index = std::int64_t{sample} * componentCount_ + component;
        // A missing sample counts as 0 but still goes through the mapping, so what is written in
        // its place need not be 0. For a constant it makes no difference.
        const float value = sample >= 0 && index < std::ssize(samples_.values) ? samples_.values[index] : 0.0f;
        return map_(value, component);
    }

    void WriteStrand(int position, int strand) {
        const StrandTopology topology = layout_[strand];
        const int pointCount = isPerStrand_ ? 1 : topology.vertexCount;
        for (int point = 0; point < pointCount; ++point) {
            const int sample = GetSample(position, point);
            // An index into the whole hair: the strand itself, or its vertex. Point 3 of a strand
            // that starts at vertex 40 is element 43.
            const int element = isPerStrand_ ? strand : topology.startingVertexIndex + point;
            for (int j = 0; j < componentCount_; ++j) Store(strand, element, j, GetMappedValue(sample, j));
        }
    }

    void Store(int strand, int element, int component, float value) {
        switch (target_) {
            case Target::ExistingStrandDataChannel:
            case Target::NewStrandDataChannel: {
                const Span<float> channel = channels_[component];
                // The channel's own type picks the index, in step with `GetTargetDataType`, which
                // derives the writing from the same type.
                const int index = channel_.type == StrandChannelType::PerStrand ? strand : element;
                // Elements past the end of the array are dropped, here as for widths and texture
                // coordinates.
                if (index < channel.size()) channel[index] = value;
                break;
            }
            // Later vertices overwrite earlier ones, since a strand has one group. Fractions are
            // cut off, so 3.7 gives group 3.
            case Target::StrandGroups: (*groups_)[strand] = TruncateToInteger<int>(value); break;
            case Target::StrandIds: ids_[strand] = static_cast<StrandId>(TruncateToInteger<std::int64_t>(value)); break;
            case Target::Widths:
                if (element < widths_.size()) widths_[element] = value;
                break;
            case Target::TextureCoordinates:
                // The component is at most 2, because `PrepareTarget` returns three components for
                // this target.
                if (element < coordinates_.size()) coordinates_[element][component] = value;
                break;
            case Target::StrandRotations: perStrandValues_[strand] = value; break;
        }
    }

    IHair& hair_;
    const Target target_;
    const StrandChannel channel_;
    const int textureChannel_;
    const int componentCount_;
    const SampleSet& samples_;
    const ValueMapping& map_;
    const StrandLayout layout_;
    // Says how samples are laid out and how often a strand is visited: once, or once for each
    // vertex.
    bool isPerStrand_ = true;

    std::vector<Span<float>> channels_;
    std::optional<std::vector<int>> groups_;
    std::vector<std::optional<StrandId>> ids_;
    std::vector<float> perStrandValues_;
    Span<float> widths_;
    Span<Vector3f> coordinates_;
};

const Core::OperatorDefinition& GuideDataGenerator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built once, on the first call, and then shared by all generators.
    static const Core::OperatorDefinition definition = [] {
        const std::vector<int> widthTargets = {static_cast<int>(TargetData::Widths)};
        const std::vector<int> lengthMethods = {static_cast<int>(GenerationMethod::StrandLength),
                                                static_cast<int>(GenerationMethod::StrandDistanceToObject),
                                                static_cast<int>(GenerationMethod::WorldSpacePosition),
                                                static_cast<int>(GenerationMethod::ObjectSpacePosition)};
        return Core::OperatorDefinition(
            OperatorName, OperatorType::GenerateStrandData,
            {{Constants::StrandGroupParameterName, Type::Int, 0},
             {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
             {GenerationMethodParameterName,
              0,
              {L"Constant", L"Random", L"Index", L"StrandLength", L"StrandCurviness", L"StrandDistanceToObject",
               L"IsInsideObject", L"WorldSpacePosition", L"ObjectSpacePosition", L"SeExpr", L"TextureMap"}},
             {NewChannelNameParameterName, NewChannelNameDefaultValue},
             {UseTargetValueRangeParameterName, Type::Bool, true},
             // The target range is one of widths while the values become widths, and the source range one of lengths
             // while the values are lengths or positions.
             Core::ParameterDefinition(MinimumTargetValueParameterName, Type::Float, MinimumTargetValueDefaultValue,
                                       Units::Distance)
                 .MeasuredWhileOneOf(TargetDataParameterName, widthTargets),
             Core::ParameterDefinition(MaximumTargetValueParameterName, Type::Float, MaximumTargetValueDefaultValue,
                                       Units::Distance)
                 .MeasuredWhileOneOf(TargetDataParameterName, widthTargets),
             {UseSourceValueRangeParameterName, Type::Bool, false},
             Core::ParameterDefinition(MinimumSourceValueParameterName, Type::Float, MinimumSourceValueDefaultValue,
                                       Units::Distance)
                 .MeasuredWhileOneOf(GenerationMethodParameterName, lengthMethods),
             Core::ParameterDefinition(MaximumSourceValueParameterName, Type::Float, MaximumSourceValueDefaultValue,
                                       Units::Distance)
                 .MeasuredWhileOneOf(GenerationMethodParameterName, lengthMethods),
             {NewChannelTypeParameterName, Type::Int, 0},
             {PreviousValueMultiplierParameterName, Type::Float, PreviousValueMultiplierDefaultValue},
             {CurrentValueMultiplierParameterName, Type::Float, CurrentValueMultiplierDefaultValue},
             {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
             {IsStoringValuesParameterName, Type::Bool, false},
             // Stored values are samples, lengths or positions while the source range is one of lengths.
             Core::ParameterDefinition(StoredValuesParameterName, Type::FloatArray, {}, Units::Distance)
                 .MeasuredWhileOneOf(GenerationMethodParameterName, lengthMethods),
             {SampleValueCountParameterName, Type::Int, 1},
             {SeExprValueParameterName, SeExpValueDefaultValue},
             {TargetDataParameterName,
              1,
              {L"ExistingStrandDataChannel", L"NewStrandDataChannel", L"StrandGroups", L"StrandIds", L"Widths",
               L"TextureCoordinates", L"StrandRotations"}},
             {StoredValueStrandIdsParameterName, Type::IntArray},
             {StoredValueFirstVertexIndicesParameterName, Type::IntArray},
             {TargetChannelIndexParameterName, Type::Int, 0}});
    }();
    return definition;
}

GuideDataGenerator::GuideDataGenerator() : ParameterContainer(GetOperatorDefinition()) {}

IHair::StrandDataType GuideDataGenerator::GetTargetDataType() const {
    switch (Get<TargetData>(TargetDataParameter)) {
        case TargetData::StrandGroups:
        case TargetData::StrandIds:
        case TargetData::TextureCoordinates:
        // `NewChannelType` also decides for these targets, though they are no channels: 0 means
        // one sample a strand, any other number one for each vertex.
        case TargetData::StrandRotations: return Get<int>(NewChannelType) != 0 ? IHair::PerVertex : IHair::PerStrand;
        case TargetData::ExistingStrandDataChannel:
        case TargetData::NewStrandDataChannel:
            // Relies on `PrepareTarget` having run: when a channel is added, `targetChannel_` gets
            // its type there.
            return targetChannel_.type != StrandChannelType::PerStrand ? IHair::PerVertex : IHair::PerStrand;
        case TargetData::Widths: return IHair::PerVertex;
    }
    QV_THROW(Logic, "");
}

// Returns how many components a sample has, or 0 when there is nothing that can be written.
// `SampleValueCount` matters to channels alone; the other targets have a fixed count.
int GuideDataGenerator::PrepareTarget(IHair& hair, TargetData target) {
    const int sampleValueCount = Get<int>(SampleValueCount);
    switch (target) {
        case TargetData::ExistingStrandDataChannel: {
            const auto fits = [&](StrandChannelType type) {
                // All consecutive channels must exist: index 2 with three values needs channels 2
                // to 4, so a count of at least 5. The sum is taken in 64 bits so that a large
                // index cannot overflow.
                return targetChannel_.type == type && std::int64_t{targetChannel_.index} + sampleValueCount - 1 <
                                                          hair.GetStrandChannelCount(ToDataType(type));
            };
            if (sampleValueCount < 1 || targetChannel_.index < 0) return 0;
            if (!fits(StrandChannelType::PerStrand) && !fits(StrandChannelType::PerVertex)) {
                QV_FAIL(
                    "targetChannel_.type == StrandChannelType::StrandChannelType_PerStrand && int( "
                    "targetChannel_.index + sampleValueCount - 1 ) < hair.GetStrandChannelCount( "
                    "IHair::StrandDataType::PerStrand ) || targetChannel_.type == "
                    "StrandChannelType::StrandChannelType_PerVertex && int( targetChannel_.index + "
                    "sampleValueCount - 1 ) < hair.GetStrandChannelCount( IHair::StrandDataType::PerVertex )");
                return 0;
            }
            return sampleValueCount;
        }
        case TargetData::NewStrandDataChannel: {
            if (sampleValueCount < 1) return 0;
            const IHair::StrandDataType type = Get<int>(NewChannelType) != 0 ? IHair::PerVertex : IHair::PerStrand;
            // The new channels follow the present ones: with 4 channels and two values they are 4
            // and 5. `targetChannel_` is overwritten because `GetTargetDataType` and `Writer` find
            // the channel through it.
            targetChannel_ = {type == IHair::PerStrand ? StrandChannelType::PerStrand : StrandChannelType::PerVertex,
                              hair.GetStrandChannelCount(type)};
            hair.SetStrandChannelCount(type, targetChannel_.index + sampleValueCount);
            for (int i = 0; i < sampleValueCount; ++i) {
                const std::wstring name = GetNewChannelName(GetText(NewChannelName), i, sampleValueCount);
                // Each name is set before the next is asked for, so that the new channels' names
                // are also kept apart from each other.
                const StrandChannelName unique(hair.GetUniqueStrandChannelName(type, name));
                hair.SetStrandChannelNames(type, targetChannel_.index + i, 1, &unique);
            }
            return sampleValueCount;
        }
        case TargetData::StrandGroups: hair.SetUsesStrandGroups(true); return 1;
        case TargetData::StrandIds:
            // Hair without ids knows its strands by their indices: those that are not written keep them.
            if (!hair.HasStrandIds()) {
                std::vector<StrandId> indices(hair.GetStrandCount());
                std::iota(indices.begin(), indices.end(), 0);
                hair.SetUseStrandIds(true);
                hair.SetStrandIds(0, std::ssize(indices), indices.data());
            }
            return 1;
        case TargetData::Widths: hair.SetUseWidths(true); return 1;
        case TargetData::TextureCoordinates: {
            const int channel = Get<int>(TargetChannelIndex);
            if (channel < 0) return 0;
            // Grows the count just far enough to include the channel: index 3 needs 4 channels.
            // More channels than that are left as they are.
            if (channel >= hair.GetTextureCoordinateChannelCount()) hair.SetTextureCoordinateChannelCount(channel + 1);
            // Only the data type is set here: the values that the channel has are kept until they are written.
            hair.WriteTextureCoordinates(channel, GetTargetDataType());
            return 3;
        }
        case TargetData::StrandRotations:
            if (!hair.HasStrandRotations()) hair.SetUseStrandRotations(true);
            return 1;
    }
    return 0;
}

GuideDataGenerator::SampleSet GuideDataGenerator::TakeSamples(IHair& hair, const std::vector<int>& strands,
                                                              bool isKeyedById, int componentCount,
                                                              const Xform3f& hairToWorld, float time,
                                                              bool& storedValuesChanged) {
    const bool isStoring = Get<bool>(IsStoringValues);
    const bool hasStoredValues = !GetArray<float>(StoredValues).empty();
    // Stored samples come with their own strand ids, and the strands chosen by the present group
    // pattern are not consulted.
    if (hasStoredValues && isStoring) {
        return {GetArray<float>(StoredValues), GetArray<int>(StoredValueFirstVertexIndices),
                GetArray<int>(StoredValueStrandIds)};
    }

    SampleSet samples;
    const Span<const StrandId> ids = isKeyedById ? hair.ReadStrandIds() : Span<const StrandId>();
    for (const int strand : strands) {
        // The ids are empty unless the hair had its own before the target was prepared; each
        // strand is then noted by its index. `FindStrandsOfIds` must be given the same
        // `isKeyedById` to read them back.
        samples.strandIds.push_back(static_cast<int>(strand < ids.size() ? ids[strand] : StrandId(strand)));
    }
    // An empty list would stand for every strand.
    if (!strands.empty()) {
        GenerateSamples(hair, strands, samples.values, samples.firstSampleIndices, componentCount, hairToWorld, time);
    }
    // Reached with storing on when nothing is stored yet, or with storing off when old samples
    // remain. The first case keeps the new samples, the second clears all three parameters.
    if (isStoring || hasStoredValues) {
        // Turning storing off forgets what was stored.
        const std::vector<float> noValues;
        const std::vector<int> noIndices;
        // Values, ids and first indices describe one another, so they are replaced together.
        SetParameterValue(StoredValues, Span<const float>(isStoring ? samples.values : noValues));
        SetParameterValue(StoredValueStrandIds, Span<const int>(isStoring ? samples.strandIds : noIndices));
        SetParameterValue(StoredValueFirstVertexIndices,
                          Span<const int>(isStoring ? samples.firstSampleIndices : noIndices));
        storedValuesChanged = true;
    }
    return samples;
}

void GuideDataGenerator::Evaluate(IHair& hair, bool& storedValuesChanged, const Xform3f& hairToWorld, float time) {
    QV_PROFILE_FUNCTION();
    // This return and the one after `PrepareTarget` leave `storedValuesChanged` as the caller set
    // it.
    if (hair.GetStrandCount() == 0) return;
    const int targetValue = Get<int>(TargetDataParameter);
    // Checked as a number before the cast, so that the switches over the target meet known values.
    // `StrandRotations` has to stay the highest one for this.
    if (targetValue < 0 || targetValue > static_cast<int>(TargetData::StrandRotations)) QV_THROW(Logic, "");
    auto target = static_cast<TargetData>(targetValue);
    // Without a chosen channel the values go to new ones, which `PrepareTarget` adds.
    if (target == TargetData::ExistingStrandDataChannel && targetChannel_.type == StrandChannelType::None) {
        target = TargetData::NewStrandDataChannel;
    }
    // The ids target switches ids on; until it has written them, strands are known by their indices.
    const bool isKeyedById = hair.HasStrandIds();
    const int componentCount = PrepareTarget(hair, target);
    if (componentCount == 0) return;

    std::vector<int> strands;
    StrandGroupApplicationTester(hair, GetText(StrandGroupPattern)).GetApplicableStrandIndices(strands);
    storedValuesChanged = false;
    const SampleSet samples =
        TakeSamples(hair, strands, isKeyedById, componentCount, hairToWorld, time, storedValuesChanged);

    const auto method = Get<GenerationMethod>(GenerationMethodParameter);
    ValueMapping map{method == GenerationMethod::Constant, Get<bool>(UseSourceValueRange),
                     Get<bool>(UseTargetValueRange),       Get<float>(MinimumSourceValue),
                     Get<float>(MaximumSourceValue),       Get<float>(MinimumTargetValue),
                     Get<float>(MaximumTargetValue),       {}};
    // Measures all samples, including stored ones whose strands are gone, so deleting strands does
    // not change how the values of the others are mapped.
    if (map.useTargetRange) map.measured = MeasureRange(samples.values, componentCount, IsPositionMethod(method));
    // The data type is asked for after `PrepareTarget`, which may have changed the target channel.
    Writer(hair, target, targetChannel_, Get<int>(TargetChannelIndex), componentCount, samples, map)
        .Write(GetTargetDataType(), FindStrandsOfIds(hair, samples.strandIds, isKeyedById));
}

}  // namespace Quorvel::Plumara
