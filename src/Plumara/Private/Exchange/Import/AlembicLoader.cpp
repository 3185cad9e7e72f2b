#include "Plumara/Private/Exchange/Import/AlembicLoader.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "Alembic/InputArchive.h"
#include "Alembic/Schemas/Schema.h"
#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/FileSequence.h"
#include "Plumara/Private/Exchange/Import/CurvesSource.h"

namespace Quorvel::Plumara {
namespace {

using Alembic::ArchiveError;
using Alembic::InputArchive;
using Alembic::InputObject;

/// Depth first.
void CollectCurves(const InputObject& parent, std::vector<const InputObject*>& curves) {
    using namespace Alembic;
    constexpr Schema Visited[] = {CurvesSchema,      TransformSchema,  SubdivisionSurfaceSchema,
                                  PolygonMeshSchema, NurbsPatchSchema, PointsSchema};
    for (const InputObject& child : parent.GetChildren()) {
        if (CurvesSchema.Matches(child)) curves.push_back(&child);
        if (std::ranges::any_of(Visited, [&](const Schema& schema) { return schema.Matches(child); })) {
            CollectCurves(child, curves);
        }
    }
}

std::optional<InputArchive> OpenArchive(const wchar_t* path) {
    try {
        return InputArchive::Open(FileNameToMultiByteChar(path));
    } catch (const ArchiveError& error) {
        QV_LOG_ERROR("Invalid Alembic archive type");
        QV_LOG_ERROR("{}: {}", path, error.what());
        return std::nullopt;
    }
}

/// Whether an archive's points are stored mirrored in Z: as it says, else `assumed`.
bool IsMirroredInZ(const InputArchive& archive, bool assumed) {
    const Alembic::InputProperty* marker = archive.top.GetProperties().Find(AlembicExporter::MirroredInZProperty);
    try {
        if (marker && marker->GetSampleCount() > 0) return marker->Read<uint32_t>() == std::vector<uint32_t>{1};
    } catch (const ArchiveError& error) {
        QV_LOG_WARNING("Whether the archive is mirrored in Z cannot be read: {}", error.what());
    }
    return assumed;
}

/// Mirrors back in Z the points and root frames of curves that do not say where their hair stood, as they are read.
/// Strands whose source has no frames are given the identity after this, and stand in object space as they do in an
/// archive that is not mirrored.
void MirrorInZ(StrandSource& source) {
    const auto mirror = [](auto& track, auto flip) {
        track.read = [read = std::move(track.read), flip](double time, auto values) {
            read(time, values);
            for (auto& value : values) flip(value);
        };
    };
    if (source.positions) mirror(*source.positions, [](Vector3f& point) { point.z() = -point.z(); });
    if (source.frames) {
        mirror(*source.frames, [](Matrix3f& frame) {
            for (int column = 0; column < 3; ++column) frame(2, column) = -frame(2, column);
        });
    }
}

/// Opens the curves objects of an archive that start no earlier than `earliestTime`. A damaged object is left out;
/// one without curves ends the search. False in both cases.
bool ImportCurves(const InputArchive& archive, const AlembicLoader::Selection& selection, bool firstSampleOnly,
                  double earliestTime, ReadBudget& budget, std::vector<StrandSource>& sources) {
    std::vector<const InputObject*> objects;
    CollectCurves(archive.top, objects);
    bool areAllSound = !archive.top.GetChildren().empty();
    for (const InputObject* object : objects) {
        const std::optional<Alembic::CurvesReader> curves = Alembic::CurvesReader::Open(*object);
        if (!curves) {
            // As an archive of hair that has none, which earlier versions wrote for guides alone.
            QV_LOG_ERROR("The Alembic curves {} hold no points", object->GetName());
            return false;
        }
        try {
            if (curves->GetPointCounts().GetElementCount(0) == 0) {
                QV_LOG_ERROR("Hair object in alembic archive does not have any vertices");
                return false;
            }
            if (static_cast<float>(curves->GetPositions().GetTime(0)) < earliestTime) continue;
            sources.push_back(OpenCurvesSource(*curves, selection, firstSampleOnly, budget));
        } catch (const ArchiveError& error) {
            QV_LOG_ERROR("Unable to read Alembic curves {}: {}", object->GetName(), error.what());
            areAllSound = false;
        }
    }
    return areAllSound;
}

/// Roughly the bytes that a hair takes.
uint64_t GetSize(const LoadedHair& hair) {
    return hair.positions.IsEmpty() ? 0 : hair.positions.GetFirst().size() * sizeof(Vector3f);
}

}  // namespace

bool AlembicLoader::CanLoadFromFile(std::wstring_view path) {
    constexpr std::wstring_view Extension = L".abc";
    const auto toLower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return path.size() >= Extension.size() &&
           std::ranges::equal(path.substr(path.size() - Extension.size()), Extension, {}, toLower);
}

bool AlembicLoader::IsPlumaraAlembicFile(std::wstring_view path) {
    if (!CanLoadFromFile(path)) return false;
    try {
        // Only the archive's own metadata: a foreign or damaged file is told apart before anything deeper is read.
        const Alembic::Metadata metadata = InputArchive::ReadMetadata(FileNameToMultiByteChar(path));
        return metadata.Get(Alembic::ApplicationKey).starts_with(AlembicExporter::ProductName);
    } catch (const Alembic::DamagedArchiveError&) {
        return true;
    } catch (const ArchiveError&) {
        return false;
    }
}

std::optional<std::string> AlembicLoader::FindDamage(std::wstring_view path) {
    try {
        InputArchive::ReadMetadata(FileNameToMultiByteChar(path));
    } catch (const Alembic::DamagedArchiveError& error) {
        return error.what();
    } catch (const ArchiveError&) {
    }
    return std::nullopt;
}

bool AlembicLoader::LoadFromFile(const wchar_t* path, const Selection& selection, bool firstSampleOnly, int frame) {
    if (!path) return true;
    std::vector<int> frames;
    std::vector<std::wstring> files = GetOrderedSequenceFileNames(path, &frames);
    if (files.empty()) return false;
    sequenceFrameNumbers = frames;
    if (frame != AllFrames) {
        const auto found = std::ranges::find(frames, frame);
        if (found == frames.end()) return false;
        files = {files[found - frames.begin()]};
        frames = {frame};
    }
    if (!std::ranges::all_of(files, CanLoadFromFile)) return false;

    Clear();
    bool hasAnySucceeded = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const float frameTime = frames.empty() ? 0 : static_cast<float>(frames[i]);
        hasAnySucceeded |=
            AppendFromFile(files[i].c_str(), selection, firstSampleOnly, frames.empty() ? nullptr : &frameTime);
    }
    if (strandIds.empty()) GenerateSequentialStrandIds();
    return hasAnySucceeded || !strandPointCounts.empty();
}

bool AlembicLoader::AppendFromFile(const wchar_t* path, const Selection& selection, bool firstSampleOnly,
                                   const float* frameTime) {
    const std::optional<InputArchive> archive = path ? OpenArchive(path) : std::nullopt;
    if (!archive) return false;

    const bool isLaterFrame = frameTime && !strandPointCounts.empty();
    const double latestTime = positions.IsEmpty() ? -HUGE_VAL : positions.GetSamples().rbegin()->first;
    ReadBudget budget(archive->fileSize + GetSize(*this));
    std::vector<StrandSource> sources;
    const bool areAllSound = ImportCurves(*archive, selection, firstSampleOnly, latestTime, budget, sources);
    if (sources.empty()) return areAllSound;

    // Curves that say where their hair stood are placed back there; those of an archive that only says that it is
    // mirrored, or is taken to be, can only be mirrored back as a whole.
    if (IsMirroredInZ(*archive, assumeMirroredInZ)) {
        for (StrandSource& source : sources)
            if (!source.isPlacedBack) MirrorInZ(source);
    }
    // The strands loaded before come first, and are as they were.
    if (!isLaterFrame && !strandPointCounts.empty()) sources.insert(sources.begin(), StrandSource::FromLoaded(*this));
    try {
        LoadedHair joined = JoinSources(sources, budget);
        if (isLaterFrame) {
            AppendFrame(joined);
        } else {
            static_cast<LoadedHair&>(*this) = std::move(joined);
        }
        return areAllSound;
    } catch (const ArchiveError& error) {
        QV_LOG_ERROR("Unable to read Alembic file {}: {}", path, error.what());
        return false;
    }
}

void AlembicLoader::AppendFrame(const LoadedHair& frame) {
    Alembic::Check(frame.strandPointCounts == strandPointCounts, "Its strands differ from those of the first frame");
    // A time that is held already keeps all that it holds, its frames or their absence included.
    TimeSamples<Matrix3f> newFrames;
    for (const auto& [time, values] : frame.strandFrames.GetSamples()) {
        if (!positions.Find(time)) newFrames.Set(time, values);
    }
    // Each file keeps its own length, or none.
    TimeSamples<float> newLengths;
    for (const auto& [time, points] : frame.positions.GetSamples()) {
        if (positions.Find(time)) continue;
        const TimeSamples<float>::Values* length = frame.referenceLengths.Find(time);
        newLengths.Set(time, {length ? length->front() : 0.0f});
    }
    const bool hadLengths = !referenceLengths.IsEmpty();
    positions.CombineWith(frame.positions);
    widths.CombineWith(frame.widths);
    strandFrames.CombineWith(newFrames);
    StandInObjectSpaceWhereFramesAreMissing();
    if (hadLengths || !frame.referenceLengths.IsEmpty()) {
        referenceLengths.CombineWith(newLengths);
        for (const auto& [time, points] : positions.GetSamples()) {
            if (!referenceLengths.Find(time)) referenceLengths.Set(time, {0.0f});
        }
    }
    CombineChannelSamples(vertexChannelData, vertexChannelNames, frame.vertexChannelData, frame.vertexChannelNames);
    CombineChannelSamples(strandChannelData, strandChannelNames, frame.strandChannelData, frame.strandChannelNames);
}

/// Frames are kept for every time of the points or for none: the strands of a frame whose file has none stand in object
/// space, as those of a file without frames do, and never in the frames of another time.
void AlembicLoader::StandInObjectSpaceWhereFramesAreMissing() {
    if (strandFrames.IsEmpty()) return;
    const auto identity =
        std::make_shared<const TimeSamples<Matrix3f>::Values>(strandPointCounts.size(), Matrix3f::Identity());
    for (const auto& [time, values] : positions.GetSamples()) {
        if (!strandFrames.Find(time)) strandFrames.Set(time, identity);
    }
}

void AlembicLoader::Clear() {
    static_cast<LoadedHair&>(*this) = {};
}

void AlembicLoader::WarnOfRepeatedStrandIds(const wchar_t* path) const {
    std::vector<StrandId> sorted = strandIds;
    std::ranges::sort(sorted);
    const auto repeats = sorted.end() - std::unique(sorted.begin(), sorted.end());
    if (repeats == 0) return;
    QV_LOG_WARNING(
        "{} of the {} curves in {} repeat the strand id of an earlier curve: each id names only the first "
        "curve that has it",
        repeats, strandIds.size(), FileNameToMultiByteChar(path));
}

void AlembicLoader::GenerateSequentialStrandIds() {
    strandIds.resize(strandPointCounts.size());
    std::iota(strandIds.begin(), strandIds.end(), 0);
}

}  // namespace Quorvel::Plumara
