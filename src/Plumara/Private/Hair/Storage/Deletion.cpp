/*
 * Deletes strands by filtering, sorting and deduplicating the given indices, then compacting the
 * arrays of the hair one after another. Two compactions, one over strands and one over vertices,
 * are built from the old layout before any array changes. Arrays that hold positions, such as
 * first vertices, base strands and the starts of guide lists, are compacted first and then have
 * the positions that remain renumbered.
 */
#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/Base/BaseStrandIndices.h"
#include "Plumara/Private/Hair/CommonHairSA.h"
#include "Plumara/Private/Hair/Storage/Compaction.h"

namespace Quorvel::Plumara {
namespace {

/// Removes `rangeOf(strand)` for each of the strands.
template <class RangeOf>
Compaction MakeCompaction(const std::vector<int>& strands, RangeOf rangeOf) {
    std::vector<Compaction::Range> ranges(strands.size());
    // Each call writes only its own slot, so the order of the calls doesn't matter.
    ForEachElement(static_cast<int>(strands.size()), [&](int i) { ranges[i] = rangeOf(strands[i]); });
    return Compaction(std::move(ranges));
}

}  // namespace

/// Takes some strands out of every array of a hair.
class CommonHairSA::Deletion {
public:
    /// The strands are ascending and distinct.
    Deletion(CommonHairSA& hair, const std::vector<int>& strands)
        : hair_(hair),
          doomed_(strands),
          strandCount_(hair.GetStrandCount()),
          strands_(MakeCompaction(strands,
                                  [](int strand) {
                                      return Compaction::Range{strand, 1};
                                  })),
          vertices_(MakeCompaction(strands, [layout = hair.GetStrandLayout()](int strand) {
              return Compaction::Range{layout[strand].startingVertexIndex, layout[strand].vertexCount};
          })) {}

    void Run() {
        CompactTypedComponents(PerStrand, strands_);
        CompactTypedComponents(PerVertex, vertices_);
        vertices_.Apply(hair_.vertices_);
        vertices_.Apply(hair_.widths_);
        strands_.Apply(hair_.strandToObjectTransforms_);
        CompactRotationsOfStoredFrames();
        strands_.Apply(hair_.strandGroups_);
        CompactTopologies();
        CompactRoots(hair_.surfaceDependencies_);
        CompactRoots(hair_.surfaceDependencies2_);
        CompactGuideLists();
        strands_.Apply(hair_.strandIds_);
        // The map is rebuilt from the ids that remain, so this has to follow their compaction.
        hair_.strandIdsToIndices_.Replace(MapStrandIds(hair_.strandIds_.Read()));
    }

private:
    // Called for per-strand and per-vertex data only, so a value stored once for the whole hair
    // stays as it is.
    void CompactTypedComponents(StrandDataType type, const Compaction& compaction) {
        if (hair_.strandRotationsDataType_ == type) compaction.Apply(hair_.strandRotations_);

        if (const int channelCount = hair_.GetStrandChannelCount(type); channelCount > 0) {
            SharedArray<float>& data = ChannelDataOf(hair_, type);
            const int channelSize = hair_.GetStoredChannelSize(type);
            // The compaction reads `channelSize` elements from each block, so the array must hold
            // all the blocks in full first.
            Resize(data, static_cast<size_t>(channelCount) * channelSize);
            compaction.Apply(data, channelCount, channelSize);
        }

        for (TextureCoordinatesChannel& channel : hair_.textureCoordinates_.Write()) {
            // The array's own length decides how much is kept: four values on a hair of ten
            // strands that loses strands 2 and 7 become three.
            if (channel.dataType == type) compaction.Apply(channel.coordinates);
        }
    }

    /// The rotations by which the frames have been turned stay with their frames.
    void CompactRotationsOfStoredFrames() {
        SharedArray<float>& turned = hair_.rotationsOfStoredFrames_;
        // An array of any other length doesn't match the strands one to one, so it is forgotten
        // instead of compacted.
        if (std::ssize(turned.Read()) == strandCount_) return strands_.Apply(turned);
        hair_.ForgetRotationsOfStoredFrames();
    }

    // A strand that stays keeps all its vertices, so its vertex count holds and only its first
    // vertex moves. When strand 0 with four vertices goes, a first vertex of 4 becomes 0.
    void CompactTopologies() {
        strands_.Apply(hair_.strandTopologies_);
        const Span<StrandTopology> topologies = hair_.WriteStrandTopologies();
        ForEachElement(topologies.size(), [&](int strand) {
            std::int32_t& firstVertex = topologies[strand].startingVertexIndex;
            firstVertex = vertices_.GetNewIndex(firstVertex);
        });
    }

    template <class Root>
    void CompactRoots(SharedArray<Root>& roots) {
        strands_.Apply(roots);
        RenumberBaseStrands<Root>(roots.Write(), [&](int base) {
            // `base` is still an old index, so it is checked against the old strand count and the
            // old list. The binary search relies on that list being ascending.
            const bool stays = base < strandCount_ && !std::ranges::binary_search(doomed_, base);
            return stays ? strands_.GetNewIndex(base) : NoRootFace;
        });
    }

    void CompactGuideLists() {
        const GuideLists lists = hair_.GetStoredGuideLists();
        // The ranges come from the old starts, so they are gathered before the arrays change. With
        // the starts 0, 2 and 5 and strand 1 deleted, entries 2 to 4 go; the starts that remain, 0
        // and 5, then become 0 and 2.
        const Compaction entries = MakeCompaction(doomed_, [&](int strand) {
            return Compaction::Range{lists.GetStart(strand), lists[strand].size()};
        });
        entries.Apply(hair_.guideDependencies2_);
        strands_.Apply(hair_.guideDependencies_);
        strands_.Apply(hair_.guideDependency2Indices_);

        const Span<unsigned> starts = hair_.guideDependency2Indices_.Write();
        ForEachElement(starts.size(),
                       [&](int strand) { starts[strand] = entries.GetNewIndex(static_cast<int>(starts[strand])); });
    }

    CommonHairSA& hair_;
    // Held by reference, so the caller's list must outlive this object.
    const std::vector<int>& doomed_;
    const int strandCount_;
    const Compaction strands_;
    const Compaction vertices_;
};

bool CommonHairSA::DeleteStrandsByIndicesImpl(const int* strandIndices, int count) {
    if (count < 0) return false;
    std::vector<int> strands(strandIndices, strandIndices + count);
    const int strandCount = GetStrandCount();
    // Indices out of range are dropped with a warning and the rest are still deleted; the call
    // succeeds even when none is left. On a hair of five strands, {3, -1, 3, 1, 7} ends up as {1,
    // 3}.
    if (std::erase_if(strands, [&](int strand) { return strand < 0 || strand >= strandCount; }) > 0) {
        QV_LOG_WARNING("Cannot delete some strands because they don't exist");
    }
    if (strands.empty()) return true;

    if (!std::ranges::is_sorted(strands)) std::ranges::sort(strands);
    // `std::unique` drops only neighbouring duplicates, so it needs the sorted order.
    strands.erase(std::unique(strands.begin(), strands.end()), strands.end());
    Deletion(*this, strands).Run();
    // The stored box may have been spanned by vertices that are gone now.
    boundingBoxValid_ = false;
    return true;
}

}  // namespace Quorvel::Plumara
