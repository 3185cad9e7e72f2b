// Parameters, loading, recording and saving.

#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "NativeTools/Log/ErrorCapture.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/FileSequence.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Plumara/Private/Exchange/PackedStrands.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {
namespace {

/// Appends one of a hair's arrays in packed order.
template <class T>
void AppendPacked(Core::Array<T>& target, const PackedStrands& strands, IHair::StrandDataType type,
                  Span<const T> values) {
    Core::Array<T> buffer;
    const Span<const T> packed = strands.Pack(type, values, buffer);
    target.insert(target.end(), packed.begin(), packed.end());
}

/// The file's reference length at each of its times where its strands stand for a larger whole.
TimeSamples<float> GetReferenceLengths(const LoadedHair& loaded) {
    TimeSamples<float> lengths;
    for (const auto& [time, points] : loaded.positions.GetSamples()) {
        const Core::Array<float>* length = loaded.referenceLengths.Find(time);
        // A length counts only as a single finite value above 0. Other times get no entry, which
        // `GetRecordedLength` reads as 0, hair that stands for itself.
        if (length && length->size() == 1 && std::isfinite(length->front()) && length->front() > 0)
            lengths.Set(time, {length->front()});
    }
    return lengths;
}

}  // namespace

const Core::OperatorDefinition& HairAnimationCache::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // The entries stand in the order of the `Parameter` enum, through whose values they are read,
    // so a new parameter goes to the same place in both.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::HairAnimationCache,
        {{FilePathParameterName, FilePathDefaultValue, Units::FilePath},
         {TimeOffsetParameterName, Type::Float, TimeOffsetDefaultValue, Units::Time},
         {TimeScaleParameterName, Type::Float, TimeScaleDefaultValue, Units::Fraction},
         {ApplyAmountParameterName, Type::Float, ApplyAmountDefaultValue, Units::Fraction},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {ImportWidths, Type::Bool, ImportWidthsDefaultValue},
         {ImportTextureCoordinates, Type::Bool, ImportTextureCoordinatesDefaultValue},
         {ImportChannelData, Type::Bool, ImportChannelDataDefaultValue},
         {ImportStrandGroups, Type::Bool, ImportStrandGroupsDefaultValue},
         {ImportStrandIds, Type::Bool, ImportStrandIdsDefaultValue},
         {OverwriteInputParameterName, Type::Bool, false}});
    return definition;
}

HairAnimationCache::HairAnimationCache() : ParameterContainer(GetOperatorDefinition()) {}

void HairAnimationCache::OnParameterChanged(int parameterId) {
    // A new path drops recorded samples as well as loaded ones, so the path for `Save` has to be
    // set before recording. The other parameters leave the data as it is; the component switches
    // act on what is loaded or recorded afterwards.
    if (parameterId == FilePath) Reset();
}

void HairAnimationCache::Reset() {
    data_ = {};
    InvalidateLookups();
}

// Has to follow every change of `data_`. The lookups hold strand indices, root positions and
// lengths by sample index, and a sample inserted between others shifts the indices of those after
// it.
void HairAnimationCache::InvalidateLookups() {
    strandIdToSampleStrandIndex_ = {};
    repeatsStrandIds_.reset();
    rootPositionRemapper_ = {};
    longestStrands_.clear();
    InvalidateAllSampleTimes();
}

bool HairAnimationCache::CanLoad(std::wstring_view path) {
    return AlembicLoader::CanLoadFromFile(path);
}

bool HairAnimationCache::Load(int frame) {
    const wchar_t* const path = GetText(FilePath).c_str();
    const bool isSequence = IsFileSequence(path);
    // A sequence is checked frame by frame, while for a single file any sample counts as loaded,
    // even a recorded one. `Reset` is what makes a single file be read again.
    if (isSequence ? data_.loadedFrames.contains(frame) : HasSamples()) return true;

    const AlembicLoader::Selection selection{.vertices = true,
                                             .widths = Get<bool>(UseWidths),
                                             .textureCoordinates = Get<bool>(UseTextureCoordinates),
                                             .strandChannels = Get<bool>(UseChannelData),
                                             .vertexChannels = Get<bool>(UseChannelData),
                                             .strandGroups = Get<bool>(UseStrandGroups)};
    AlembicLoader loader;
    {
        // A file that loads in part, saying why the rest cannot be read, is kept as no file is: else the frames
        // after this one would play what could be read as though it were all.
        const Log::ErrorCapture errors;
        const bool isLoaded =
            loader.LoadFromFile(path, selection, false, isSequence ? frame : AlembicLoader::AllFrames);
        // Errors are looked at before the result, so that a load that reports success along with
        // errors is refused too. Nothing has reached `data_` yet, so the throw leaves the frames
        // loaded earlier untouched.
        if (!errors.IsEmpty()) throw std::runtime_error(errors.Describe(FileNameToMultiByteChar(path)));
        if (!isLoaded) return false;
    }
    // The frame is not marked as loaded here or on the failures above, so the next call tries its
    // file again.
    if (loader.positions.IsEmpty()) {
        QV_LOG_WARNING("No data has been loaded from Alembic file");
        return false;
    }
    if (!Get<bool>(UseStrandIds)) loader.GenerateSequentialStrandIds();
    // The first file describes the strands for the whole cache: ids, point counts, texture
    // coordinates and groups. Later frames of a sequence add only samples by time.
    if (data_.strandInformation.empty()) {
        loader.WarnOfRepeatedStrandIds(path);
        TakeStrandDescription(loader);
    }

    data_.positionSamples.CombineWith(loader.positions);
    data_.frameSamples.CombineWith(loader.strandFrames);
    data_.referenceLengths.CombineWith(GetReferenceLengths(loader));
    if (selection.widths) data_.widthSamples.CombineWith(loader.widths);
    Channels& vertexChannels = data_.channels[IHair::PerVertex];
    Channels& strandChannels = data_.channels[IHair::PerStrand];
    CombineChannelSamples(vertexChannels.samples, vertexChannels.names, loader.vertexChannelData,
                          loader.vertexChannelNames);
    CombineChannelSamples(strandChannels.samples, strandChannels.names, loader.strandChannelData,
                          loader.strandChannelNames);
    if (isSequence) data_.loadedFrames.insert(frame);
    InvalidateLookups();
    return true;
}

// Lays the strands end to end and notes where each begins: point counts {4, 4, 6} give first
// vertices 0, 4 and 8. There must be a point count for each id.
void HairAnimationCache::SetStrandInformation(const std::vector<StrandId>& ids, const std::vector<int>& pointCounts) {
    data_.strandInformation.resize(ids.size());
    int start = 0;
    for (size_t strand = 0; strand < ids.size(); start += pointCounts[strand++]) {
        data_.strandInformation[strand] = {ids[strand], start, pointCounts[strand]};
    }
}

void HairAnimationCache::TakeStrandDescription(LoadedHair& loaded) {
    SetStrandInformation(loaded.strandIds, loaded.strandPointCounts);
    // The names are copied, not moved, as `Load` still needs those of the loader to combine the
    // channel samples.
    data_.channels[IHair::PerVertex].names = loaded.vertexChannelNames;
    data_.channels[IHair::PerStrand].names = loaded.strandChannelNames;
    // The kind of the coordinates is told by their number: for 100 strands of 8 points, 800 values
    // are per vertex and 100 are per strand.
    const bool isPerVertex = loaded.textureCoordinates.size() == loaded.positions.GetFirst().size();
    data_.textureCoordinates[isPerVertex ? IHair::PerVertex : IHair::PerStrand] = std::move(loaded.textureCoordinates);
    data_.strandGroups = std::move(loaded.strandGroups);
}

void HairAnimationCache::RecordSample(float time, const IHair& hair) {
    // The first sample at a time wins. A time that is not a number is refused, as it has no place
    // in the order by which samples are searched.
    if (!QV_VERIFY(std::isfinite(time)) || data_.positionSamples.Find(time)) return;
    // Comes before anything is read, so that points and frames are taken in object space.
    hair.SetCoordinateSpace(IHair::Object);
    const PackedStrands strands(hair);
    // Has to come before the points are stored, since `HasSamples` looks at the position samples
    // and would then be true even for the first hair.
    if (!HasSamples()) RecordStrandDescription(strands);
    // Each time keeps its own length, as cards that stretch or guides that grow give another at each.
    const auto* base = dynamic_cast<const HairBaseSA*>(&hair);
    if (base && base->GetReferenceLength() > 0) data_.referenceLengths.Set(time, {base->GetReferenceLength()});

    Core::Array<Vector3f> points;
    strands.ReadPoints(points);
    data_.positionSamples.Set(time, std::move(points));
    // A time without frames gets no entry, and `CopyFramesToStrands` stands its strands in object
    // space.
    if (hair.HasStrandToObjectTransforms()) RecordFrames(time, strands);
    // Widths are taken once, from the first recorded hair that has them, as playback reads a
    // single width sample.
    if (Get<bool>(UseWidths) && hair.HasWidths() && data_.widthSamples.IsEmpty()) {
        Core::Array<float> widths;
        AppendPacked(widths, strands, IHair::PerVertex, hair.ReadWidths());
        data_.widthSamples.Set(time, std::move(widths));
    }
    if (Get<bool>(UseChannelData)) {
        RecordChannels(time, strands, IHair::PerVertex);
        RecordChannels(time, strands, IHair::PerStrand);
    }
    InvalidateLookups();
}

void HairAnimationCache::RecordFrames(float time, const PackedStrands& strands) {
    const Span<const Xform3f> transforms = strands.GetHair().ReadStrandToObjectTransforms();
    // The array starts uninitialized, so the loop has to write every strand; those beyond the end
    // of the transforms get the identity.
    auto frames = Core::Array<Matrix3f>::Uninitialized(strands.GetStrandCount());
    ParallelForEach(0, strands.GetStrandCount(), [&](int strand) {
        const Xform3f frame = strand < transforms.size() ? transforms[strand] : Xform3f::Identity();
        // Only the axes are kept. The origin is left out because playback places each frame at the
        // root of the played strand.
        frames[strand] = Matrix3f::FromColumns(frame.column(0), frame.column(1), frame.column(2));
    });
    data_.frameSamples.Set(time, std::move(frames));
}

void HairAnimationCache::RecordStrandDescription(const PackedStrands& strands) {
    const IHair& hair = strands.GetHair();
    SetStrandInformation(strands.GetStrandIds(), strands.GetPointCounts());
    const int textureChannelCount = Get<bool>(UseTextureCoordinates) ? hair.GetTextureCoordinateChannelCount() : 0;
    for (int channel = 0; channel < textureChannelCount; ++channel) {
        const IHair::StrandDataType type = hair.GetTextureCoordinateDataType(channel);
        if (channel == 0 && type == IHair::PerVertex) data_.firstTextureType = IHair::PerVertex;
        // One channel of each type is kept, the first. For channels per vertex, per strand and per
        // vertex, the first two are stored and the third is passed over.
        if ((type == IHair::PerStrand || type == IHair::PerVertex) && data_.textureCoordinates[type].empty()) {
            AppendPacked(data_.textureCoordinates[type], strands, type, hair.ReadTextureCoordinates(channel));
        }
    }
    if (Get<bool>(UseStrandGroups) && hair.HasStrandGroups()) {
        data_.strandGroups.resize(strands.GetStrandCount());
        hair.GetStrandGroups(0, strands.GetStrandCount(), data_.strandGroups.data());
    }
}

void HairAnimationCache::RecordChannels(float time, const PackedStrands& strands, IHair::StrandDataType type) {
    Channels& channels = data_.channels[type];
    // The names come from the first hair that has channels of this type and then stay, since they
    // fix the number and order of channels in every sample.
    if (channels.names.empty()) {
        for (const StrandChannelName& name : strands.GetHair().GetStrandChannelNames(type))
            channels.names.emplace_back(name.View());
    }
    if (channels.names.empty()) return;

    Core::Array<float> values;
    values.reserve(channels.names.size() * strands.GetElementCount(type));
    // Channels follow each other in one array: 2 channels over 800 vertices give 1600 values, the
    // second from 800 on. Playback finds a channel by dividing the size by the number of names, so
    // all have to be equally long.
    for (int channel = 0; channel < std::ssize(channels.names); ++channel) {
        AppendPacked(values, strands, type, strands.GetHair().ReadStrandChannel(type, channel));
    }
    channels.samples.Set(time, std::move(values));
}

bool HairAnimationCache::Save(IHair& scratchHair) const {
    const int vertexSampleCount = static_cast<int>(data_.positionSamples.GetSamples().size());
    if (!QV_VERIFY(vertexSampleCount > 0)) return false;

    // Strand i of the scratch hair is cached strand i, so the list that maps one to the other
    // simply counts up.
    std::vector<int> allStrands(data_.strandInformation.size());
    std::iota(allStrands.begin(), allStrands.end(), 0);
    // With frames recorded, the scratch hair stands in them, and the file keeps them.
    scratchHair.SetUseStrandToObjectTransforms(!data_.frameSamples.IsEmpty());
    SetUpStrands(scratchHair, allStrands, GetCachedIds(allStrands));

    // These are the times as recorded, without `TimeOffset` and `TimeScale`, which act only in
    // playback.
    const std::vector<double> times = data_.positionSamples.GetTimes();
    AlembicExporter exporter;
    exporter.filePath = GetText(FilePath);
    exporter.applicationVersion = "1.0";
    exporter.description = "Plumara hair animation cache";
    exporter.exportWidths = Get<bool>(UseWidths);
    exporter.exportTextureCoordinates = Get<bool>(UseTextureCoordinates);
    exporter.exportStrandChannels = Get<bool>(UseChannelData);
    exporter.exportStrandGroups = Get<bool>(UseStrandGroups);
    exporter.exportStrandIds = Get<bool>(UseStrandIds);
    exporter.framesPerSecond = framesPerSecond_;
    exporter.keepUnevenTimes = true;
    exporter.mirroredInZ = false;
    // Called back for each time during `Export`. It captures locals by reference, so it must not
    // be used after this function returns, and it refills the same scratch hair for every sample.
    exporter.evaluator = [&](void*, double time, float, bool&) {
        // The times asked for are those handed to `Export`, so the search lands on the sample
        // itself: among {0, 0.5, 1}, 0.5 gives index 1.
        const int sample = static_cast<int>(std::ranges::lower_bound(times, time) - times.begin());
        // Both ends are the same sample and the weight stays 0, so the points are written without
        // blending.
        CopyToStrands({sample, sample}, scratchHair, allStrands);
        // The exporter writes the length of hair that stands for a larger whole, as our files of such hair have it;
        // a sample recorded without one is written without one, and read back as recorded.
        if (auto* base = dynamic_cast<HairBaseSA*>(&scratchHair)) base->SetReferenceLength(GetRecordedLength(sample));
        return AlembicExporter::AlembicNodeState{&scratchHair};
    };
    const bool isSaved = exporter.Export({{nullptr, L"Hair"}}, times);
    if (!isSaved) QV_LOG_ERROR("There was an error exporting Alembic file: {}", exporter.failure);
    return isSaved;
}

Span<const float> HairAnimationCache::GetAllSampleTimes() const {
    // Empty means not gathered yet; the list is built on the first request after a change.
    if (allSampleTimes_.empty()) {
        const auto collect = [&](const auto& samples) {
            for (const auto& [time, values] : samples.GetSamples()) allSampleTimes_.push_back(time);
        };
        collect(data_.positionSamples);
        collect(data_.widthSamples);
        collect(data_.channels[IHair::PerVertex].samples);
        std::ranges::sort(allSampleTimes_);
        // `unique` removes only neighbours that are equal, hence the sort before it: points at 0
        // and 0.5 with widths at 0 give {0, 0, 0.5}, then {0, 0.5}.
        allSampleTimes_.erase(std::unique(allSampleTimes_.begin(), allSampleTimes_.end()), allSampleTimes_.end());
    }
    return allSampleTimes_;
}

// The scale works about the first sample, which only the offset moves. With a first sample at 2, a
// scale of 2 and an offset of 1, time 2 plays at 3 and time 4 at (4 - 2) * 2 + 2 + 1 = 7.
// `GetSampleIndices` searches the samples by this result and relies on it not falling from one to
// the next.
float HairAnimationCache::GetAdjustedTime(float cacheTime) const {
    const float start = HasSamples() ? data_.positionSamples.GetSamples().begin()->first : 0;
    return (cacheTime - start) * Get<float>(TimeScale) + start + Get<float>(TimeOffset);
}

}  // namespace Quorvel::Plumara
