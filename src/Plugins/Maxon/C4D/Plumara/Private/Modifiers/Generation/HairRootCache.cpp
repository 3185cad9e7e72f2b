// Hair roots and their guides, frozen in the node's arrays.

#include <algorithm>

#include "NativeTools/Saturate.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using enum HairFromGuidesModifier::Parameter;
using Quorvel::Plumara::GuideDependency;

// RestoreRoots, InitializeRootCache and ClearCachedRoots work from this table, so an array listed
// here is created, checked and cleared with the others. CacheRoots and RestoreRoots still name
// each array themselves. Faces, coordinates, offsets and strand ids have one entry per root, guide
// indices and weights SlotCount entries per root.
constexpr NamedArray CacheArrays[] = {
    {CachedFaces, IntegerArrayData::TypeId, "Cached Faces"},
    {CachedCoordinates, VectorArrayData::TypeId, "Cached Coordinates"},
    {CachedGuideOffsets, IntegerArrayData::TypeId, "Cached Guide Offsets"},
    {CachedGuideIndices, IntegerArrayData::TypeId, "Cached Guide Indices"},
    {CachedGuideWeights, FloatArrayData::TypeId, "Cached Guide Weights"},
    {CachedStrandIds, IntegerArrayData::TypeId, "Cached strand ids"},
};

}  // namespace

void HairFromGuidesModifier::InitializeRootCache(GeListNode* node) {
    InitializeArrays(node, CacheArrays);
}

// Entries in CachedFaces mark the cache as filled, and then nothing is generated. A failed
// GenerateRoots returns before an array is written. If it succeeds with no roots, CachedFaces
// stays empty and the next call generates again.
bool HairFromGuidesModifier::CacheRoots(BaseDocument* doc) {
    if (GetNodeIntegerArraySize(Get(), CachedFaces) > 0) return true;
    // The cache holds as many roots as a render needs, not those of the viewport.
    rootsValid_ = false;
    if (!GenerateRoots(doc, true)) return false;

    std::vector<int> faces, offsets, guides, ids;
    std::vector<Geometry::Vector3f> coordinates;
    std::vector<float> weights;
    const Quorvel::Plumara::GuideLists lists = roots_.ReadGuideLists();
    for (int root = 0; root < roots_.GetStrandCount(); ++root) {
        const Geometry::MeshSurfacePosition& position = roots_.ReadSurfaceDependencies()[root];
        faces.push_back(position.faceIndex);
        coordinates.push_back(position.barycentricCoordinate);
        ids.push_back(static_cast<int>(roots_.ReadStrandIds()[root]));
        // Taken before this root's slots are appended, so it points at the first of them. Each
        // root appends exactly SlotCount entries: were that 4, root 2 would start at 8.
        offsets.push_back(static_cast<int>(guides.size()));

        // A shorter list is padded with a guide that exists, at no weight.
        const GuideDependency slots = GuideDependency::FromList(lists[root]);
        for (int slot = 0; slot < GuideDependency::SlotCount; ++slot) {
            guides.push_back(slots.guideIndices[slot < lists[root].size() ? slot : 0]);
            weights.push_back(slots.guideWeights[slot]);
        }
    }
    // The arrays are written together from one pass over the roots, so that entry n of each
    // per-root array describes the same root.
    SetNodeIntegerArray(Get(), CachedFaces, faces);
    SetNodeVectorArray(Get(), CachedCoordinates, Span<const Geometry::Vector3f>(coordinates));
    SetNodeIntegerArray(Get(), CachedGuideOffsets, offsets);
    SetNodeIntegerArray(Get(), CachedGuideIndices, guides);
    SetNodeFloatArray(Get(), CachedGuideWeights, Span<const float>(weights));
    SetNodeIntegerArray(Get(), CachedStrandIds, ids);
    return true;
}

// Fills roots_ from the arrays through the generator, and works out which strands fall outside the
// viewport's share. A failed array check returns before the generator or roots_ is touched.
bool HairFromGuidesModifier::RestoreRoots(const Hair& guides) {
    if (!CheckArrays(Get(), CacheArrays, "HairFromGuidesModifier")) return false;
    const std::vector<int> faces = ReadIntegers(Get(), CachedFaces);
    const auto fraction = static_cast<float>(GetNodeFloat(Get(), ViewportFraction));
    generator_.densityChannel_ = GetStrandChannel(GetNodeInt32(Get(), DistributionChannel));
    generator_.rootCount_ = static_cast<int>(faces.size());
    // Passes the whole cache each time and lets the count choose how many roots come back; -1 is
    // what a render passes.
    const auto restore = [&](int count) {
        generator_.GetHairDataFromCache(faces, ReadVectors(Get(), CachedCoordinates),
                                        ReadIntegers(Get(), CachedGuideOffsets),
                                        ReadIntegers(Get(), CachedGuideIndices), ReadFloats(Get(), CachedGuideWeights),
                                        ReadIntegers(Get(), CachedStrandIds), guides, count);
    };
    // The fraction of a root is dropped: 1001 roots at a share of 0.5 give 500.
    const auto shareCount = [&](float share) { return TruncateOr(static_cast<float>(faces.size()) * share, -1); };
    // Behind an operator that needs every root, the roots of the viewport's share are those that it would restore.
    leftOutOfShare_.clear();
    const float share = GetShareLeftToOthers();
    std::vector<Quorvel::Plumara::StrandId> shown;
    // This first restore serves only to learn the ids within the share. They are copied because
    // the restore below fills roots_ again, and sorted because the binary search needs them in
    // order.
    if (share < 1) {
        restore(shareCount(share));
        const Span<const Quorvel::Plumara::StrandId> ids = roots_.ReadStrandIds();
        shown.assign(ids.begin(), ids.end());
        std::ranges::sort(shown);
    }
    // This restore has to come last, since its roots are the ones that stay in roots_.
    restore(IsUsingRenderCount() ? -1 : shareCount(fraction));
    // If the roots restored have ids 4, 7 and 9 and the share shows 4 and 9, then 7 is recorded as
    // left out. At a share of 1 or more the list stays empty.
    if (share < 1)
        for (const Quorvel::Plumara::StrandId id : roots_.ReadStrandIds())
            if (!std::ranges::binary_search(shown, id)) leftOutOfShare_.push_back(id);
    // The viewport's share of the roots keeps the ids of the others free, as a render that restores them all does.
    strandsOfRenderAlone_.reset();
    // With the render count, or a fraction of 1 or more, the pointer stays null after the reset
    // above.
    if (!IsUsingRenderCount() && fraction < 1) {
        std::vector<Quorvel::Plumara::StrandId> cached;
        for (const int id : ReadIntegers(Get(), CachedStrandIds))
            cached.push_back(static_cast<Quorvel::Plumara::StrandId>(id));
        strandsOfRenderAlone_ = std::make_shared<const Quorvel::Plumara::AbsentStrands>(
            Quorvel::Plumara::FindAbsentStrands(cached, roots_.ReadStrandIds()));
    }
    return true;
}

// Needed before CacheRoots can take in new roots, since it returns early while CachedFaces has
// entries.
void HairFromGuidesModifier::ClearCachedRoots() {
    ClearArrays(Get(), CacheArrays);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
