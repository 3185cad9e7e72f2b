// The operations of `HairBaseSA` that fill it from a file.

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "NativeTools/Log.h"
#include "Plumara/Private/Exchange/FileSequence.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Plumara/Private/Exchange/PackedStrands.h"

namespace Quorvel::Plumara {
namespace {

/// Reads the first sample of a file, or of the first file of a sequence that has one: later files only add later times.
bool LoadEarliestSample(AlembicLoader& loader, const std::vector<std::wstring>& files,
                        const AlembicLoader::Selection& selection) {
    // The search stops at the first file whose first sample has points, and the loader then still
    // holds that file's data for the caller. A readable file without points is passed over like an
    // unreadable one. False means that no file had any, and the loader's contents are then of no
    // use.
    return std::ranges::any_of(files, [&](const std::wstring& file) {
        if (!AlembicLoader::CanLoadFromFile(file)) return false;
        // Clearing before each attempt keeps arrays of a file without points from mixing with
        // those of the next one.
        loader.Clear();
        loader.AppendFromFile(file.c_str(), selection, true, nullptr);
        return !loader.positions.IsEmpty() && !loader.positions.GetFirst().empty();
    });
}

/// Gives each strand the frame that the file gives its root, at its first point.
void SetRootFrames(IHair& hair, const AlembicLoader& loader) {
    const Span<const Vector3f> points = loader.positions.GetFirst();
    const Span<const Matrix3f> frames = loader.strandFrames.GetFirst();
    std::vector<int> firstVertices(loader.strandPointCounts.size());
    // A running sum gives each strand's first point: counts 3, 0, 2 give 0, 3, 3.
    std::exclusive_scan(loader.strandPointCounts.begin(), loader.strandPointCounts.end(), firstVertices.begin(), 0);
    const Span<Xform3f> transforms = hair.WriteStrandToObjectTransforms();
    // Each step writes only the transform of its own strand, so the strands can be handled in
    // parallel. The caller has checked that there is one frame for each strand.
    ParallelForEach(0, transforms.size(), [&](int strand) {
        const Matrix3f rotation = GetRootRotation(frames[strand]);
        // A strand without points has no root to read. Were it the last one, its first index would
        // equal the number of points and lie outside the array.
        const Vector3f root = loader.strandPointCounts[strand] > 0 ? points[firstVertices[strand]] : Vector3f();
        transforms[strand] = Xform3f::FromColumns(rotation.column(0), rotation.column(1), rotation.column(2), root);
    });
}

const char* YesOrNo(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

// The null test comes first, so a null path gives false without reaching the loader.
bool HairBaseSA::CanLoadFromFile(const wchar_t* path) {
    return path && AlembicLoader::CanLoadFromFile(path);
}

bool HairBaseSA::LoadFromFile(const wchar_t* path, const HairComponentSelection& selection, bool assumeMirroredInZ) {
    const auto startTime = std::chrono::steady_clock::now();
    AlembicLoader loader;
    loader.assumeMirroredInZ = assumeMirroredInZ;
    const std::vector<std::wstring> files = GetOrderedSequenceFileNames(path, nullptr);
    if (files.empty()) {
        QV_LOG_ERROR("{}: there is no such file", path);
        return false;
    }
    // Both early returns come before the first change to this hair, so a path without files or
    // files without points leave it as it was.
    if (!LoadEarliestSample(loader, files, selection)) {
        QV_LOG_ERROR("Hair object in alembic archive does not have any vertices");
        return false;
    }
    const bool hasWidths = !loader.widths.IsEmpty();
    const bool hasUVs = !loader.textureCoordinates.empty();
    const bool hasGroups = !loader.strandGroups.empty();

    SetUseStrandToObjectTransforms(true);
    SetTextureCoordinateChannelCount(0);
    ResetToPackedStrands(*this, loader.strandPointCounts);
    // The counts are read after the reset, which lays out the strands they describe. The later
    // calls that fill whole arrays rely on them.
    const int strandCount = GetStrandCount();
    const int vertexCount = GetVertexCount();
    SetVertices(0, vertexCount, loader.positions.GetFirst().data(), Object);
    // The points stay where they are in object space: the frames change only their strand space.
    if (!loader.strandFrames.IsEmpty() && std::ssize(loader.strandFrames.GetFirst()) == strandCount)
        SetRootFrames(*this, loader);
    SetReferenceLength(loader.referenceLength);

    // The flag is set in both cases, so hair that used widths before stops doing so when the file
    // has none.
    SetUseWidths(hasWidths);
    if (hasWidths) SetWidths(0, vertexCount, loader.widths.GetFirst().data());
    if (hasUVs) {
        const Span<const Vector3f> uvs = loader.textureCoordinates;
        SetTextureCoordinateChannelCount(1);
        // The number of coordinates decides their kind: for 2 strands of 4 points, 8 are per
        // vertex and 2 per strand. Where both counts are equal, as with one point a strand, they
        // count as per vertex.
        SetTextureCoordinates(0, 0, uvs.size(), uvs.data(), uvs.size() == vertexCount ? PerVertex : PerStrand);
    }
    SetUsesStrandGroups(hasGroups);
    if (hasGroups) SetStrandGroups(0, strandCount, loader.strandGroups.data());
    if (loader.strandIds.empty()) {
        SetIncrementingStrandIds();
    } else {
        SetUseStrandIds(true);
        // The ids are read back below, because the hair may hold other ids than those it was
        // given.
        SetStrandIds(0, strandCount, loader.strandIds.data());
        // The hair's ids are those of the file unless some repeat.
        if (!std::ranges::equal(ReadStrandIds(), loader.strandIds)) loader.WarnOfRepeatedStrandIds(path);
    }
    if (!loader.strandChannelNames.empty())
        SetLoadedStrandChannelData(PerStrand, loader.strandChannelNames, loader.strandChannelData);
    if (!loader.vertexChannelNames.empty())
        SetLoadedStrandChannelData(PerVertex, loader.vertexChannelNames, loader.vertexChannelData);

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime);
    QV_LOG_VERBOSE("Loaded Alembic hair: {} strands, {} vertices in {}ms. Widths: {}, UVs: {}, Groups: {}", strandCount,
                   vertexCount, elapsed.count(), YesOrNo(hasWidths), YesOrNo(hasUVs), YesOrNo(hasGroups));
    return true;
}

void HairBaseSA::SetIncrementingStrandIds() {
    // Strands are numbered by position, so three strands get 0, 1 and 2.
    std::vector<StrandId> ids(GetStrandCount());
    std::iota(ids.begin(), ids.end(), 0);
    SetUseStrandIds(true);
    SetStrandIds(0, GetStrandCount(), ids.data());
}

void HairBaseSA::SetLoadedStrandChannelData(StrandDataType type, Span<const std::wstring> names,
                                            const TimeSamples<float>& samples) {
    // The product is formed in `size_t`, so many channels on many elements do not overflow an
    // `int`. Two names on 10 vertices ask for 20 values.
    const size_t valueCount = static_cast<size_t>(names.size()) * GetElementCount(type);
    // A block of another size cannot be split among the names, so the channels are then left
    // untouched, names included.
    if (samples.IsEmpty() || samples.GetFirst().size() != valueCount) return;

    const std::vector<StrandChannelName> cutNames(names.begin(), names.end());
    // The channels must exist before their names and values can be stored.
    SetStrandChannelCount(type, names.size());
    SetStrandChannelNames(type, 0, names.size(), cutNames.data());
    // One call starting at channel 0, element 0 fills all channels, since the values lie channel
    // after channel.
    SetStrandChannelData(type, 0, 0, static_cast<int>(valueCount), samples.GetFirst().data());
}

}  // namespace Quorvel::Plumara
