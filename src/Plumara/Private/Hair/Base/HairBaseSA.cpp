// Copies, properties and hashes.

#include "Plumara/Private/Hair/HairBaseSA.h"

#include <bit>
#include <functional>

#include "NativeTools/HashCombine.h"
#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plumara {
namespace {

/// The sum of `term(i)` over [0, count).
template <class Term>
std::uint64_t Sum(int count, Term term) {
    // Unsigned addition wraps and can be regrouped freely, so the sum is the same however the
    // range is split into blocks.
    constexpr int BlockSize = 1 << 16;
    const auto sumBlock = [&](int first, int last) {
        std::uint64_t sum = 0;
        for (int i = first; i < last; ++i) sum += term(i);
        return sum;
    };
    return ParallelReduce(0, count, std::uint64_t{0}, sumBlock, std::plus(), BlockSize);
}

}  // namespace

void HairBaseSA::CopyFrom(const IHair& source, bool copyGeometry, bool copyTopology, bool, bool, bool copyStrandData) {
    // The source must be a HairBaseSA as well; for any other IHair the cast to a reference throws
    // std::bad_cast. The unnamed flags have no effect here.
    const auto& other = dynamic_cast<const HairBaseSA&>(source);
    if (&other == this) return;

    // The flags are set directly: the switches would resize arrays that the storage is about to replace.
    displacementOffset_ = other.displacementOffset_;
    referenceLength_ = other.referenceLength_;
    // Copied with either part, unlike the other switches, which belong to just one of them.
    if (copyTopology || copyGeometry) usesTopologyOrientation_ = other.usesTopologyOrientation_;
    if (copyTopology) {
        usesStrandToObjectTransforms_ = other.usesStrandToObjectTransforms_;
        // Goes through the method because two opposite flags have to change together.
        SetUsesStrandTopology(other.usesStrandTopology_);
        usesSurfaceDependency_ = other.usesSurfaceDependency_;
        usesSurfaceDependency2_ = other.usesSurfaceDependency2_;
        usesGuideDependency_ = other.usesGuideDependency_;
        usesStrandIds_ = other.usesStrandIds_;
        globalStrandPointCount_ = other.globalStrandPointCount_;
    }
    if (copyGeometry) {
        strandRotationsDataType_ = other.strandRotationsDataType_;
        coordinateSpace_ = other.coordinateSpace_;
        useFixedUpAxis_ = other.useFixedUpAxis_;
        usesWidths_ = other.usesWidths_;
        // The flags that are read with load() are atomic and cannot be assigned from one another
        // directly.
        strandTransformsValid_ = other.strandTransformsValid_.load();
        surfaceTransformsValid_ = other.surfaceTransformsValid_.load();
        rotationsOfStoredFrames_ = other.rotationsOfStoredFrames_;
        hasRotationsOfStoredFrames_ = other.hasRotationsOfStoredFrames_.load();
        boundingBox_ = other.boundingBox_;
        // The flag is only ever cleared here. If this hair's box was invalid, it stays so even
        // when the source's is valid, and the next ValidateBoundingBox computes it again.
        if (!other.boundingBoxValid_) boundingBoxValid_ = false;

        // The source is const but its vertex frames are guarded by a mutex, so it is held while
        // the frames and their count are copied, to keep the two matching. This hair's own mutex
        // is not taken, so no other thread may be using it meanwhile.
        const std::lock_guard lock(other.vertexFramesMutex_);
        vertexToObjectTransforms_ = other.vertexToObjectTransforms_;
        vertexFrameCount_ = other.vertexFrameCount_.load();
    }
    if (copyStrandData) usesStrandGroups_ = other.usesStrandGroups_;
}

void HairBaseSA::SetUsesStrandTopology(bool use) {
    usesStrandTopology_ = use;
    usesGlobalPerStrandPointCount_ = !use;
}

bool HairBaseSA::HasProperty(int id) const {
    return (id == FixedUpAxisProperty && useFixedUpAxis_) ||
           (id == SurfaceDependency2Property && usesSurfaceDependency2_);
}

void HairBaseSA::SetUsesProperty(int id) {
    // The id itself carries the value: one id turns the second surface dependency on, the other
    // turns it off. Any other id is an error here, whereas HasProperty simply answers false.
    if (id != SurfaceDependency2Property && id != NoSurfaceDependency2Property) QV_THROW(Logic, nullptr);
    SetUseSurfaceDependency2Impl(id == SurfaceDependency2Property);
}

bool HairBaseSA::GetPropertyValues(int id, int firstIndex, int count, void* result) const {
    // The id decides what `result` points to, and nothing checks it, so the caller must pass the
    // type that is cast to below. Unknown ids give false and leave the result untouched.
    switch (id) {
        case GuideCountProperty:
            return GetGuideDependencies2TotalCountImpl(firstIndex, count, *static_cast<unsigned*>(result));
        case GetGuideListsProperty: {
            // Here `result` is a record that is read, not written: it holds the pointers and the
            // capacity through which the lists are returned. The rotations below work in the same
            // way.
            const auto [starts, capacity, guides] = *static_cast<const GuideListsResult*>(result);
            return GetGuideDependencies2Impl(firstIndex, count, starts, capacity, guides);
        }
        case RootPositionsProperty:
            return GetRootPositionsInObjectSpace(firstIndex, count, static_cast<Vector3f*>(result));
        // Concerns the hair as a whole, so the index and the count are ignored.
        case RotationsDataTypeProperty:
            *static_cast<StrandDataType*>(result) = GetStrandRotationsDataTypeImpl();
            return true;
        case RotationsProperty: {
            const auto [rotations, type] = *static_cast<const RotationsResult*>(result);
            return GetStrandRotationsImpl(firstIndex, count, rotations, type);
        }
        case SurfaceDependency2Property:
            return GetSurfaceDependencies2Impl(firstIndex, count, static_cast<SurfacePosition*>(result));
        default: return false;
    }
}

bool HairBaseSA::SetPropertyValues(int id, int firstIndex, int count, const void* values) {
    switch (id) {
        case SetGuideListsProperty: {
            const auto [starts, guideCount, guides] = *static_cast<const GuideListsValues*>(values);
            return SetGuideDependencies2Impl(firstIndex, count, starts, guideCount, guides);
        }
        case RotationsProperty: {
            const auto [rotations, type] = *static_cast<const RotationsValues*>(values);
            return SetStrandRotationsImpl(firstIndex, count, rotations, type);
        }
        case ValidateTransformsProperty:
            // The parameters take on other meanings here: `values` is the mesh, which is passed on
            // even if null, a nonzero `firstIndex` is a flag, and `count` is unused.
            return ValidateStrandToObjectTransformsImpl(static_cast<const IPolygonMeshSA*>(values), firstIndex != 0);
        // `values` lists `count` strand indices, not ids; DeleteStrands is the one that takes ids.
        // `firstIndex` is unused.
        case DeleteStrandsProperty: return DeleteStrandsByIndicesImpl(static_cast<const int*>(values), count);
        case SurfaceDependency2Property:
            return SetSurfaceDependencies2Impl(firstIndex, count, static_cast<const SurfacePosition*>(values));
        default: return false;
    }
}

void HairBaseSA::ValidateStrandToObjectTransforms__deprecated(bool) {
    QV_THROW(Logic, nullptr);
}

bool HairBaseSA::DeleteStrands(const StrandId* ids, int count) {
    if (count < 0) return false;
    // Without strand ids, the ids given are themselves strand indices and are used as they are.
    // Otherwise the lookup overwrites this copy, and if it fails the method returns before
    // anything is deleted.
    std::vector<int> strands(ids, ids + count);
    if (usesStrandIds_ && !GetStrandIndices(ids, count, strands.data())) return false;
    return DeleteStrandsByIndices(strands);
}

std::uint64_t HairBaseSA::GetTopologyHash() const {
    const int strandCount = GetStrandCount();
    const Span<const StrandId> ids = ReadStrandIds();
    // Ids take part only if there is one for every strand, as the hash reads strandCount of them.
    // The shared point count is passed as 0 when topology is in use.
    return GetStrandTopologyHash(strandCount, ids.size() >= strandCount ? ids.data() : nullptr,
                                 ReadStrandTopologies().data(), usesStrandTopology_ ? 0 : globalStrandPointCount_);
}

std::uint64_t HairBaseSA::GetStrandTopologyHash(int strandCount, const StrandId* strandIds,
                                                const StrandTopology* topologies, int globalStrandPointCount) {
    std::uint64_t hash = 0;
    // Combined one after another, so the order of the ids matters, unlike the sum of ranges below.
    for (int strand = 0; strandIds && strand < strandCount; ++strand) HashCombine(hash, strandIds[strand]);
    if (!topologies) return hash + static_cast<std::uint64_t>(globalStrandPointCount);

    // Adds start and count of each strand: {0, 8} and {8, 8} give 8 + 16 = 24. The casts make
    // negative values wrap within 32 bits instead of being sign-extended.
    return hash + Sum(strandCount, [&](int strand) {
               const auto [firstVertex, pointCount] = topologies[strand];
               return static_cast<std::uint32_t>(firstVertex) + static_cast<std::uint32_t>(pointCount);
           });
}

std::uint64_t HairBaseSA::GetSurfaceDependencyHash() const {
    const Span<const MeshSurfacePosition> roots = ReadSurfaceDependencies();
    // Only the faces count, so a root that slides within its face leaves the hash alone. Faces 5
    // and 7 give 12; a negative face wraps, so that -1 takes one off the sum.
    return Sum(roots.size(), [&](int strand) { return static_cast<std::uint64_t>(roots[strand].faceIndex); });
}

std::uint32_t Hash(float value) {
    // Clears the three lowest bits of the mantissa, so tiny differences mostly vanish: bit
    // patterns 0x3F800000 (1.0) to 0x3F800007 hash alike, and 0x3F800008 starts the next group.
    // The sign bit stays, so 0 and -0 differ.
    constexpr std::uint32_t SignificantBits = 0xFFFFFFF8;
    return std::bit_cast<std::uint32_t>(value) & SignificantBits;
}

void CheckValidSurfaceDependencies(const MeshSurfacePosition* values, int count) {
    QV_REQUIRE(values != nullptr);
    for (int i = 0; i < count; ++i) {
        for (int corner = 0; corner < 3; ++corner) {
            // The negated comparison catches NaN, for which every ordering test is false, along
            // with positive infinity.
            if (!(values[i].barycentricCoordinate[corner] < std::numeric_limits<float>::infinity())) {
                QV_THROW(Logic, "!value.barycentricCoordinate.HasNaNElements()");
            }
        }
    }
}

}  // namespace Quorvel::Plumara
