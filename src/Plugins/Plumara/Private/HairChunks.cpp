// Saving and loading a hair.

#include "Plugins/Plumara/Private/HairChunks.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "NativeTools/Log.h"
#include "Plugins/Plumara/Private/CommonHair.h"
#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plugins::Plumara {

using Quorvel::Plumara::AreFinite;
using Quorvel::Plumara::SharedArray;

namespace {

// Arrays of these types are read from a chunk as raw bytes, so their size in memory is part of the
// stored format. A type that grew by padding would shift every record after the first.
static_assert(sizeof(Vector3f) == 12 && sizeof(Xform3f) == 48 && sizeof(bool) == 1);

template <class T>
bool WriteArray(IChunkOutputStream& stream, ChunkId id, const SharedArray<T>& array) {
    return Write(stream, id, Span<const T>(array.Read()));
}

/// Leaves the array as it is unless all of the chunk is there.
template <class T>
bool ReadArray(IInputChunk& chunk, SharedArray<T>& array) {
    int count = 0;
    if (!ReadCount(chunk, count, sizeof(T))) return false;
    auto values = Core::Array<T>::Uninitialized(count);
    const auto size = static_cast<ChunkSize>(count * sizeof(T));
    // An empty array needs no read, but still goes on to replace the old values, so a stored count
    // of 0 empties the array.
    if (count > 0 && chunk.Read(values.data(), size) != size) return false;
    array.Replace(std::move(values));
    return true;
}

/// For a component whose switch is not stored: it is on when it has values.
template <class T>
bool ReadOptionalArray(IInputChunk& chunk, SharedArray<T>& array, bool& used) {
    if (!ReadArray(chunk, array)) return false;
    // An empty array does not turn off a switch that is already on. DoComponentsCoverStrands later
    // refuses a hair whose switch is on but whose values are too few.
    used |= !array.Read().empty();
    return true;
}

/// Whether no vertex lies in two strands: deleting or reshaping one would change the other. Strands may come in any
/// order, but mostly come in that of their vertices.
bool AreStrandsApart(Span<const StrandTopology> strands) {
    const auto isAhead = [](const StrandTopology& a, const StrandTopology& b) {
        return a.startingVertexIndex < b.startingVertexIndex;
    };
    // Declared outside the branch because strands may come to view it and must stay valid through
    // the loop below. Strands already in order are checked without a copy.
    std::vector<StrandTopology> sorted;
    if (!std::ranges::is_sorted(strands, isAhead)) {
        sorted.assign(strands.begin(), strands.end());
        std::ranges::sort(sorted, isAhead);
        strands = sorted;
    }
    // Holds the end of the vertices taken so far, in 64 bits so that start plus count cannot wrap.
    // Strands of vertices 0 to 3 and 4 to 6 pass, as 4 is not below the end 4; a second strand
    // starting at 3 fails. Counts must not be negative, or the end would move back;
    // AreStrandsInsideVertices checks that first.
    std::int64_t end = 0;
    for (const StrandTopology& strand : strands) {
        // A strand without vertices shares none, so it may start anywhere, even inside another
        // strand, and does not move the end.
        if (strand.vertexCount == 0) continue;
        if (strand.startingVertexIndex < end) return false;
        end = std::int64_t{strand.startingVertexIndex} + strand.vertexCount;
    }
    return true;
}

/// The largest magnitude of a stored coordinate, angle, weight or width. It lies far beyond any groom, yet is small
/// enough that what later code makes of such values (squared lengths, points carried by frames, frames of frames)
/// stays finite.
constexpr float MaximumStoredMagnitude = 1e9f;

/// False for NaN too.
bool IsModest(float value) {
    // NaN compares false with everything, so asking whether the value is within the bound rejects
    // it, while asking whether it is beyond the bound would let it pass. Infinity fails as too
    // large.
    return std::abs(value) <= MaximumStoredMagnitude;
}

/// Whether every float of records made of floats alone is modest.
template <class Record>
bool AreModest(const Core::Array<Record>& records) {
    // This stops records that cannot be viewed as a run of floats, but it cannot tell an int
    // member from a float. Records that mix the two, such as roots with a face index, have their
    // float members checked one by one in FindImmoderateComponent instead.
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % sizeof(float) == 0);
    const auto* floats = reinterpret_cast<const float*>(records.data());
    // Counts floats, not records: 100 transforms of 48 bytes are 1200 floats.
    return std::all_of(floats, floats + records.size() * (sizeof(Record) / sizeof(float)), IsModest);
}

}  // namespace

bool HairBase::Save(IChunkOutputStream& stream) const {
    // Frames still to be turned by changed rotations are saved turned: a loaded hair takes its frames as turned by
    // the rotations that it loads with.
    TurnFramesByChangedRotations();
    // The version goes first because Load hands it to LoadChunk along with each later chunk. The
    // chain stops at the first write that fails. For rotations only a yes or no is stored, not
    // whether they are per strand, vertex or hair; FinishLoading works that out from their number.
    return WriteValue(stream, HairChunk::Version, HairChunk::CurrentVersion) &&
           WriteValue(stream, HairChunk::UsesStrandTopology, usesStrandTopology_) &&
           WriteValue(stream, HairChunk::UsesVertexLookupTable, usesVertexLookupTable_) &&
           WriteValue(stream, HairChunk::UsesStrandTransforms, usesStrandToObjectTransforms_) &&
           WriteValue(stream, HairChunk::UsesSurfaceDependency, usesSurfaceDependency_) &&
           WriteValue(stream, HairChunk::UsesGuideDependency, usesGuideDependency_) &&
           WriteValue(stream, HairChunk::UsesTopologyOrientation, usesTopologyOrientation_) &&
           WriteValue(stream, HairChunk::UsesGlobalPointCount, usesGlobalPerStrandPointCount_) &&
           WriteValue(stream, HairChunk::GlobalPointCount, globalStrandPointCount_) &&
           WriteValue(stream, HairChunk::UsesRotations, HasStrandRotations()) &&
           WriteValue(stream, HairChunk::DisplacementTextureChannel, displacementTextureChannel_) &&
           WriteValue(stream, HairChunk::InvertDisplacementMap, invertDisplacementMap_) &&
           WriteValue(stream, HairChunk::DisplacementOffset, displacementOffset_) &&
           WriteValue(stream, HairChunk::CoordinateSpace, coordinateSpace_);
}

// Writes the switches and single values of the base, then the arrays, whether or not their
// switches are on. The stream is asked for errors last, so that one which no write reported still
// fails the save.
bool CommonHair::Save(IChunkOutputStream& stream) const {
    return HairBase::Save(stream) && WriteArray(stream, HairChunk::Vertices, vertices_) &&
           WriteArray(stream, HairChunk::StrandTransforms, strandToObjectTransforms_) &&
           WriteArray(stream, HairChunk::StrandTopologies, strandTopologies_) &&
           WriteArray(stream, HairChunk::SurfaceDependencies, surfaceDependencies_) &&
           WriteArray(stream, HairChunk::GuideListStarts, guideDependency2Indices_) &&
           WriteArray(stream, HairChunk::GuideListEntries, guideDependencies2_) &&
           WriteArray(stream, HairChunk::Rotations, strandRotations_) &&
           WriteArray(stream, HairChunk::StrandIds, strandIds_) &&
           Write(stream, HairChunk::StrandChannels, strandChannelInformation_) &&
           WriteArray(stream, HairChunk::StrandChannelData, strandChannelData_) &&
           Write(stream, HairChunk::VertexChannels, vertexChannelInformation_) &&
           WriteArray(stream, HairChunk::VertexChannelData, vertexChannelData_) &&
           WriteArray(stream, HairChunk::SelectedIds, selectedStrandIds_) &&
           WriteArray(stream, HairChunk::HiddenIds, hiddenStrandIds_) &&
           WriteArray(stream, HairChunk::FrozenIds, frozenStrandIds_) &&
           WriteArray(stream, HairChunk::StrandGroups, strandGroups_) &&
           WriteArray(stream, HairChunk::Widths, widths_) && !stream.HasError();
}

// Reads chunks in whatever order they come, then lets FinishLoading settle and check what depends
// on several of them. Nothing is rolled back: after a false result the hair keeps the chunks read
// until then.
bool HairBase::Load(IChunkInputStream& stream) {
    BeginLoading();
    // The frames that are loaded are turned by the rotations that are loaded with them.
    ForgetRotationsOfStoredFrames();
    std::int32_t version = 0;
    while (const auto chunk = stream.OpenChunk()) {
        // Until a version chunk has been read, LoadChunk is given version 0.
        const bool loaded = chunk->Id() == HairChunk::Version ? ReadValue(*chunk, version) : LoadChunk(*chunk, version);
        // Done after each chunk, even one that failed, since it may already have changed the
        // strands from which these indices come.
        InvalidateVertexStrandIndices();
        if (!loaded || stream.HasError()) return false;
    }
    // Both hold results derived from the hair's former data, so they are dropped before
    // FinishLoading works with the new.
    InvalidateVertexToObjectTransforms();
    InvalidateGeometryCache__deprecated();
    return !stream.HasError() && FinishLoading();
}

// Handles the single values. CommonHair::LoadChunk passes on the ids that it does not handle
// itself, so an id unknown to both ends in the default case and fails the whole load.
bool HairBase::LoadChunk(IInputChunk& chunk, int) {
    switch (chunk.Id()) {
        case HairChunk::UsesStrandTopology: return ReadValue(chunk, usesStrandTopology_);
        case HairChunk::UsesVertexLookupTable: return ReadValue(chunk, usesVertexLookupTable_);
        case HairChunk::UsesStrandTransforms: return ReadValue(chunk, usesStrandToObjectTransforms_);
        case HairChunk::UsesSurfaceDependency: return ReadValue(chunk, usesSurfaceDependency_);
        case HairChunk::UsesGuideDependency: return ReadValue(chunk, usesGuideDependency_);
        case HairChunk::UsesTopologyOrientation: return ReadValue(chunk, usesTopologyOrientation_);
        case HairChunk::UsesGlobalPointCount: return ReadValue(chunk, usesGlobalPerStrandPointCount_);
        case HairChunk::GlobalPointCount: return ReadValue(chunk, globalStrandPointCount_);
        case HairChunk::DisplacementTextureChannel: return ReadValue(chunk, displacementTextureChannel_);
        case HairChunk::InvertDisplacementMap: return ReadValue(chunk, invertDisplacementMap_);
        case HairChunk::DisplacementOffset: return ReadValue(chunk, displacementOffset_);
        case HairChunk::UsesRotations: {
            bool used = false;
            if (!ReadValue(chunk, used)) return false;
            // PerStrand is provisional. The strands may not have been read yet, so FinishLoading
            // compares the number of rotations with the hair's counts and corrects this.
            strandRotationsDataType_ = used ? PerStrand : None;
            return true;
        }
        case HairChunk::CoordinateSpace: {
            CoordinateSpace space = Strand;
            // A stored number that is neither of the two spaces fails the load before it can reach
            // the hair.
            if (!ReadValue(chunk, space) || (space != Strand && space != Object)) return false;
            SetCoordinateSpaceInternal(space);
            return true;
        }
        case HairChunk::LegacyTextureChannelCount: {
            // A switch for custom coordinates, read as every switch is: a byte of 200 is one channel, not 200.
            bool used = false;
            if (!ReadValue(chunk, used)) return false;
            // Sets only the number of channels. Their coordinates are sized in
            // SizeTextureCoordinates, once the strands and vertices are known.
            SetTextureCoordinateChannelCount(used ? 1 : 0);
            return true;
        }
        // Accepted without being read. Without this case the default would refuse the older scenes
        // that hold it.
        case HairChunk::LegacyIgnoredValue: return true;
        default: QV_LOG_WARNING("Unknown chunk id {}", chunk.Id()); return false;
    }
}

bool CommonHair::LoadChunk(IInputChunk& chunk, int version) {
    switch (chunk.Id()) {
        case HairChunk::Vertices: return ReadArray(chunk, vertices_);
        case HairChunk::StrandTransforms: return ReadArray(chunk, strandToObjectTransforms_);
        case HairChunk::StrandTopologies: return ReadArray(chunk, strandTopologies_);
        case HairChunk::SurfaceDependencies: return ReadArray(chunk, surfaceDependencies_);
        case HairChunk::GuideListStarts: return ReadArray(chunk, guideDependency2Indices_);
        case HairChunk::GuideListEntries: return ReadArray(chunk, guideDependencies2_);
        case HairChunk::Rotations: return ReadArray(chunk, strandRotations_);
        case HairChunk::StrandIds: return LoadStrandIds(chunk);
        case HairChunk::StrandChannels: return Read(chunk, strandChannelInformation_);
        case HairChunk::StrandChannelData: return ReadArray(chunk, strandChannelData_);
        case HairChunk::VertexChannels: return Read(chunk, vertexChannelInformation_);
        case HairChunk::VertexChannelData: return ReadArray(chunk, vertexChannelData_);
        case HairChunk::SelectedIds: return ReadArray(chunk, selectedStrandIds_);
        case HairChunk::HiddenIds: return ReadArray(chunk, hiddenStrandIds_);
        case HairChunk::FrozenIds: return ReadArray(chunk, frozenStrandIds_);
        // Groups and widths have no chunk for their switch, unlike transforms or surface
        // dependencies, so their values turn it on.
        case HairChunk::StrandGroups: return ReadOptionalArray(chunk, strandGroups_, usesStrandGroups_);
        case HairChunk::Widths: return ReadOptionalArray(chunk, widths_, usesWidths_);
        case HairChunk::LegacySurfaceDependencies: return LoadLegacySurfaceDependencies(chunk);
        // Only sets the list aside; FinishLoading applies it.
        case HairChunk::LegacyGuideDependencies: return LoadLegacyGuideDependencies(chunk);
        case HairChunk::LegacyStrandChannels:
            return ReadDeprecatedChannelDescriptions(chunk, strandChannelInformation_);
        case HairChunk::LegacyVertexChannels:
            return ReadDeprecatedChannelDescriptions(chunk, vertexChannelInformation_);
        case HairChunk::LegacyIgnoredArray: return true;
        default: return HairBase::LoadChunk(chunk, version);
    }
}

bool CommonHair::LoadStrandIds(IInputChunk& chunk) {
    std::vector<StrandId> ids;
    if (!Read(chunk, ids)) return false;
    if (ids.empty()) return true;

    usesStrandIds_ = true;
    // All ids start as invalid and the map starts empty, so nothing of the hair's former ids is
    // left in either when both are filled from index 0.
    strandIds_.Replace(Core::Array<StrandId>(ids.size(), Quorvel::Plumara::StrandIdInvalid));
    strandIdsToIndices_.Reset();
    UpdateStrandIdsAndMapping(strandIds_.Write(), strandIdsToIndices_.Write(), 0, ids);
    return true;
}

bool CommonHair::LoadLegacySurfaceDependencies(IInputChunk& chunk) {
    std::vector<SurfaceDependency> dependencies;
    if (!Read(chunk, dependencies)) return false;
    // The older records are converted one for one into the form used now, so their order stays
    // that of the strands. The hair's roots are replaced only when all of them are ready.
    Core::Array<MeshSurfacePosition> roots;
    for (const SurfaceDependency& dependency : dependencies) roots.push_back(GetCommonValue(dependency));
    surfaceDependencies_.Replace(std::move(roots));
    return true;
}

bool CommonHair::LoadLegacyGuideDependencies(IInputChunk& chunk) {
    // The list cannot be applied yet, as the strands it belongs to may come in a later chunk.
    return Read(chunk, legacyGuideDependencies_);
}

void CommonHair::BeginLoading() {
    // An earlier load that failed before FinishLoading may have left a list here, which would
    // otherwise be applied to the hair loaded now.
    legacyGuideDependencies_.clear();
}

// The order matters: older guide lists and the kind of rotations are settled first, because the
// checks after them judge the result. Texture coordinates are sized last, from counts that have
// passed those checks.
bool CommonHair::FinishLoading() {
    // The exchange empties the member whatever happens next, so the list is applied once at most.
    if (const auto dependencies = std::exchange(legacyGuideDependencies_, {}); !dependencies.empty()) {
        const int count = static_cast<int>(dependencies.size());
        // Guides that cannot be set fail the load only if the hair is switched to use them.
        if (!SetGuideDependencies(0, count, dependencies.data()) && usesGuideDependency_) return false;
    }
    // The switch does not say what there is one rotation for, but their number does.
    if (const auto count = std::ssize(strandRotations_.Read()); HasStrandRotations() && count != GetStrandCount()) {
        if (count == GetVertexCount()) {
            strandRotationsDataType_ = PerVertex;
        } else if (count == 1) {
            strandRotationsDataType_ = PerHair;
        }
    }
    if (!AreStrandsInsideVertices() || !AreGuideListsInsideEntries() || !DoComponentsCoverStrands()) return false;
    if (const char* component = FindImmoderateComponent()) {
        QV_LOG_WARNING("The hair holds {} that are not finite or beyond {}", component, MaximumStoredMagnitude);
        return false;
    }
    SizeTextureCoordinates();
    return true;
}

// Gives the name of the first component that fails, worded to fit the sentence logged by
// FinishLoading, or null when all pass.
const char* CommonHair::FindImmoderateComponent() const {
    if (!AreModest(vertices_.Read())) return "vertices";
    if (!AreModest(strandToObjectTransforms_.Read())) return "strand transforms";
    if (!AreModest(strandRotations_.Read())) return "rotations";
    if (!AreModest(widths_.Read())) return "widths";
    if (!std::ranges::all_of(surfaceDependencies_.Read(), [](const MeshSurfacePosition& root) {
            const Vector3f& weights = root.barycentricCoordinate;
            return IsModest(weights.x()) && IsModest(weights.y()) && IsModest(weights.z());
        }))
        return "root positions";
    if (!std::ranges::all_of(ReadGuideLists().entries,
                             [](const Quorvel::Plumara::GuideDependency2& guide) { return IsModest(guide.weight); }))
        return "guide weights";
    if (!IsModest(displacementOffset_)) return "a displacement offset";
    // Channel values need only be finite; the bound on magnitude does not apply to them.
    if (!AreFinite(strandChannelData_.Read()) || !AreFinite(vertexChannelData_.Read())) return "channel values";
    return nullptr;
}

void CommonHair::SizeTextureCoordinates() {
    // Files keep how many channels there are, but not their coordinates, which start at zero as in a new strand.
    for (int channel = 0; channel < GetTextureCoordinateChannelCount(); ++channel) {
        const StrandDataType type = GetTextureCoordinateDataType(channel);
        // A channel that already has enough elements for its data type keeps them.
        if (ReadTextureCoordinates(channel).size() < GetElementCount(type)) WriteTextureCoordinates(channel, type);
    }
}

bool CommonHair::AreStrandsInsideVertices() const {
    const std::int64_t vertexCount = GetVertexCount();
    if (!usesStrandTopology_) {
        // Without topologies each strand has the same number of points, so one product covers them
        // all. It is taken in 64 bits: 100000 strands of 50000 points need 5000000000 vertices,
        // more than an int holds. Vertices left over are allowed.
        return globalStrandPointCount_ >= 0 && std::int64_t{GetStrandCount()} * globalStrandPointCount_ <= vertexCount;
    }
    const Span<const StrandTopology> strands = strandTopologies_.Read();
    return std::ranges::all_of(strands,
                               [&](const StrandTopology& strand) {
                                   // Widened before the count is added, as a start of 2147483647
                                   // plus 1 would overflow an int.
                                   const std::int64_t first = strand.startingVertexIndex;
                                   return first >= 0 && strand.vertexCount >= 0 &&
                                          first + strand.vertexCount <= vertexCount;
                               }) &&
           AreStrandsApart(strands);
}

bool CommonHair::AreGuideListsInsideEntries() const {
    const auto [starts, entries] = ReadGuideLists();
    // In ascending order the last start is the largest, so one comparison bounds them all from
    // above. With 5 entries, starts of 0, 2, 5 pass, while 0, 4, 2 fail for their order and 0, 2,
    // 6 for their end.
    return starts.empty() || (std::ranges::is_sorted(starts) && std::cmp_less_equal(starts.back(), entries.size()));
}

bool CommonHair::DoComponentsCoverStrands() const {
    const size_t strandCount = GetStrandCount(), vertexCount = GetVertexCount();
    const auto covers = [](bool used, const auto& array, size_t count) {
        // A component that is switched off may have any size, and one in use may have more values
        // than needed, but not fewer.
        return !used || array.Read().size() >= count;
    };
    // Rotations are tested only when per strand, since FinishLoading chooses the other kinds by an
    // exact count. Channel data has no switch, so it is always tested: 3 channels on 100 strands
    // need 300 values, and no channels need none.
    return covers(usesStrandToObjectTransforms_, strandToObjectTransforms_, strandCount) &&
           covers(usesSurfaceDependency_, surfaceDependencies_, strandCount) &&
           covers(strandRotationsDataType_ == PerStrand, strandRotations_, strandCount) &&
           covers(usesStrandIds_, strandIds_, strandCount) && covers(usesStrandGroups_, strandGroups_, strandCount) &&
           covers(usesWidths_, widths_, vertexCount) &&
           covers(true, strandChannelData_, strandChannelInformation_.size() * strandCount) &&
           covers(true, vertexChannelData_, vertexChannelInformation_.size() * vertexCount);
}

}  // namespace Quorvel::Plugins::Plumara
