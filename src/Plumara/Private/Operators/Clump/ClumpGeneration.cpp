// Making and deleting clumps.

#include <algorithm>
#include <numeric>
#include <set>

#include "NativeTools/Log.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {

using namespace Clumping;

namespace {

// Goes into the random context together with the operator type and the seed. Keep the value, since
// another one can make an unchanged seed pick other centres.
constexpr std::uint16_t CenterStream = 0;

// The generators ask this before they clear anything, so a missing mesh costs a warning and leaves
// the present clumps as they are.
bool CheckMesh(const IPolygonMeshSA* mesh) {
    if (!mesh) QV_LOG_WARNING("Clumping requires a distribution mesh");
    return mesh != nullptr;
}

/// The strands by `getKey(strand)`.
template <class GetKey>
auto GroupStrands(Span<const int> strands, GetKey getKey) {
    // An ordered map, so groups come out by ascending key and the clumps made from them are
    // numbered in that order. Within a group the strands keep the order of the list.
    std::map<decltype(getKey(0)), std::vector<int>> groups;
    for (const int strand : strands) groups[getKey(strand)].push_back(strand);
    return groups;
}

/// Drops the entries that are marked. A list that is not in use stays empty.
template <class T>
void EraseMarked(std::vector<T>& values, const std::vector<bool>& isMarked) {
    // `kept` never passes `i`, so compacting in place overwrites no value that is still to be
    // read. Values {a, b, c} with marks {false, true} become {a, c}: the third has no mark and
    // stays.
    size_t kept = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (i >= isMarked.size() || !isMarked[i]) values[kept++] = values[i];
    values.resize(kept);
}

// Entry i of the result belongs to `indices[i]`, so a position in it has to go back through the
// index list to become a clump number.
template <class T>
std::vector<T> Pick(const std::vector<T>& values, Span<const int> indices) {
    std::vector<T> picked;
    for (const int index : indices) picked.push_back(Span(values)[index]);
    return picked;
}

}  // namespace

/// The region of each candidate centre and of each new root; empty when there are none.
struct Clumper::Regions {
    // `centers` follows the candidate list, not the clump numbers, and `roots` starts at the first
    // new root instead of root 0.
    std::vector<Vector3f> centers, roots;
    /// A root without a centre in its region joins no clump, instead of the nearest.
    bool isStrict = false;
};

// Records the roots as unclumped first, then makes up to `count` centres and lets the new roots
// join them. A count of 1 ignores the seed and takes the strand nearest to the average root. With
// a count of zero or less no centre is drawn and the roots stay unclumped.
void Clumper::GenerateRandomClumps(const IHair& hair, int count, int seed, const std::vector<int>* strands,
                                   const IPolygonMeshSA* mesh) {
    if (!CheckMesh(mesh) || !PrepareForClumping(hair, strands, mesh)) return;
    const int firstRoot = AddRoots(hair, GetRecordedStrands(hair, strands));
    std::vector<int> candidates = GetStrandIndicesSet(hair, strands), newClumps;
    if (candidates.empty()) return;

    if (count == 1) {
        newClumps.push_back(AddClumpCenterFromStrandSet(hair, candidates));
    } else {
        // In the order of their ids, so that a seed picks the same strands however the hair is ordered.
        if (!strands) std::ranges::sort(candidates, {}, [ids = StrandKeys(hair)](int strand) { return ids[strand]; });
        UniformRandomGenerator random(MakeRandomContext(OperatorType::Clump, CenterStream, seed));
        const UniformIntDistribution draw = random.CreateUniformIntDistribution(static_cast<int>(candidates.size()));
        std::vector<bool> isUsed(candidates.size());
        // The second condition makes the loop end: while there are fewer clumps than candidates,
        // some candidate is still unused. With no earlier clumps, 3 candidates and a count of 5
        // give 3 clumps.
        while (std::ssize(newClumps) < count && GetClumpCount() < std::ssize(candidates)) {
            const int candidate = draw.GetNextValue();
            // A repeated draw adds nothing, so no candidate entry becomes the centre of two new
            // clumps.
            if (!isUsed[candidate])
                newClumps.push_back(AddClumpCenterFromObjectCoordinate(hair, candidates[candidate]));
            isUsed[candidate] = true;
        }
    }
    // Passing the new clumps keeps these roots from joining clumps that survived on other strands.
    UpdateGuideClumpClosestClumpIndices(hair, firstRoot, mesh, &newClumps);
}

// Makes one clump per strand group, centred on the member nearest to the group's average root.
// Roots get their clump from their group directly, so distance and regions play no part here.
void Clumper::GenerateClumpsFromStrandGroups(const IHair& hair, const std::vector<int>* strands,
                                             const IPolygonMeshSA* mesh) {
    if (!CheckMesh(mesh) || !PrepareForClumping(hair, strands, mesh)) return;
    const StrandGroupApplicationTester tester(hair);
    const auto getGroup = [&](int strand) { return tester.GetStrandGroup(strand); };

    std::map<int, int> clumpOfGroup;
    for (const auto& [group, members] : GroupStrands(GetStrandIndicesSet(hair, strands), getGroup))
        clumpOfGroup[group] = AddClumpCenterFromStrandSet(hair, members);

    // Centres were chosen from all listed strands, while roots are recorded for the filtered ones.
    // The filter only removes strands, so each recorded strand's group already has an entry in
    // `clumpOfGroup`.
    const std::vector<int> recorded = GetRecordedStrands(hair, strands);
    int root = AddRoots(hair, recorded);
    // Relies on `AddRoots` appending in the order of `recorded`, so that `root` and `strand`
    // advance together.
    for (const int strand : recorded) rootClosestClumpIndices_[root++] = clumpOfGroup[getGroup(strand)];
}

// Groups strands by the first guide in their list and makes a clump for each such guide, then adds
// clumps for further guides that blend into those strands. The dependency check comes before
// `PrepareForClumping`, so hair without guide dependencies keeps its clumps.
void Clumper::GenerateClumpsFromGuides(const IHair& hair, const IHair& guides, const std::vector<int>* strands,
                                       const IPolygonMeshSA* mesh) {
    if (!CheckMesh(mesh)) return;
    if (!hair.HasGuideDependency()) {
        QV_LOG_WARNING("Hair does not keep guide dependencies, cannot clump it to guides");
        return;
    }
    if (!PrepareForClumping(hair, strands, mesh)) return;
    const int firstRoot = AddRoots(hair, GetRecordedStrands(hair, strands));

    const GuideLists lists = hair.ReadGuideLists();
    // Strands without guides share the key `StrandIdInvalid` and so end up in one group. The key
    // is a strand id, not a position in `guides`, hence the lookup by key below.
    const auto getFirstGuide = [&](int strand) {
        return lists[strand].empty() ? StrandIdInvalid : lists[strand][0].guideIndex;
    };
    const std::vector<int> listed = GetStrandIndicesSet(hair, strands);
    for (const auto& [guideId, members] : GroupStrands(listed, getFirstGuide)) {
        const int guide = FindStrandByKey(guides, guideId);
        // A guide that is not found is replaced by the member nearest to the group's average root,
        // so the group still gets its clump.
        const int clump =
            guide >= 0 ? AddClumpCenterFromObjectCoordinate(guides, guide) : AddClumpCenterFromStrandSet(hair, members);
        SetCenterGuideId(clump, static_cast<int>(guideId));
    }
    // Roots join the clumps of first guides alone, as if the others were not there.
    const int firstClumps = GetClumpCount();
    // Blending clumps are appended, so the numbers below `firstClumps` are exactly the clumps that
    // existed before this call.
    if (AddBlendingGuideClumps(hair, guides, listed, mesh) == 0)
        return UpdateGuideClumpClosestClumpIndices(hair, firstRoot, mesh);
    std::vector<int> clumps(firstClumps);
    std::iota(clumps.begin(), clumps.end(), 0);
    UpdateGuideClumpClosestClumpIndices(hair, firstRoot, mesh, &clumps);
}

// Returns the number of clumps added, which is 0 when the roots of the hair or the guides cannot
// be located. Call it after the first guides have their clumps and ids, because those ids tell
// which guides to leave out.
int Clumper::AddBlendingGuideClumps(const IHair& hair, const IHair& guides, Span<const int> strands,
                                    const IPolygonMeshSA* mesh) {
    const MatchingSpace space = GetMatchingSpace();
    const auto places = space.LocateRoots(hair, mesh), guidePoints = space.LocateRoots(guides, mesh);
    if (!places || !guidePoints) return 0;
    const std::vector<Vector3f>& roots = *places;

    std::map<std::uint32_t, int> guideOfId;
    const StrandKeys ids(guides);
    // If two guides share an id, `try_emplace` keeps the first.
    for (int guide = 0; guide < guides.GetStrandCount(); ++guide) guideOfId.try_emplace(ids[guide], guide);
    const Span<const int> clumpGuides = GetArray<int>(ClumpCenterGuideIds);
    const std::set<int> hasClump(clumpGuides.begin(), clumpGuides.end());

    // As `Apply` blends them: those of the strand's guides whose roots are nearly as near as the nearest of them.
    std::set<std::uint32_t> blending;
    const GuideLists lists = hair.ReadGuideLists();
    for (const int strand : strands) {
        const Span<const GuideDependency2> list = lists[strand];
        const auto distanceTo = [&](const GuideDependency2& entry) {
            const auto found = guideOfId.find(entry.guideIndex);
            // An unknown guide counts as infinitely far, so it cannot displace a known one as the
            // nearest.
            return found == guideOfId.end() ? INFINITY : Distance(roots[strand], (*guidePoints)[found->second]);
        };
        // A single guide leaves nothing to blend with, and a root that is not finite gives no
        // usable distances.
        if (list.size() < 2 || !roots[strand].IsFinite()) continue;
        float nearest = INFINITY;
        for (const GuideDependency2& entry : list) nearest = std::min(nearest, distanceTo(entry));
        const auto draws = [&](const GuideDependency2& entry) {
            return GetClumpBlendStrength(distanceTo(entry), nearest, roots[strand]) > 0;
        };
        // When the first guide itself has no strength at this root, the strand asks for no further
        // clumps.
        if (!draws(list[0])) continue;
        for (const GuideDependency2& entry : list.subspan(1))
            if (!hasClump.contains(static_cast<int>(entry.guideIndex)) && draws(entry))
                blending.insert(entry.guideIndex);
    }
    // Centres are added after the scan, from a set: a guide wanted by many strands gets one clump,
    // and the new clumps are numbered by ascending guide id.
    for (const std::uint32_t id : blending)
        SetCenterGuideId(AddClumpCenterFromObjectCoordinate(guides, guideOfId.at(id)), static_cast<int>(id));
    return static_cast<int>(blending.size());
}

// Groups the strands by their nearest external root. The centre is the member nearest to that
// root, so it lies on this hair, while the recorded id is the external strand's. An external
// strand that is nearest to no listed strand makes no clump.
void Clumper::GenerateClumpsFromExternalStrands(const IHair& hair, const IHair& external,
                                                const std::vector<int>* strands, const IPolygonMeshSA* mesh) {
    if (!CheckMesh(mesh) || !PrepareForClumping(hair, strands, mesh)) return;
    const int firstRoot = AddRoots(hair, GetRecordedStrands(hair, strands));
    // By now the old clumps have been cleared and the roots recorded, so without external strands
    // the hair stays unclumped.
    if (external.GetStrandCount() == 0) return;

    const std::vector<Vector3f> externalRoots = GetRootPoints(external);
    // The queries cover the whole hair, not just the listed strands, so the result can be indexed
    // by strand number.
    const NearestPoints nearest(externalRoots, GetRootPoints(hair));
    const StrandKeys ids(external);
    for (const auto& [leader, members] :
         GroupStrands(GetStrandIndicesSet(hair, strands), [&](int s) { return nearest[s][0]; }))
        if (leader >= 0)
            SetCenterGuideId(AddClumpCenterFromObjectCoordinate(hair, members, externalRoots[leader]),
                             static_cast<int>(ids[leader]));
    UpdateGuideClumpClosestClumpIndices(hair, firstRoot, mesh);
}

// Clears before it looks at the strand count, so hair without strands loses its earlier clumps
// even though nothing new is made.
bool Clumper::PrepareForClumping(const IHair& hair, const std::vector<int>* strands, const IPolygonMeshSA* mesh) {
    ClearPreviousClumpsForHair(hair, strands, mesh);
    if (hair.GetStrandCount() == 0) QV_LOG_WARNING("Cannot generate clumps because there are no strands");
    return hair.GetStrandCount() > 0;
}

void Clumper::ClearPreviousClumpsForHair(const IHair& hair, const std::vector<int>* strands,
                                         const IPolygonMeshSA* mesh) {
    if (!strands || !IsEmpty()) return DeleteClumpsOnHair(hair, strands, mesh, false);

    // The other strands are recorded as unclumped, or they would join the nearest of the new clumps.
    const std::vector<int> others = GetInverseIndices(hair, *strands);
    // With strands 0 to 4 and a list of {1, 2}, strands 0, 3 and 4 are recorded here with
    // `NoClump`.
    DeleteClumpsOnHair(hair, &others, mesh, true);
}

std::vector<int> Clumper::GetRecordedStrands(const IHair& hair, const std::vector<int>* strands) const {
    std::vector<int> recorded = GetStrandIndicesSet(hair, strands);
    // The group pattern is skipped for an explicit list on hair without surface dependency. In the
    // other cases it narrows the strands.
    if (strands && !hair.HasSurfaceDependency()) return recorded;
    const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
    std::erase_if(recorded, [&](int strand) { return !groups.IsOperatorApplicableToStrand(strand); });
    return recorded;
}

// Appends to three parallel arrays and returns the index of the first new root. With 10 roots
// recorded, 3 strands become roots 10 to 12. They hold `NoClump` until the caller assigns them.
int Clumper::AddRoots(const IHair& hair, Span<const int> strands) {
    const size_t first = rootSurfacePositions_.size();
    // Pads for earlier roots without a recorded id, so that the ids pushed below line up with
    // their roots.
    rootBaseStrandIds_.resize(first, NoBaseStrand);
    for (const int strand : strands) {
        rootSurfacePositions_.push_back(RecordRoot(hair, strand));
        rootBaseStrandIds_.push_back(GetBaseStrandId(hair, strand));
    }
    rootClosestClumpIndices_.resize(rootSurfacePositions_.size(), NoClump);
    return static_cast<int>(first);
}

int Clumper::AddClumpCenterFromObjectCoordinate(const IHair& hair, int strand) {
    const int clump = GetClumpCount();
    clumpSurfacePositions_.push_back(RecordRoot(hair, strand));
    // The array stays empty until a centre has a base strand, as `FindRegions` takes a filled one
    // to mean matching by base strand. If clump 2 is the first with one, clumps 0 and 1 are padded
    // with `NoBaseStrand`.
    if (const std::uint32_t base = GetBaseStrandId(hair, strand);
        base != NoBaseStrand || !clumpCenterBaseStrandIds_.empty()) {
        clumpCenterBaseStrandIds_.resize(clump, NoBaseStrand);
        clumpCenterBaseStrandIds_.push_back(base);
    }
    // Guide ids, once in use, need an entry for every centre. The caller can replace `NoGuide`
    // afterwards.
    if (!GetArray<int>(ClumpCenterGuideIds).empty()) SetCenterGuideId(clump, NoGuide);
    return clump;
}

// The point merely selects a strand. The centre is that strand's own root.
int Clumper::AddClumpCenterFromObjectCoordinate(const IHair& hair, Span<const int> strands, const Vector3f& point) {
    return strands.empty() ? NoClump
                           : AddClumpCenterFromObjectCoordinate(hair, FindStrandNearestTo(hair, strands, point));
}

int Clumper::AddClumpCenterFromStrandSet(const IHair& hair, Span<const int> strands) {
    return AddClumpCenterFromObjectCoordinate(hair, strands, GetAverageRoot(hair, strands));
}

// The clump must already have been added, since the array is sized by the clump count. The first
// call brings the array into use and gives the other clumps `NoGuide`.
void Clumper::SetCenterGuideId(int clump, int guideId) {
    std::vector<int>& ids = EditArray<int>(ClumpCenterGuideIds);
    ids.resize(GetClumpCount(), NoGuide);
    ids[clump] = guideId;
}

// Picks one source of regions: base strands first, then the region map, then the region channel.
// An empty `Regions` means that distance alone decides, while `nullopt` means the strands could
// not be located and the caller assigns nothing.
auto Clumper::FindRegions(const IHair& hair, Span<const int> clumps, Span<const Vector3f> centerPoints, int firstRoot,
                          Span<const Vector3f> rootPoints, const IPolygonMeshSA* mesh) const -> std::optional<Regions> {
    const bool byBaseStrand = !clumpCenterBaseStrandIds_.empty();
    if (!byBaseStrand && regionMap_.HasMap()) {
        const auto sample = [&](Span<const MeshSurfacePosition> positions) {
            std::vector<Vector3f> colors =
                MatchingSpace{Get<int>(UvMappingChannel)}.Locate(positions, mesh).value_or(std::vector<Vector3f>());
            // A copy, because this method is const and the map has to be initialized for these
            // points.
            TextureMapWithPerStrandValues map = regionMap_;
            map.Initialize(Span(colors));
            for (unsigned i = 0; i < colors.size(); ++i) colors[i] = map.GetValue3(i, colors[i].z());
            return colors;
        };
        return Regions{sample(Pick(clumpSurfacePositions_, clumps)),
                       sample(Span(rootSurfacePositions_).subspan(firstRoot))};
    }
    if (!byBaseStrand && !regionChannel_.IsSet()) return Regions();

    const auto strandPoints = GetMatchingSpace().Locate(hair);
    if (!strandPoints || strandPoints->empty()) return std::nullopt;
    const StrandFactor channel(hair, mesh, {}, regionChannel_);
    const auto ofNearestStrands = [&](Span<const Vector3f> points) {
        const NearestPoints nearest(*strandPoints, points);
        std::vector<Vector3f> regions;
        for (int i = 0; i < points.size(); ++i) {
            // A point without a nearest strand falls back to strand 0, which exists because an
            // empty hair has returned above.
            const int strand = std::max(nearest[i][0], 0);
            regions.push_back(byBaseStrand ? ToRegion(GetBaseStrandId(hair, strand))
                                           : Vector3f::Filled(channel.Channel(strand)));
        }
        return regions;
    };
    if (!byBaseStrand) return Regions{ofNearestStrands(centerPoints), ofNearestStrands(rootPoints)};

    // Centres use their recorded base strand, whereas a root takes that of the strand nearest to
    // it.
    Regions regions{{}, ofNearestStrands(rootPoints), true};
    for (const int clump : clumps) regions.centers.push_back(ToRegion(clumpCenterBaseStrandIds_[clump]));
    return regions;
}

void Clumper::UpdateGuideClumpClosestClumpIndices(const IHair& hair, int firstRoot, const IPolygonMeshSA* mesh,
                                                  const std::vector<int>* clumps) {
    std::vector<int> candidates(GetClumpCount());
    std::iota(candidates.begin(), candidates.end(), 0);
    if (clumps) candidates = *clumps;

    const auto centers = GetMatchingSpace().Locate(Pick(clumpSurfacePositions_, candidates), mesh);
    const auto roots = GetMatchingSpace().Locate(Span(rootSurfacePositions_).subspan(firstRoot), mesh);
    // The new roots keep the `NoClump` they got from `AddRoots`.
    if (!centers || !roots || centers->empty()) return;
    const std::optional<Regions> regions = FindRegions(hair, candidates, *centers, firstRoot, *roots, mesh);
    if (!regions) return;

    const bool hasRegions = !regions->centers.empty();
    // With regions, just this many nearest centres are examined per root, so a matching centre
    // farther away is missed. Without them the nearest one is enough.
    const NearestPoints nearest(*centers, *roots, hasRegions ? Get<int>(MaximumClosestRegionClumpCandidates) : 1);
    int unmatchedCount = 0;
    for (int root = 0; root < std::ssize(*roots); ++root) {
        // If the centres nearest to a root are 4, 1 and 7 and the first in its region is 1,
        // `chosen` is 1. That is a position among the candidates, so the clump stored is
        // `candidates[1]`.
        int chosen = nearest.FindFirst(
            root, [&](int i) { return !hasRegions || IsSameRegion(regions->centers[i], regions->roots[root]); });
        if (chosen < 0 && hasRegions) {
            ++unmatchedCount;
            if (!regions->isStrict) chosen = nearest[root][0];
        }
        rootClosestClumpIndices_[firstRoot + root] = chosen < 0 ? NoClump : candidates[chosen];
    }
    if (unmatchedCount > 0) QV_LOG_WARNING("Could not find a matching sub-clump for {} clumps", unmatchedCount);
}

// An empty list deletes everything. Otherwise the roots of deleted clumps stay recorded as
// unclumped. They must be detached first, because `RemoveUnusedClumps` spares a clump that a root
// still refers to.
void Clumper::DeleteClumps(Span<const int> clumps) {
    if (clumps.empty()) return Clear();
    std::vector<bool> isDeleted(GetClumpCount());
    for (const int clump : clumps)
        if (IsClump(clump)) isDeleted[clump] = true;
    for (int& clump : rootClosestClumpIndices_)
        if (clump != NoClump && isDeleted[clump]) clump = NoClump;
    RemoveUnusedClumps(std::move(isDeleted));
    InvalidateTargetHairRootClumpIndices();
}

// Forgets the recorded root nearest to each listed strand, then the clumps this leaves without
// roots. If positions cannot be located it returns with nothing changed. `keepUnclumped` records
// the strands again without a clump.
void Clumper::DeleteClumpsOnHair(const IHair& hair, const std::vector<int>* strands, const IPolygonMeshSA* mesh,
                                 bool keepUnclumped) {
    if (!strands) return Clear();
    const std::vector<int> listed = GetRecordedStrands(hair, strands);
    std::vector<MeshSurfacePosition> listedRoots;
    for (const int strand : listed) listedRoots.push_back(RecordRoot(hair, strand));
    const auto listedPoints = GetMatchingSpace().Locate(listedRoots, mesh);
    if (!listedPoints) return;

    if (!rootSurfacePositions_.empty()) {
        const auto rootPoints = GetMatchingSpace().Locate(rootSurfacePositions_, mesh);
        if (!rootPoints) return;
        const NearestPoints nearest(*rootPoints, *listedPoints);
        // Only clumps that lose a root become candidates for removal, so one that had no roots to
        // begin with is kept.
        std::vector<bool> isDeleted(rootPoints->size()), isAffected(GetClumpCount());
        for (int i = 0; i < std::ssize(listed); ++i) {
            const int root = nearest[i][0];
            if (root < 0) continue;
            isDeleted[root] = true;
            if (rootClosestClumpIndices_[root] != NoClump) isAffected[rootClosestClumpIndices_[root]] = true;
        }
        // The same marks go through all root arrays to keep them aligned, and before
        // `RemoveUnusedClumps`, which must see the remaining roots alone.
        EraseMarked(rootSurfacePositions_, isDeleted);
        EraseMarked(rootBaseStrandIds_, isDeleted);
        EraseMarked(rootClosestClumpIndices_, isDeleted);
        RemoveUnusedClumps(std::move(isAffected));
    }
    if (keepUnclumped) AddRoots(hair, listed);
    InvalidateTargetHairRootClumpIndices();
}

// Expects one mark per clump. Marked clumps that still have a root are kept, and the rest are
// removed and the numbering closed up.
void Clumper::RemoveUnusedClumps(std::vector<bool> isCandidate) {
    std::vector<bool> isRemoved = std::move(isCandidate);
    for (const int clump : rootClosestClumpIndices_)
        if (clump != NoClump) isRemoved[clump] = false;

    std::vector<int> newIndices;
    int keptCount = 0;
    // Marks {false, true, false} give {0, NoClump, 1}, so roots of clump 2 move to clump 1.
    for (const bool removed : isRemoved) newIndices.push_back(removed ? NoClump : keptCount++);
    for (int& clump : rootClosestClumpIndices_)
        if (clump != NoClump) clump = newIndices[clump];

    // Settings outlive `Clear`, so some may be for clumps past the last.
    const int removedCount = GetClumpCount() - keptCount;
    // Emptying the map first keeps renumbered settings from colliding with old keys. With 5 clumps
    // of which 2 go, settings for clump 7 move to 5, still two past the end.
    for (auto& [clump, settings] : std::exchange(perClumpParameters_, {})) {
        if (clump < 0) continue;
        const int newIndex = IsClump(clump) ? newIndices[clump] : clump - removedCount;
        if (newIndex != NoClump) perClumpParameters_[newIndex] = std::move(settings);
    }

    // The centres are erased last, because the renumbering above needs the old clump count.
    EraseMarked(clumpSurfacePositions_, isRemoved);
    EraseMarked(clumpCenterBaseStrandIds_, isRemoved);
    EraseMarked(EditArray<int>(ClumpCenterGuideIds), isRemoved);
}

}  // namespace Quorvel::Plumara
