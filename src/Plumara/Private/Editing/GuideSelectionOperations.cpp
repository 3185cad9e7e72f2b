// The operations of the guides editor that change which guides are hidden, frozen or selected, and their groups.

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_set>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Editing/SelectedStrands.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

namespace {

/// How many of its nearest strands a strand of one ring of the soft selection can reach into the next.
constexpr int NeighboursPerRing = 3;

/// Every guide's group; all 0 when the guides have none.
std::vector<int> GetGroups(const IHair& guides) {
    // The count is clamped to zero because a negative one, converted to the vector's unsigned
    // size, would ask for a huge allocation.
    std::vector<int> groups(std::max(guides.GetStrandCount(), 0), 0);
    if (guides.HasStrandGroups()) guides.GetStrandGroups(0, static_cast<int>(groups.size()), groups.data());
    return groups;
}

/// The selected ids together with those of a second set, ascending.
std::set<StrandId> UniteWithSelection(const IHair& guides, bool (IHair::*get)(int, int, StrandId*) const, int count) {
    std::vector<StrandId> ids(std::max(count, 0));
    (guides.*get)(0, static_cast<int>(ids.size()), ids.data());
    // The ids of the second set are copied out before the vector is reused for the selection. A
    // guide that is in both sets ends up in the union once.
    std::set<StrandId> united(ids.begin(), ids.end());
    guides.GetSelectedStrandIdSet(ids);
    united.insert(ids.begin(), ids.end());
    return united;
}

/// The positions that soft selection measures by: per-strand texture coordinates, or else roots in object space.
std::vector<Vector3f> GetSoftSelectionPositions(const IHair& hair) {
    // The choice also sets the unit of the soft selection's reach: texture space when there is a
    // channel, object-space length otherwise.
    if (hair.GetTextureCoordinateChannelCount() > 0) return hair.GetStrandTextureCoordinates(0);
    std::vector<Vector3f> roots(std::max(hair.GetStrandCount(), 0));
    // An empty result on failure no longer matches the strand count, which is how
    // `UpdateSoftSelection` notices it and leaves the selection alone.
    if (!hair.GetRootPositionsInObjectSpace(0, static_cast<int>(roots.size()), roots.data())) return {};
    return roots;
}

}  // namespace

// Writes back the union of hidden and selected ids, since the setter gets the whole set: passing
// the selection alone would drop the guides hidden earlier.
void GuidesEditor::HideSelectedGuides() {
    IHair& guides = GetEditableGuides();
    TrackUnless(trackedComponents_.selection, {.selection = true});
    guides.SetHiddenStrandIdSet(UniteWithSelection(guides, &IHair::GetHiddenStrandIds, guides.GetHiddenStrandCount()));
    CommitChanges();
}

void GuidesEditor::FreezeSelectedGuides() {
    IHair& guides = GetEditableGuides();
    TrackUnless(trackedComponents_.selection, {.selection = true});
    guides.SetFrozenStrandIdSet(UniteWithSelection(guides, &IHair::GetFrozenStrandIds, guides.GetFrozenStrandCount()));
    CommitChanges();
}

void GuidesEditor::UnhideAllGuides() {
    TrackUnless(trackedComponents_.selection, {.selection = true});
    GetEditableGuides().SetHiddenStrandIds(nullptr, 0);
    CommitChanges();
}

void GuidesEditor::UnfreezeAllGuides() {
    TrackUnless(trackedComponents_.selection, {.selection = true});
    GetEditableGuides().SetFrozenStrandIds(nullptr, 0);
    CommitChanges();
}

bool GuidesEditor::HasGuidesWithGroupIndex(int groupIndex) {
    const IHair& guides = GetGuides();
    // `GetGroups` reports 0 for guides without groups, so without the first test a query for group
    // 0 would succeed on guides that have none.
    return guides.HasStrandGroups() && std::ranges::count(GetGroups(guides), groupIndex) > 0;
}

void GuidesEditor::SetSelectedGuidesGroupIndex(int groupIndex) {
    IHair& guides = GetEditableGuides();
    TrackUnless(trackedComponents_.channels, {.channels = true});
    // Groups are switched on before the loop writes to them, and this happens even when no guide
    // is selected.
    if (!guides.HasStrandGroups()) guides.SetUsesStrandGroups(true);
    for (const int strand : GetSelectedStrandIndices(guides)) guides.SetStrandGroups(strand, 1, &groupIndex);
    CommitChanges();
}

// Makes the guides of one group the selection and sets their weight in per-strand channel 0, if
// there is one, to 1. That write is why channels are tracked along with the selection.
void GuidesEditor::SelectGuidesWithGroupIndex(int groupIndex) {
    IHair& guides = GetEditableGuides();
    TrackUnless(trackedComponents_.selection, {.selection = true, .channels = true});
    const std::vector<int> groups = GetGroups(guides);
    const bool hasWeights = guides.GetStrandChannelCount(IHair::PerStrand) > 0;
    std::vector<StrandId> selected;
    for (int strand = 0; strand < static_cast<int>(groups.size()); ++strand) {
        if (groups[strand] != groupIndex) continue;
        selected.push_back(GetSelectionId(guides, strand));
        if (hasWeights) guides.SetStrandChannelData(0, strand, 1.0f);
    }
    // A group without guides leaves the current selection in place instead of clearing it.
    if (!selected.empty()) guides.SetSelectedStrandIdSet(selected);
    CommitChanges();
}

int GuidesEditor::GetFirstUnusedGroupIndex() {
    const std::vector<int> groups = GetGroups(GetGuides());
    const std::set<int> used(groups.begin(), groups.end());
    // Counting starts at 1 because 0 is what ungrouped guides report. With groups 0, 1, 2 and 4 in
    // use the result is 3.
    int group = 1;
    while (used.contains(group)) ++group;
    return group;
}

void GuidesEditor::SelectGuidesInGroupByOrder(bool next) {
    const IHair& guides = GetGuides();
    if (guides.GetStrandCount() <= 0) return;
    const std::vector<int> groups = GetGroups(guides);

    // The start value is the opposite extreme, so the first selected guide replaces it. A
    // selection across several groups steps on from its highest group, or back from its lowest.
    int current = next ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    for (const int strand : GetSelectedStrandIndices(guides))
        current = next ? std::max(current, groups[strand]) : std::min(current, groups[strand]);

    std::vector<int> list = groups;
    std::ranges::sort(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    const auto found = std::ranges::find(list, current);
    const int position = found == list.end() ? 0 : static_cast<int>(found - list.begin());
    const int count = static_cast<int>(list.size());
    // Both directions wrap around. With groups 0, 2 and 5 and a selection in 5, next gives (2 + 1)
    // % 3 = 0, so group 0; from group 0, previous gives (0 + 2) % 3 = 2, so group 5. Adding `count
    // - 1` avoids a negative remainder, and `count` is at least 1 because there is a strand.
    const int chosen = next ? (position + 1) % count : (position + count - 1) % count;
    SelectGuidesWithGroupIndex(list[chosen]);
}

void GuidesEditor::FillSelectedGuidesChannelData(bool perVertex, int channelIndex, float value) {
    IHair& guides = GetEditableGuides();
    TrackUnless(trackedComponents_.channels, {.channels = true});
    const IHair::StrandDataType type = perVertex ? IHair::PerVertex : IHair::PerStrand;
    // A channel index out of range writes nothing, but the commit below still follows the tracking
    // above.
    if (channelIndex >= 0 && channelIndex < guides.GetStrandChannelCount(type)) {
        for (const int strand : GetSelectedStrandIndices(guides)) {
            if (!perVertex) {
                guides.SetStrandChannelData(channelIndex, strand, value);
                continue;
            }
            const int first = guides.GetStrandFirstVertexIndex(strand), count = guides.GetStrandPointCount(strand);
            // A guide without points has no vertex range to fill.
            if (first < 0 || count <= 0) continue;
            const std::vector<float> values(count, value);
            guides.SetStrandChannelData(IHair::PerVertex, channelIndex, first, count, values.data());
        }
    }
    CommitChanges();
}

// Grows the selection outwards ring by ring: the strands reached in one ring are the seeds of the
// next. It neither tracks nor commits, so that is left to the caller.
void GuidesEditor::UpdateSoftSelection(IHair& hair, int ringCount, float reach, std::map<int, int>* sources) {
    std::vector<int> seeds = GetSelectedStrandIndices(hair);
    if (ringCount <= 0 || seeds.empty()) return;
    const std::vector<Vector3f> positions = GetSoftSelectionPositions(hair);
    if (positions.size() != static_cast<size_t>(hair.GetStrandCount())) return;

    // Without a per-strand channel the span stays empty, and the size test in the loop then skips
    // the weights while the selection still grows.
    const Span<float> weights =
        hair.GetStrandChannelCount(IHair::PerStrand) > 0 ? hair.WriteStrandChannel(IHair::PerStrand, 0) : Span<float>();
    std::unordered_set<StrandId> selected;
    // Starting from the current ids keeps the original selection in the set that is written at the
    // end.
    hair.GetSelectedStrandIdSet(selected);
    std::vector<char> visited(positions.size(), 0);
    // A strand joins the next ring once, however many seeds reach it: which seed reached it first is all that counts.
    std::vector<char> reachedInRing(positions.size(), 0);
    std::vector<int> candidates;
    std::vector<Vector3f> candidatePositions;
    Geometry::NearestNeighbourFinderCommon<3> finder;
    for (int ring = 0; ring < ringCount; ++ring) {
        // Seeds are marked as a ring begins, so strands found during a ring remain candidates for
        // its other seeds and can take up some of their nearest places.
        for (const int seed : seeds) visited[seed] = 1;
        candidates.clear();
        candidatePositions.clear();
        for (int strand = 0; strand < static_cast<int>(positions.size()); ++strand) {
            if (visited[strand]) continue;
            // The two lists must stay parallel: the finder returns indices into the positions, and
            // `candidates` turns them back into strands.
            candidates.push_back(strand);
            candidatePositions.push_back(positions[strand]);
        }
        if (candidates.empty()) break;
        finder.Set(candidatePositions.data(), static_cast<unsigned>(candidatePositions.size()));
        const int k = std::min<int>(NeighboursPerRing, candidates.size());
        // Weights fall linearly to zero. With four rings they are 0.75, 0.5, 0.25 and 0, so the
        // outermost ring is selected with no weight.
        const float weight = 1 - static_cast<float>(ring + 1) / static_cast<float>(ringCount);

        std::vector<int> nextSeeds;
        for (const int seed : seeds) {
            std::size_t nearest[NeighboursPerRing];
            float distances[NeighboursPerRing];
            const int found = finder.FindClosest(positions[seed], k, nearest, distances);
            for (int n = 0; n < found; ++n) {
                if (!(distances[n] < reach)) continue;
                const int strand = candidates[nearest[n]];
                // The source is the seed in the preceding ring, which beyond the first ring is
                // itself a strand reached earlier. An entry already in the map is kept.
                if (sources) sources->try_emplace(strand, seed);
                if (reachedInRing[strand]) continue;
                reachedInRing[strand] = 1;
                nextSeeds.push_back(strand);
                if (strand < weights.size()) weights[strand] = weight;
                selected.insert(GetSelectionId(hair, strand));
            }
        }
        // Clearing just the entries set in this ring avoids a pass over all strands.
        for (const int strand : nextSeeds) reachedInRing[strand] = 0;
        seeds = std::move(nextSeeds);
    }
    hair.SetSelectedStrandIdSet(selected);
}

}  // namespace Quorvel::Plumara
