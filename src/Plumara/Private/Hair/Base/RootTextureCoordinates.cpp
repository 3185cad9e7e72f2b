// Texture coordinates that strands take from the distribution mesh.

#include "Geometry/Native/PolygonMeshBase.h"
#include "Plumara/Private/Hair/Base/BaseStrandIndices.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {
namespace {

/// A longer chain of strands that are rooted on one another is taken to be a loop.
constexpr int MaximumChainLength = 1000;

/// Follows a root from base strand to base strand, with `rootOf(strand)`, down to the mesh.
template <class Root, class RootOf>
Root FollowChain(Root root, RootOf rootOf) {
    // A root that names no base strand ends the loop before its first turn and comes back
    // unchanged.
    for (int link = 0; HasBaseStrand(root); ++link) {
        // The limit is tested before each step: 1000 steps are still taken, and a chain that needs
        // one more gives a root without a face. Strands rooted on one another in a circle end here
        // too.
        if (link == MaximumChainLength) return {NoRootFace, {}};
        root = rootOf(root.faceIndex);
    }
    return root;
}

/// The coordinates of the roots of the strands from `firstStrand` on, among which their base strands must be.
void GetPolygonRootCoordinates(const IPolygonMeshSA& mesh, int channel, Span<const SurfacePosition> roots,
                               int firstStrand, Vector3f* result) {
    const auto rootOf = [&](int strand) {
        // The span begins at firstStrand: with firstStrand 100 and 50 roots, base strand 120 reads
        // roots[20], while 99 and 150 throw.
        if (strand < firstStrand || strand - firstStrand >= roots.size()) {
            QV_THROW(Logic, "localResultIndex >= 0 && localResultIndex < count");
        }
        return roots[strand - firstStrand];
    };
    auto meshRoots = Core::Array<SurfacePosition>::Uninitialized(roots.size());
    ForEachElement(roots.size(), [&](int i) { meshRoots[i] = FollowChain(roots[i], rootOf); });

    // Zeroed beforehand, so that an entry the mesh does not write reads as zero and not as what
    // the caller's buffer held.
    FillElements(result, roots.size(), Vector3f());
    Geometry::PolygonMeshBase::From(mesh).GetTextureCoordinates(Span<const SurfacePosition>(meshRoots), channel,
                                                                result);
}

/// The index of the first guide of a strand, or -1.
int FindFirstGuide(Span<const GuideDependency2> list, const IHair& guides) {
    if (list.empty()) return -1;
    int guide = static_cast<int>(list.front().guideIndex);
    // Where the guides carry ids, the stored number is an id and is translated into a strand
    // index; otherwise it is the index itself. The range test below covers both cases.
    if (guides.HasStrandIds()) guides.GetStrandIndices(&list.front().guideIndex, 1, &guide);
    return guide >= 0 && guide < guides.GetStrandCount() ? guide : -1;
}

}  // namespace

// Follows the strand's chain to a triangle and interpolates the corner coordinates there. The
// cache remembers only the triangle, neither mesh nor channel, so one cache must serve a single
// mesh and channel. Whatever leads to no triangle gives zero.
Vector3f HairBaseSA::GetStrandTextureCoordinate(const IPolygonMeshSA& mesh, int meshChannel, int strandIndex,
                                                TriangleCornerCache& cache) const {
    // An index outside the roots gives a root without a face, which ends the chain, where the
    // polygon lookup above throws.
    const auto rootOf = [roots = ReadSurfaceDependencies()](int strand) {
        return strand >= 0 && strand < roots.size() ? roots[strand] : MeshSurfacePosition{NoRootFace, {}};
    };
    const MeshSurfacePosition root = FollowChain(rootOf(strandIndex), rootOf);
    if (root.faceIndex < 0) return {};

    // Triangle and channel are checked only when the triangle changes, as a cached one passed when
    // it was loaded. A failed check leaves the cache as it was.
    if (root.faceIndex != cache.triangleIndex) {
        if (root.faceIndex >= mesh.GetTriangleCount()) return {};
        if (meshChannel < 0 || meshChannel >= mesh.GetTextureChannelCount()) return {};
        std::ranges::copy(mesh.GetTriangleTextureCoordinates(meshChannel, root.faceIndex), cache.corners);
        cache.triangleIndex = root.faceIndex;
    }
    return root.Interpolate(cache.corners);
}

// Writes result[0] for firstStrand and so on. Polygon roots take precedence over triangle roots. A
// false return comes before anything is written.
bool HairBaseSA::GetDistributionMeshTextureCoordinates(const IPolygonMeshSA& mesh, int meshChannel, int firstStrand,
                                                       int count, Vector3f* result) const {
    if (meshChannel < 0 || !mesh.HasTextureChannel(meshChannel)) return false;
    if (usesSurfaceDependency2_) {
        const Span<const SurfacePosition> roots = ReadSurfaceDependencies2();
        if (!IsRangeInside(firstStrand, count, roots.size())) return false;
        // Only the requested roots are passed on, so a base strand outside the requested range
        // makes this throw. The triangle lookup below reads all roots and has no such condition.
        if (count > 0)
            GetPolygonRootCoordinates(mesh, meshChannel, roots.subspan(firstStrand, count), firstStrand, result);
        return true;
    }

    if (!usesSurfaceDependency_ || !IsWellFormedRange(firstStrand, count)) return false;
    const auto lookUp = [&](int first, int last) {
        // Each block of strands has its own cache, so threads share none, and neighbours on the
        // same triangle load its corners once.
        TriangleCornerCache cache;
        for (int i = first; i < last; ++i) {
            result[i] = GetStrandTextureCoordinate(mesh, meshChannel, firstStrand + i, cache);
        }
    };
    ParallelFor(0, count, lookUp, count >= MinimumParallelCount);
    return true;
}

// Hair channel 0 takes the mesh's starting channel: with 3 mesh channels and a start of 1, hair
// channels 0 and 1 come from mesh channels 1 and 2. A mesh with no channel from the start on
// leaves the hair with none.
bool HairBaseSA::SetAllTextureCoordinatesFromDistributionMesh(const IPolygonMeshSA& mesh) {
    if (!usesSurfaceDependency_ && !usesSurfaceDependency2_) return false;
    const int firstMeshChannel = GetTextureChannelStartingIndex();
    const int channelCount = std::max(mesh.GetTextureChannelCount() - firstMeshChannel, 0);
    SetTextureCoordinateChannelCount(channelCount);

    for (int channel = 0; channel < channelCount; ++channel) {
        const int meshChannel = firstMeshChannel + channel;
        const Span<Vector3f> coordinates = WriteTextureCoordinates(channel, PerStrand);
        // A channel that the mesh lacks is filled with zeros and keeps its place, so the numbers
        // of later channels do not shift.
        if (!mesh.HasTextureChannel(meshChannel)) {
            FillElements(coordinates.data(), coordinates.size(), Vector3f());
        } else if (!GetDistributionMeshTextureCoordinates(mesh, meshChannel, 0, coordinates.size(),
                                                          coordinates.data())) {
            // The new channel count and the channels filled so far remain after a failure.
            return false;
        }
    }
    return true;
}

bool HairBaseSA::SetTextureCoordinatesFromDistributionMesh(const IPolygonMeshSA* mesh, int meshChannel,
                                                           int hairChannel) {
    std::vector<Vector3f> scratch;
    return SetTextureCoordinatesFromDistributionMesh(mesh, meshChannel, hairChannel, scratch);
}

// Looks up all strands into scratch first, so a failed lookup leaves the hair's channels
// untouched. A caller that passes the same vector again spares the allocation.
bool HairBaseSA::SetTextureCoordinatesFromDistributionMesh(const IPolygonMeshSA* mesh, int meshChannel, int hairChannel,
                                                           std::vector<Vector3f>& scratch) {
    if (!mesh || !usesSurfaceDependency_ || !IsWellFormedRange(hairChannel, 1)) return false;
    const int strandCount = GetStrandCount();
    scratch.resize(strandCount);
    if (!GetDistributionMeshTextureCoordinates(*mesh, meshChannel, 0, strandCount, scratch.data())) return false;

    // The count only grows: a hair with 1 channel that is given channel 3 gets 4, and one with 6
    // keeps 6.
    SetTextureCoordinateChannelCount(std::max(GetTextureCoordinateChannelCount(), hairChannel + 1));
    return SetTextureCoordinates(hairChannel, 0, strandCount, scratch.data(), PerStrand);
}

// Takes the first source that applies: the hair's own channel, the mesh at the roots, the first
// guide of each strand, and last the root positions. A count of -1 means all strands from
// firstStrand on.
bool HairBaseSA::GetTextureCoordinates(const IPolygonMeshSA* mesh, const IHair* guides, Vector3f* result,
                                       int channelIndex, int firstStrand, int count) const {
    if (channelIndex < 0 || firstStrand < 0) return false;
    if (count == -1) count = GetStrandCount() - firstStrand;
    if (!IsRangeInside(firstStrand, count, GetStrandCount())) return false;

    if (channelIndex < GetTextureCoordinateChannelCount()) {
        return GetTextureCoordinates(channelIndex, firstStrand, count, result, PerStrand);
    }
    // The channel number is used on the mesh as it is, without the starting index that shifts it
    // when all channels are set.
    if (mesh && mesh->HasTextureChannel(channelIndex) && (usesSurfaceDependency_ || usesSurfaceDependency2_)) {
        if (!usesSurfaceDependency2_) {
            return GetDistributionMeshTextureCoordinates(*mesh, channelIndex, firstStrand, count, result);
        }
        std::vector<SurfacePosition> roots(count);
        if (!GetSurfaceDependencies2Impl(firstStrand, count, roots.data())) return false;
        FillElements(result, count, Vector3f());
        Geometry::PolygonMeshBase::From(*mesh).GetTextureCoordinates(Span<const SurfacePosition>(roots), channelIndex,
                                                                     result);
        return true;
    }
    if (guides && usesGuideDependency_) {
        const GuideLists lists = ReadGuideLists();
        for (int i = 0; i < count; ++i) {
            // Zero stays for a strand without a usable guide.
            result[i] = {};
            const int guide = FindFirstGuide(lists[firstStrand + i], *guides);
            if (guide < 0) continue;
            if (count == 1) {
                // The guide is asked with no guides of its own, so the recursion ends after one
                // level.
                dynamic_cast<const HairBaseSA&>(*guides).GetTextureCoordinates(mesh, nullptr, result, channelIndex,
                                                                               guide, 1);
            } else {
                guides->GetTextureCoordinates(channelIndex, guide, 1, &result[i], PerStrand);
            }
        }
        return true;
    }

    // Root positions in object space depend on the strand frames, so these are brought up to date
    // with the mesh first. The false leaves the vertices in their present space.
    if (GetVertexCount() == 0) return false;
    ValidateStrandToObjectTransformsImpl(mesh, false);
    return GetRootPositionsInObjectSpace(firstStrand, count, result);
}

}  // namespace Quorvel::Plumara
