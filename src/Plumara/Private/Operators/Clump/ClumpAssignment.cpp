// Matching the strands of a target hair to the recorded clumps.

#include <unordered_map>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Strands/StrandFactor.h"

namespace Quorvel::Plumara {

using namespace Clumping;

namespace {

/// That of a strand's base strand, else its value in the region channel; -1 without either.
Vector3f GetHairRegionValue(const IHair& hair, int strand, const StrandFactor& regionChannel) {
    // A base strand takes precedence over the channel. The fallback of -1 differs from the 0 that
    // GetRootRegion gives a root without a region.
    if (const std::uint32_t base = GetBaseStrandId(hair, strand); base != NoBaseStrand) return ToRegion(base);
    return Vector3f::Filled(regionChannel.HasChannel() ? regionChannel.Channel(strand) : -1);
}

/// Strands that share one of their first guides are not on different sides of a parting.
bool HasSameGuideIndex(const GuideDependency& a, const GuideDependency& b) {
    // Unused slots are skipped, or two strands with few guides would match through their empty
    // slots. Guides 4 and 7 match 7 and 9 through 7.
    return std::ranges::any_of(a.guideIndices, [&](int guide) {
        return guide != GuideDependency::NoGuide && std::ranges::count(b.guideIndices, guide) > 0;
    });
}

// Also false for an empty list, so a clumper without recorded ids does not match by them.
bool HasAnyBaseStrand(Span<const std::uint32_t> ids) {
    return std::ranges::any_of(ids, [](std::uint32_t id) { return id != NoBaseStrand; });
}

}  // namespace

/// Chooses, among the recorded roots near a target strand, the one whose clump it joins.
class Clumper::TargetMatcher {
public:
    /// `centerStrands` may be empty when they could not be found.
    TargetMatcher(const Clumper& clumper, const IHair& hair, Span<const int> centerStrands, const IPolygonMeshSA* mesh)
        : clumper_(clumper),
          hair_(hair),
          centerStrands_(centerStrands),
          guideLists_(hair.ReadGuideLists()),
          channel_(hair, mesh, {}, clumper.regionChannel_),
          hasRegions_(HasAnyBaseStrand(clumper.rootBaseStrandIds_) ||
                      (channel_.HasChannel() && !centerStrands.empty())),
          respectsParts_(clumper.Get<bool>(RespectHairParts) && hair.HasGuideDependency()) {
        // Leaving the map empty switches off everything that follows guides: PreferGuideClump then
        // returns its argument and ForEachBlend visits nothing.
        if (clumper.Get<int>(ClumpCreateMethod) != FromGuides || !hair.HasGuideDependency()) return;
        const Span<const int> guideIds = clumper.GetArray<int>(ClumpCenterGuideIds);
        // The id list and the clump count may differ in length, so only the common part is read.
        // If two clumps name the same guide, the lower clump index keeps it.
        for (int clump = 0; clump < std::min(guideIds.size(), clumper.GetClumpCount()); ++clump)
            if (guideIds[clump] != NoGuide) clumpOfGuide_.try_emplace(guideIds[clump], clump);
    }

    /// Whether strands join the clumps of their first guides.
    bool FollowsGuides() const { return !clumpOfGuide_.empty(); }

    // A region or parting test may reject the nearest root, so it needs further candidates to try.
    // Without such tests only the first is read.
    int GetCandidateCount() const {
        return hasRegions_ || respectsParts_ ? clumper_.Get<int>(MaximumClosestRegionClumpCandidates) : 1;
    }

    /// That of the nearest root in the strand's region, else on its side of the partings, else of the nearest root.
    int FindClump(int strand, const NearestPoints& nearestRoots) const {
        // The searches run from strict to loose, each only if the one before found no root. A
        // strand whose region or side has no root among the candidates therefore still gets the
        // nearest one.
        int root = -1;
        if (hasRegions_) {
            const Vector3f region = GetHairRegionValue(hair_, strand, channel_);
            root =
                nearestRoots.FindFirst(strand, [&](int r) { return clumper_.IsSameRegion(GetRootRegion(r), region); });
        }
        if (root < 0 && respectsParts_) {
            const GuideDependency guides = GetGuides(strand);
            // The recorded root is not a strand of this hair and has no guides here, so the strand
            // at the centre of its clump stands for it.
            root = nearestRoots.FindFirst(
                strand, [&](int r) { return HasSameGuideIndex(GetGuides(GetCenterStrand(r)), guides); });
        }
        if (root < 0) root = nearestRoots[strand][0];
        // The result can be NoClump even when a root was found, since a recorded root may itself
        // have no clump.
        return root < 0 ? NoClump : clumper_.rootClosestClumpIndices_[root];
    }

    /// A clumped strand whose first guide has a clump belongs to that one, wherever its root is.
    int PreferGuideClump(int strand, int clump) const {
        // NoClump is kept, so that a strand without a usable root stays unclumped even if its
        // guide has a clump. Otherwise, with clump 3 by place and a first guide whose clump is 5,
        // the result is 5.
        if (clump == NoClump || clumpOfGuide_.empty()) return clump;
        const int own = FindClumpOfGuide(GetGuides(strand).guideIndices[0]);
        return own == NoClump ? clump : own;
    }

    /// Calls `visit(clump, weight)` for each other clump that draws a strand of `clump`: that of another of its guides
    /// whose centre is nearly as near to the strand's root as the nearest of them, as where rounding settles which of
    /// two guides the strand follows first. The weights are the shares of the strand's clumped shape that they give;
    /// the rest is that of its own clump.
    template <class Visit>
    void ForEachBlend(int strand, int clump, const Vector3f& root, Span<const Vector3f> centers, Visit visit) const {
        if (clump == NoClump || clumpOfGuide_.empty() || !root.IsFinite()) return;
        const Span<const GuideDependency2> guides = guideLists_[strand];
        // Only a strand that is in the clump of its first guide is blended.
        if (guides.empty() || FindClumpOfGuide(guides[0].guideIndex) != clump) return;
        const auto distanceTo = [&](int other) { return Distance(root, centers[other]); };
        // The nearest centre has to be known before any strength is computed, since each strength
        // is relative to it; hence separate passes over the guides.
        float nearest = distanceTo(clump);
        for (const GuideDependency2& guide : guides.subspan(1))
            if (const int other = FindClumpOfGuide(guide.guideIndex); other != NoClump)
                nearest = std::min(nearest, distanceTo(other));
        const auto strengthOf = [&](int other) { return GetClumpBlendStrength(distanceTo(other), nearest, root); };

        // The strand's own clump counts from the start. With strength 1 for it and 0.5 for one
        // other, the total is 1.5: the other is visited with 1/3 and the own clump keeps 2/3.
        float own = strengthOf(clump), total = own;
        for (const GuideDependency2& guide : guides.subspan(1))
            if (const int other = FindClumpOfGuide(guide.guideIndex); other != NoClump) {
                const float strength = strengthOf(other);
                total += strength;
                // Each clump in the map has one guide, so this happens only when the list repeats
                // the first guide.
                if (other == clump) own += strength;
            }
        // With no strength of its own, or none from another clump, the strand stays wholly in its
        // clump. The negated comparison also catches NaN.
        if (!(own > 0) || own == total) return;
        for (const GuideDependency2& guide : guides.subspan(1))
            if (const int other = FindClumpOfGuide(guide.guideIndex); other != NoClump && other != clump)
                if (const float strength = strengthOf(other); strength > 0) visit(other, strength / total);
    }

private:
    // Indices that come as int are converted to unsigned and back here without changing, so a
    // negative marker is looked up as itself.
    int FindClumpOfGuide(std::uint32_t guide) const {
        const auto found = clumpOfGuide_.find(static_cast<int>(guide));
        return found == clumpOfGuide_.end() ? NoClump : found->second;
    }

    /// The strand at the centre of a root's clump, or -1.
    int GetCenterStrand(int root) const {
        // The centre strands are either empty or hold one entry for each clump, which makes the
        // clump index valid here.
        const int clump = clumper_.rootClosestClumpIndices_[root];
        return clump == NoClump || centerStrands_.empty() ? -1 : centerStrands_[clump];
    }

    // GetCenterStrand may give -1, which is turned into an empty list instead of being used as an
    // index.
    GuideDependency GetGuides(int strand) const {
        return GuideDependency::FromList(strand < 0 ? Span<const GuideDependency2>() : guideLists_[strand]);
    }

    // The order of precedence is that of GetHairRegionValue, but the channel is read at the centre
    // strand of the root's clump, because the channel has values for strands of this hair only.
    Vector3f GetRootRegion(int root) const {
        const std::vector<std::uint32_t>& ids = clumper_.rootBaseStrandIds_;
        if (!ids.empty() && ids[root] != NoBaseStrand) return ToRegion(ids[root]);
        const int center = GetCenterStrand(root);
        return Vector3f::Filled(channel_.HasChannel() && center >= 0 ? channel_.Channel(center) : 0);
    }

    // The clumper, the hair and the centre strands are borrowed: they must outlive the matcher,
    // and the list of centre strands must not be resized meanwhile. Members are initialized in the
    // order of declaration, and hasRegions_ reads channel_, so channel_ has to stay before it.
    const Clumper& clumper_;
    const IHair& hair_;
    Span<const int> centerStrands_;
    GuideLists guideLists_;
    StrandFactor channel_;
    bool hasRegions_;
    bool respectsParts_;
    std::unordered_map<int, int> clumpOfGuide_;
};

// Finds for each clump the strand of this hair nearest to its recorded centre, preferring one of
// the same region. A list of the right length counts as done and is kept. On failure the list is
// left empty, which TargetMatcher accepts. Two clumps may get the same strand.
bool Clumper::ValidateClumpHairIndices(const IHair& hair, TargetHairContext& context,
                                       const IPolygonMeshSA* mesh) const {
    if (std::ssize(context.clumpHairIndices_) == GetClumpCount()) return true;
    context.clumpHairIndices_.clear();
    if (GetClumpCount() == 0) return true;
    if (hair.GetStrandCount() == 0) return false;

    // Centres and strands are compared as points of the same matching space, so both have to be
    // located there.
    const auto centers = GetMatchingSpace().Locate(clumpSurfacePositions_, mesh);
    const auto strands = GetMatchingSpace().Locate(hair);
    if (!centers || !strands) return false;

    const bool hasRegions = HasAnyBaseStrand(clumpCenterBaseStrandIds_);
    // The points searched are the strands and the queries are the clump centres, the reverse of
    // the search for roots in ValidateTargetHairRootClumpIndices.
    const NearestPoints nearest(*strands, *centers, hasRegions ? Get<int>(MaximumClosestRegionClumpCandidates) : 1);
    const StrandFactor channel(hair, mesh, {}, regionChannel_);
    for (int clump = 0; clump < GetClumpCount(); ++clump) {
        int strand = -1;
        if (hasRegions) {
            const std::uint32_t base = clumpCenterBaseStrandIds_[clump];
            const Vector3f region = base == NoBaseStrand ? Vector3f() : ToRegion(base);
            strand = nearest.FindFirst(
                clump, [&](int s) { return IsSameRegion(GetHairRegionValue(hair, s, channel), region); });
        }
        // Each clump must add exactly one entry, as the list is indexed by clump. Without any near
        // strand it is strand 0, which exists because an empty hair has returned above.
        context.clumpHairIndices_.push_back(strand >= 0 ? strand : std::max(nearest[clump][0], 0));
    }
    return true;
}

// Assigns a clump to each strand once per context: first by the nearest suitable recorded root,
// then by the strand's first guide where clumps follow guides. Blends and clump bounds are derived
// from the result.
void Clumper::ValidateTargetHairRootClumpIndices(const IHair& hair, TargetHairContext& context,
                                                 const IPolygonMeshSA* mesh) {
    const int strandCount = hair.GetStrandCount();
    // MeasureClumps reads the first recorded root, so an empty list must not get past here.
    if (!context.targetHairClumpIndices_.empty() || rootSurfacePositions_.empty() || strandCount == 0) return;
    const MatchingSpace space = GetMatchingSpace();
    const auto recordedPoints = space.Locate(rootSurfacePositions_, mesh);
    if (!recordedPoints) return;
    // Has to come before the matcher, which views this list. After a failure, matching goes on
    // without the centre strands: partings and channel regions then have no effect, and the
    // nearest root decides.
    if (!ValidateClumpHairIndices(hair, context, mesh)) QV_LOG_WARNING("Cannot validate clump hair indices");

    const std::vector<Vector3f> roots = GetRootPoints(hair);
    // With a texture channel, nearness is measured between texture coordinates. The root points
    // are still needed for the finiteness check and for the bounds.
    const std::vector<Vector3f> coordinates =
        space.textureChannel ? hair.GetStrandTextureCoordinates(*space.textureChannel) : std::vector<Vector3f>();
    const TargetMatcher matcher(*this, hair, context.clumpHairIndices_, mesh);
    const NearestPoints nearestRoots(*recordedPoints, space.textureChannel ? coordinates : roots,
                                     matcher.GetCandidateCount());

    // Keeps the clump found by root position apart from the one preferred by guide, since the
    // bounds are measured from the former.
    std::vector<int> clumpsByPlace(strandCount);
    // Sized before the parallel loop, in which each strand writes only its own elements and so
    // needs no lock.
    context.targetHairClumpIndices_.resize(strandCount);
    // Blends of an earlier assignment would refer to other strands. Empty starts mean that no
    // strand is blended, which is also the outcome if the places below cannot be found.
    context.blendStarts_.clear();
    context.blends_.clear();
    ParallelForEach(0, strandCount, [&](int strand) {
        clumpsByPlace[strand] = roots[strand].IsFinite() ? matcher.FindClump(strand, nearestRoots) : NoClump;
        context.targetHairClumpIndices_[strand].clumpIndex = matcher.PreferGuideClump(strand, clumpsByPlace[strand]);
    });
    if (matcher.FollowsGuides()) {
        const auto centers = space.Locate(clumpSurfacePositions_, mesh);
        const auto places = space.LocateRoots(hair, mesh);
        if (centers && places) FindBlends(matcher, *places, *centers, context);
    }
    // The cast throws std::bad_cast for a hair that is not a HairBaseSA.
    MeasureClumps(dynamic_cast<const HairBaseSA&>(hair), roots, clumpsByPlace, mesh);
}

// Stores the blends of all strands in one array, with those of a strand from starts[strand] up to
// starts[strand + 1]. One pass counts them, a running sum turns the counts into starts, and a
// second pass fills the array.
void Clumper::FindBlends(const TargetMatcher& matcher, Span<const Vector3f> roots, Span<const Vector3f> centers,
                         TargetHairContext& context) {
    const Span<const StrandClumpAssociation> associations = context.targetHairClumpIndices_;
    if (roots.size() != associations.size()) return;
    std::vector<int>& starts = context.blendStarts_;
    starts.assign(associations.size() + 1, 0);
    ParallelForEach(0, associations.size(), [&](int strand) {
        // Counting one place further on leaves starts[0] at 0, and each strand still writes an
        // element of its own.
        matcher.ForEachBlend(strand, associations[strand].clumpIndex, roots[strand], centers,
                             [&](int, float) { ++starts[strand + 1]; });
    });
    // Counts of 2, 0 and 1 become starts of 0, 2, 2 and 3: strand 0 has entries 0 and 1, strand 1
    // has none, strand 2 has entry 2.
    for (size_t strand = 1; strand < starts.size(); ++strand) starts[strand] += starts[strand - 1];
    if (starts.back() == 0) return starts.clear();

    context.blends_.resize(starts.back());
    // Must make the same visits as the counting pass, or a strand would write into the range of
    // the next one. The ranges do not overlap, so the strands can run in parallel.
    ParallelForEach(0, associations.size(), [&](int strand) {
        int next = starts[strand];
        matcher.ForEachBlend(strand, associations[strand].clumpIndex, roots[strand], centers,
                             [&](int clump, float weight) {
                                 context.blends_[next++] = {{clump, NoStem}, weight};
                             });
    });
}

// Collects, for each clump, where its roots lie in the plane of the first two axes of a frame at
// the clump's centre. Needs at least one recorded root.
void Clumper::MeasureClumps(const HairBaseSA& hair, Span<const Vector3f> roots, Span<const int> clumps,
                            const IPolygonMeshSA* mesh) {
    // The first recorded root decides for all of them whether they were recorded on a mesh or in
    // object space.
    const bool isOnMesh = mesh && rootSurfacePositions_[0].faceIndex != ObjectSpaceFace;
    std::vector<Xform3f> frames;
    for (const MeshSurfacePosition& center : clumpSurfacePositions_) {
        // A centre that is not on a triangle of this mesh gets the identity frame, so its roots
        // are measured from the origin along x and y.
        frames.push_back(isOnMesh && IsRootedOnMesh(center, mesh->GetTriangleCount())
                             ? hair.GetStrandTransform(*mesh, center.faceIndex, center.barycentricCoordinate)
                             : Xform3f::Identity());
    }

    // Starts afresh, so bounds from a hair measured earlier do not mix with these.
    clumpBounds_.assign(GetClumpCount(), {});
    for (int strand = 0; strand < roots.size(); ++strand) {
        // NoClump is no valid index. Skipping it also leaves out strands whose root is not finite,
        // as they were given NoClump.
        if (clumps[strand] == NoClump) continue;
        const Xform3f& frame = frames[clumps[strand]];
        // The part along the third axis is dropped: with a frame at (1, 0, 0) and unrotated axes,
        // a root at (3, 2, 5) counts as (2, 2).
        const Vector3f offset = roots[strand] - frame.translation();
        clumpBounds_[clumps[strand]] += Vector2f(Dot(offset, frame.column(0)), Dot(offset, frame.column(1)));
    }
}

}  // namespace Quorvel::Plumara
