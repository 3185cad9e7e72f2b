// Copies, counts, vertices, topology and ids.

#include "Plumara/Private/Hair/CommonHairSA.h"

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/Crc32.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {
namespace {

/// Writes `field(topology)` for each strand of a range, from the stored topologies or from the global point count.
template <class T, class Field>
bool ReadTopologies(const Core::Array<StrandTopology>* stored, int pointCount, int firstIndex, int count, T* result,
                    Field field) {
    if (stored) {
        if (!IsRangeInside(firstIndex, count, stored->size())) return false;
        for (int i = 0; i < count; ++i) result[i] = field((*stored)[firstIndex + i]);
        return true;
    }
    // Without stored topologies the range is not held against the strand count; a strand's place
    // follows from its index alone.
    if (!IsWellFormedRange(firstIndex, count)) return false;
    // The end of the last strand must fit an int, which keeps the products in the loop from
    // overflowing. With 10 points to a strand, 3 strands from index 2 start at 20, 30 and 40, and
    // the end tested is 50.
    if (count > 0 && !std::in_range<int>(std::int64_t{firstIndex + count} * pointCount)) return false;
    for (int i = 0; i < count; ++i) result[i] = field(StrandTopology{(firstIndex + i) * pointCount, pointCount});
    return true;
}

template <class T>
std::uint32_t ContinueCrc(std::uint32_t crc, Span<const T> values) {
    // Hashes the raw bytes and takes the earlier result as its start, so calls can be chained over
    // several arrays; their order matters.
    return CalculateCrc32(values.data(), static_cast<int>(values.size_bytes()), crc);
}

}  // namespace

void CommonHairSA::CopyFrom(const IHair& source, bool copyGeometry, bool copyTopology, bool copySelection,
                            bool copyTextureCoordinates, bool copyStrandData) {
    // The cast is to a reference, so a source of another storage class throws `std::bad_cast`
    // before anything is copied.
    const auto& other = dynamic_cast<const CommonHairSA&>(source);
    if (&other == this) return;
    HairBaseSA::CopyFrom(source, copyGeometry, copyTopology, copySelection, copyTextureCoordinates, copyStrandData);

    if (copyTopology) {
        {
            // Held in a scope of its own, so that the source's transforms are unlocked again
            // before the rest is copied.
            const auto lock = other.LockTransforms();
            strandToObjectTransforms_ = other.strandToObjectTransforms_;
        }
        strandTopologies_ = other.strandTopologies_;
        surfaceDependencies_ = other.surfaceDependencies_;
        surfaceDependencies2_ = other.surfaceDependencies2_;
        guideDependencies_ = other.guideDependencies_;
        guideDependency2Indices_ = other.guideDependency2Indices_;
        guideDependencies2_ = other.guideDependencies2_;
        strandIds_ = other.strandIds_;
        strandIdsToIndices_ = other.strandIdsToIndices_;
    }
    if (copyGeometry) {
        vertices_ = other.vertices_;
        strandRotations_ = other.strandRotations_;
        widths_ = other.widths_;
    }
    if (copyGeometry || copyTopology) {
        // The source is const, but another thread that reads it may be building this table at the
        // moment, under the same mutex.
        const std::lock_guard lock(other.vertexStrandIndicesMutex_);
        vertexStrandIndices_ = other.vertexStrandIndices_;
        // The table follows from the topologies and the vertex count together. If only one of them
        // is copied, it would describe a mix of two hairs, so it is marked stale and built again
        // on the next read. If neither is copied, this hair keeps its own.
        vertexStrandIndicesValid_ = copyGeometry && copyTopology && other.vertexStrandIndicesValid_;
    }
    if (copyStrandData) {
        strandChannelInformation_ = other.strandChannelInformation_;
        vertexChannelInformation_ = other.vertexChannelInformation_;
        strandChannelData_ = other.strandChannelData_;
        vertexChannelData_ = other.vertexChannelData_;
        strandGroups_ = other.strandGroups_;
    }
    if (copyTextureCoordinates) textureCoordinates_ = other.textureCoordinates_;
    if (copySelection) {
        selectedStrandIds_ = other.selectedStrandIds_;
        hiddenStrandIds_ = other.hiddenStrandIds_;
        frozenStrandIds_ = other.frozenStrandIds_;
    }
}

int CommonHairSA::GetStrandCount() const {
    // The first component in use decides, in this order, so the arrays sized by strand must be
    // kept at the same length. With none in use the count comes from the vertices, rounded down:
    // 10 vertices at 4 to a strand make 2 strands.
    if (usesStrandTopology_) return static_cast<int>(strandTopologies_.Read().size());
    if (usesSurfaceDependency_) return static_cast<int>(surfaceDependencies_.Read().size());
    if (usesSurfaceDependency2_) return static_cast<int>(surfaceDependencies2_.Read().size());
    return globalStrandPointCount_ < 1 ? 0 : GetVertexCount() / globalStrandPointCount_;
}

// Sizes what is stored for each strand, but no vertices. Where the count comes from the global
// point count, `GetStrandCount` therefore changes only with the vertices.
void CommonHairSA::SetStrandCount(int count) {
    QV_REQUIRE_ARGUMENT(count >= 0);
    if (count != std::ssize(strandTopologies_.Read())) InvalidateVertexStrandIndices();
    ResizeTypedComponents(PerStrand, count);

    if (usesStrandTopology_ || usesStrandToObjectTransforms_) {
        Resize(strandToObjectTransforms_, count, Xform3f::Identity());
    }
    // New strands have frames that no rotation has turned.
    if (!rotationsOfStoredFrames_.Read().empty()) Resize(rotationsOfStoredFrames_, count, 0.0f);
    if (usesStrandTopology_) Resize(strandTopologies_, count);
    // A new strand is marked as having no root face until a caller gives it one.
    if (usesSurfaceDependency_) Resize(surfaceDependencies_, count, {NoRootFace, {}});
    if (usesSurfaceDependency2_) Resize(surfaceDependencies2_, count);
    if (usesGuideDependency_) ResizeGuideLists(count);
    if (usesStrandGroups_) Resize(strandGroups_, count);
    // The size is tested first, so that ids shared with another hair are not copied for a count
    // that already fits. The ids and their map are resized in one call because each must agree
    // with the other.
    if (usesStrandIds_ && count != std::ssize(strandIds_.Read())) {
        ResizeStrandIds(strandIds_.Write(), strandIdsToIndices_.Write(), count);
    }
}

void CommonHairSA::SetVertexCount(int count) {
    QV_REQUIRE_ARGUMENT(count >= 0);
    if (count != GetVertexCount()) InvalidateVertexStrandIndices();
    ResizeTypedComponents(PerVertex, count);

    // Added vertices are not given a value here, so the caller has to write them before anything
    // reads them.
    ResizeUninitialized(vertices_, count);
    if (usesWidths_) Resize(widths_, count);
}

void CommonHairSA::ResizeTypedComponents(StrandDataType type, int count) {
    if (strandRotationsDataType_ == type) Resize(strandRotations_, count);

    SharedArray<float>& data = ChannelDataOf(*this, type);
    const size_t channelCount = GetStrandChannelCount(type);
    if (channelCount > 0 && data.Read().size() != channelCount * count) {
        // Each channel grows in place, so those after it move, which a plain resize of the array
        // would not do. Going from 3 to 5 elements, the second channel moves from offset 3 to 5
        // and each channel gets two zeros at its end. The old length comes from the data, as the
        // strand count may already have changed.
        data.Replace(ResizeInterlacedArray(data.Read(), 0.0f, GetStoredChannelSize(type), count, channelCount));
    }

    for (int channel = 0; channel < GetTextureCoordinateChannelCount(); ++channel) {
        // The size is tested through the reading side, so that coordinates that already fit stay
        // shared.
        if (GetTextureCoordinateDataType(channel) == type && ReadTextureCoordinates(channel).size() != count) {
            Resize(textureCoordinates_.Write()[channel].coordinates, count);
        }
    }
}

bool CommonHairSA::GetVertices(int firstIndex, int count, Vector3f* result, CoordinateSpace space) const {
    const bool isInside = ReadRange(vertices_.Read(), firstIndex, count, result);
    if (!QV_VERIFY_AS(isInside, "firstIndex + count <= int( readableVertices.size() )")) return false;
    // The stored points are copied out first and converted in the caller's buffer, so reading in
    // another space never changes the hair.
    if (count > 0 && NeedsConversion(space)) {
        ConvertPoints(firstIndex, {result, count}, ReadStrandToObjectTransforms(), space);
    }
    return true;
}

bool CommonHairSA::SetVertices(int firstIndex, int count, const Vector3f* values, CoordinateSpace space) {
    const bool isInside = IsRangeInside(firstIndex, count, vertices_.Read().size());
    if (!QV_VERIFY_AS(isInside, "firstIndex + count <= int( vertices.size() )")) return false;
    if (count == 0 || !NeedsConversion(space)) return WriteRange(vertices_, firstIndex, count, values);

    // Validating the transforms reads vertices, so it must not meet these before they are converted.
    const Span<const Xform3f> transforms = ReadStrandToObjectTransforms();
    WriteRange(vertices_, firstIndex, count, values);
    // The points now lie in the array in the caller's space and are converted where they are. The
    // target is the space that the hair stores, where `GetVertices` passes the space asked for.
    ConvertPoints(firstIndex, WriteVertices().subspan(firstIndex, count), transforms, coordinateSpace_);
    return true;
}

void CommonHairSA::ConvertPoints(int firstIndex, Span<Vector3f> points, Span<const Xform3f> transforms,
                                 CoordinateSpace space) const {
    // With neither topologies nor a point count no vertex can be matched to a strand, and the
    // division below would be by zero; the points stay as they are.
    if (!usesStrandTopology_ && globalStrandPointCount_ < 1) return;
    // Fetched before the loop is split up, so that the table is built once here and not asked for
    // by each worker.
    const Span<const int> strands = ReadVertexStrandIndices();
    const auto convert = [&](int first, int last) {
        // Kept for each part of the loop separately, so workers share no state. The conversion is
        // worked out once for each run of vertices on one strand; -1 matches no strand that gets
        // that far, so the first one always computes it.
        int previousStrand = -1;
        Xform3f transform;
        for (int i = first; i < last; ++i) {
            const int vertex = firstIndex + i;
            const int strand = usesStrandTopology_ ? strands[vertex] : vertex / globalStrandPointCount_;
            // Skips vertices that no strand covers, marked -1 in the table, and those left over
            // past the last full strand: with 4 points to a strand, vertices 8 and 9 of 10 fall to
            // strand 2, which has no transform if there are only two.
            if (strand < 0 || strand >= transforms.size()) continue;
            if (strand != std::exchange(previousStrand, strand)) transform = GetConversion(transforms, strand, space);
            points[i] = transform * points[i];
        }
    };
    ParallelFor(0, points.size(), convert, points.size() >= MinimumParallelCount);
}

StrandLayout CommonHairSA::GetStrandLayout() const {
    if (usesStrandTopology_) return StrandLayout(strandTopologies_.Read());
    return {GetStrandCount(), globalStrandPointCount_};
}

Span<const StrandTopology> CommonHairSA::ReadStrandTopologies() const {
    return ReadIf(usesStrandTopology_, strandTopologies_);
}

Span<StrandTopology> CommonHairSA::WriteStrandTopologies() {
    // Marked stale before the span is handed out, since writes through it go unseen. A caller must
    // finish them before anything reads the table, or it is built from half-written topologies and
    // then counts as valid.
    InvalidateVertexStrandIndices();
    return WriteIf(usesStrandTopology_, strandTopologies_);
}

bool CommonHairSA::GetStrandTopologies(int firstIndex, int count, StrandTopology* result) const {
    return ReadTopologies(usesStrandTopology_ ? &strandTopologies_.Read() : nullptr, globalStrandPointCount_,
                          firstIndex, count, result, [](const StrandTopology& topology) { return topology; });
}

bool CommonHairSA::SetStrandTopologies(int firstIndex, int count, const StrandTopology* values) {
    if (!IsWellFormedRange(firstIndex, count)) return false;
    // A malformed range has already returned false; one that is well formed but runs past the
    // stored topologies is treated as a logic error and throws.
    if (!WriteRange(strandTopologies_, firstIndex, count, values)) {
        QV_THROW(Logic, "firstIndex + count <= int( strandTopologies_.Read().size() )");
    }
    InvalidateVertexStrandIndices();
    return true;
}

bool CommonHairSA::GetStrandPointCounts(int firstIndex, int count, int* result) const {
    if (!usesStrandTopology_ || !IsRangeInside(firstIndex, count, strandTopologies_.Read().size())) {
        return ReadDefaults(firstIndex, count, result, globalStrandPointCount_);
    }
    for (int i = 0; i < count; ++i) result[i] = strandTopologies_.Read()[firstIndex + i].vertexCount;
    return true;
}

bool CommonHairSA::GetStrandFirstVertexIndices(int firstIndex, int count, int* result) const {
    return ReadTopologies(usesStrandTopology_ ? &strandTopologies_.Read() : nullptr, globalStrandPointCount_,
                          firstIndex, count, result,
                          [](const StrandTopology& topology) { return topology.startingVertexIndex; });
}

Span<const int> CommonHairSA::ReadVertexStrandIndices() const {
    if (!usesStrandTopology_) return {};
    // The acquire makes sure that a thread that sees the flag set also sees the finished table, so
    // the usual read takes no lock.
    if (!vertexStrandIndicesValid_.load(std::memory_order_acquire)) {
        const std::lock_guard lock(vertexStrandIndicesMutex_);
        // Tested again under the lock, as another thread may have built the table while this one
        // waited.
        if (!vertexStrandIndicesValid_) {
            // Starts at -1, which stays for vertices outside every strand. Over 8 vertices,
            // strands of 3 from 0 and of 2 from 5 give 0 0 0 -1 -1 1 1 -1.
            Core::Array<int> table(GetVertexCount(), -1);
            const Span<const StrandTopology> topologies = ReadStrandTopologies();
            ForEachElement(topologies.size(), [&](int strand) {
                std::ranges::fill(SliceOrEmpty(Span(table), topologies[strand]), strand);
            });
            vertexStrandIndices_.Replace(std::move(table));
            // Must come last: once it is set, other threads read the table without the lock.
            vertexStrandIndicesValid_ = true;
        }
    }
    return vertexStrandIndices_.Read();
}

void CommonHairSA::InvalidateVertexStrandIndices() {
    // Tested first, so that threads that write topologies do not fight over the cache line.
    if (vertexStrandIndicesValid_) vertexStrandIndicesValid_ = false;
}

bool CommonHairSA::ValidateVertexStrandIndices() {
    ReadVertexStrandIndices();
    return true;
}

bool CommonHairSA::GetVertexStrandIndices(int firstIndex, int count, int* result) const {
    if (count == 0) return true;
    if (usesStrandTopology_) return ReadRange(ReadVertexStrandIndices(), firstIndex, count, result);
    if (globalStrandPointCount_ < 1 || !IsRangeInside(firstIndex, count, GetVertexCount())) return false;
    // With a fixed point count no table is needed: at 4 points to a strand, vertex 9 belongs to
    // strand 2.
    ForEachElement(count, [&](int i) { result[i] = (firstIndex + i) / globalStrandPointCount_; });
    return true;
}

void CommonHairSA::SetUseStrandIds(bool use) {
    // Switching on what is already on must return here, or the ids in use would be wiped below.
    if (use == usesStrandIds_) return;
    HairBaseSA::SetUseStrandIds(use);
    strandIds_.Reset();
    strandIdsToIndices_.Reset();
    // Strands start without a valid id; `SetStrandIds` names them and fills the map.
    if (use) Resize(strandIds_, GetStrandCount(), StrandIdInvalid);
}

bool CommonHairSA::GetStrandIds(int firstIndex, int count, StrandId* result) const {
    return ReadRange(strandIds_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetStrandIds(int firstIndex, int count, const StrandId* values) {
    if (count == 0) return true;
    // The map is locked before the range is checked and held until ids and map are both updated,
    // as a lookup by id is right only while they agree.
    const auto map = strandIdsToIndices_.Lock();
    if (!IsRangeInside(firstIndex, count, strandIds_.Read().size())) return false;
    UpdateStrandIdsAndMapping(strandIds_.Write(), *map, firstIndex, {values, count});
    return true;
}

void CommonHairSA::ShareStrandIds(const CommonHairSA& source) {
    // Ids belong to strands by index, so the two hairs must have the same number of them. The map
    // is taken along with the ids, being their inverse.
    QV_REQUIRE_ARGUMENT(source.GetStrandCount() == GetStrandCount());
    usesStrandIds_ = source.usesStrandIds_;
    strandIds_ = source.strandIds_;
    strandIdsToIndices_ = source.strandIdsToIndices_;
}

bool CommonHairSA::GetStrandIndices(const StrandId* ids, int count, int* result) const {
    if (count < 0) return false;
    const StrandIdMap& map = strandIdsToIndices_.Read();
    // Every entry of `result` is written, also when some ids are missing: those get `NotFound` and
    // the call returns false, so a caller can still use the rest.
    ForEachElement(count, [&](int i) { result[i] = map.Find(ids[i]); });
    return std::find(result, result + count, StrandIdMap::NotFound) == result + count;
}

std::uint64_t CommonHairSA::GetTopologyAndGeometryCrc() const {
    const auto join = [](std::uint64_t high, std::uint32_t low) { return high << 32 | low; };
    if (!usesStrandIds_) return join(ContinueCrc(0, ReadVertices()), globalStrandPointCount_);

    std::vector<StrandId> ids = GetStrandIds();
    // Sorted in a copy, so that the value does not depend on the order of the strands in the hair:
    // the same strands stored in another order give the same result.
    std::ranges::sort(ids);
    std::vector<int> pointCounts;
    std::uint32_t pointsCrc = 0xFFFFFFFF;
    for (const StrandId id : ids) {
        const std::vector<Vector3f> points = GetStrandPoints(strandIdsToIndices_.Read().Find(id), Strand);
        pointsCrc = ContinueCrc<Vector3f>(pointsCrc, points);
        pointCounts.push_back(static_cast<int>(points.size()));
    }
    // The point counts go into the low half because the points alone do not show where a strand
    // ends: strands of 2 and 4 points may hold the same run of points as two of 3.
    return join(pointsCrc, ContinueCrc<int>(ContinueCrc<StrandId>(0, ids), pointCounts));
}

}  // namespace Quorvel::Plumara
