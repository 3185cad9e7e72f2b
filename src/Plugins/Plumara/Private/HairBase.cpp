/*
 * Carries the older hair interface on top of the engine's container, mostly by forwarding, and
 * looks after the distribution mesh and guides that travel with a hair. Copies hand on those two
 * before the base class copies the strand data. Derived data is tracked by validity flags; the
 * vertex lookup table, for one, is rebuilt on validation only while its flag is clear. A guide
 * dependency is read as a guide's id when the guides have ids and as its index otherwise, so it is
 * translated before the guides' channels are read.
 */
#include "Plugins/Plumara/Private/HairBase.h"

namespace Quorvel::Plugins::Plumara {

namespace {

// Both casts come before the first write, so a foreign class throws with the target untouched. The
// guides are passed as a shared pointer, not cloned.
void HandOnMeshAndGuides(const IHair& source, IHair& target) {
    const auto& from = dynamic_cast<const IHair2__deprecated&>(source);
    auto& to = dynamic_cast<IHair2__deprecated&>(target);
    to.SetDistributionMesh(from.GetDistributionMesh());
    to.SetGuides(from.GetGuides());
}

}  // namespace

void HairBase::CopyFrom(const IHair& source, bool copyGeometry, bool copyTopology, bool copySelection,
                        bool copyTextureCoordinates, bool copyStrandData) {
    if (&source == this) return;
    // The source may be this hair's guides, which must outlive the copy.
    const std::shared_ptr<IHair__deprecated> formerGuides = guides_;
    // Done before the strand data is copied, so that a source of a foreign class throws before any
    // of it changes.
    HandOnMeshAndGuides(source, *this);
    CommonHairSA::CopyFrom(source, copyGeometry, copyTopology, copySelection, copyTextureCoordinates, copyStrandData);
}

void HairBase::GetSubset(IHair& target, const int* strandIndices, int count, const IPolygonMeshSA* mesh) const {
    HandOnMeshAndGuides(*this, target);
    CommonHairSA::GetSubset(target, strandIndices, count, mesh);
}

void HairBase::CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry, bool copyTopology,
                                    bool copySelection, bool copyChannels) {
    // The older interface's single channel flag becomes `copyStrandData`; the fixed false is the
    // texture coordinates.
    CopyFrom(dynamic_cast<const IHair&>(source), copyGeometry, copyTopology, copySelection, false, copyChannels);
}

IHair__deprecated* HairBase::Clone(bool copyGeometry, bool copyTopology, bool copySelection, bool copyChannels) const {
    // The static cast is unchecked, so `Instantiate` must yield a `HairBase`. The unique pointer
    // frees the clone if copying throws; on success the caller owns the result, which is null when
    // nothing was instantiated.
    std::unique_ptr<HairBase> clone(static_cast<HairBase*>(Instantiate()));
    if (clone) clone->CopyFrom__deprecated(*this, copyGeometry, copyTopology, copySelection, copyChannels);
    return clone.release();
}

void HairBase::SetUsingPerStrandRotationAngles(bool use) {
    if (use != HasStrandRotations()) SetUseStrandRotations(use);
}

void HairBase::UsesVertexLookupTable(bool use) {
    usesVertexLookupTable_ = use;
    // Cleared even when `use` repeats the current setting, so any call forces a rebuild at the
    // next validation.
    vertexLookupTableValid_ = false;
}

void HairBase::ValidateVertexLookupTable() {
    if (vertexLookupTableValid_) return;
    UpdateVertexLookupTable();
    // Set only after the update, so if that throws, the next call tries again.
    vertexLookupTableValid_ = true;
}

std::shared_ptr<IPolygonMeshSA> HairBase::GetNonEmptyMesh() const {
    std::shared_ptr<IPolygonMeshSA> mesh = GetDistributionMeshSA();
    return mesh && mesh->GetVertexCount() > 0 ? mesh : nullptr;
}

void HairBase::ShareDisplacementMap(std::shared_ptr<const Quorvel::Plumara::ITextureMapSA> map) {
    displacementMapOwner_ = std::move(map);
    // The pointer is read from the member because `map` is empty after the move. The member keeps
    // the map alive while the base class holds the plain pointer.
    SetDisplacementMap(displacementMapOwner_.get());
}

IHair__deprecated* HairBase::GetGuidesDeprecated() const {
    QV_FAIL(nullptr, "Function is deprecated");
    return guides_.get();
}

void HairBase::SetGuidesDeprecated(IHair__deprecated* guides) {
    QV_FAIL(nullptr, "Function is deprecated");
    // Takes ownership of the raw pointer. Resetting to the pointer already held would delete the
    // guides and keep a dangling pointer, hence the test.
    if (guides != guides_.get()) guides_.reset(guides);
}

void HairBase::GenerateDirectGuideDependencies() {
    KeepsGuideDependency(true);
    const int strandCount = GetStrandCount();
    SetStrandCount(strandCount);

    std::vector<GuideDependency> dependencies(strandCount);
    // Strand 5 gets the guides {5, 5, 5}; the empty braces make all three weights 0.
    for (int strand = 0; strand < strandCount; ++strand) dependencies[strand] = {{strand, strand, strand}, {}};
    SetGuideDependencies(0, strandCount, dependencies.data());
}

int HairBase::GetFirstGuideIndex(const IHair& guides, unsigned strandIndex) const {
    int index = GetGuideDependency__deprecated(strandIndex).guideIndices[0];
    if (guides.HasStrandIds()) {
        const auto id = static_cast<StrandId>(index);
        // With guide ids {10, 11, 15}, a stored 15 becomes index 2. The range check below follows
        // the translation, so it covers both stored forms and turns "no guide" into -1.
        guides.GetStrandIndices(&id, 1, &index);
    }
    return index >= 0 && index < guides.GetStrandCount() ? index : -1;
}

void HairBase::MergeGuideStrandChannelsIntoThisHair(StrandDataType dataType) {
    const auto* guides = dynamic_cast<const IHair*>(guides_.get());
    if (!guides || !KeepsGuideDependency()) return;

    // The guides' first channel is their selection, which means nothing to hair.
    const std::vector<StrandChannelName> names = guides->GetStrandChannelNames(dataType);
    // Holds channel indices of the guides, not of the hair. If the guides have {selection, a, b,
    // c} and the hair already has b, this becomes {1, 3}.
    std::vector<int> missing;
    for (int channel = 1; channel < std::ssize(names); ++channel) {
        if (GetChannelIndex(dataType, names[channel].View()) == -1) missing.push_back(channel);
    }
    if (missing.empty()) return;

    // New channels go at the end, so existing channel indices stay valid: a hair with 2 channels
    // gets a at 2 and c at 3.
    const int firstAdded = GetStrandChannelCount(dataType), addedCount = static_cast<int>(missing.size());
    SetStrandChannelCount(dataType, firstAdded + addedCount);
    for (int k = 0; k < addedCount; ++k) SetStrandChannelNames(dataType, firstAdded + k, 1, &names[missing[k]]);

    for (int strand = 0, strandCount = GetStrandCount(); strand < strandCount; ++strand) {
        // Tested inside the loop, so a hair without strands gains the channel names without
        // throwing.
        if (dataType != PerStrand) QV_THROW(Logic, nullptr);
        const int guide = GetFirstGuideIndex(*guides, strand);
        // A strand without a usable guide is skipped and keeps whatever its new channels hold
        // after the resize.
        for (int k = 0; k < addedCount && guide != -1; ++k) {
            SetStrandChannelData(firstAdded + k, strand, guides->GetStrandChannelData(missing[k], guide));
        }
    }
}

void HairBase::InvalidateDistributionSurfaceCache() {
    // Only marks the transforms as stale; nothing is recomputed here.
    strandTransformsValid_ = false;
    surfaceTransformsValid_ = false;
}

void HairBase::UpdateStrandTransformationsFromDistributionMesh__deprecated(int, int) {
    QV_THROW(Logic, nullptr);
}

void HairBase::ValidateStrandTransforms__deprecated() {
    QV_THROW(Logic, nullptr);
}

float HairBase::GetPointData__deprecated(StrandChannelType, unsigned, unsigned, int) const {
    QV_FAIL(nullptr);
    return 0;
}

Vector3f HairBase::GetPointData3(StrandChannelType type, int channelIndex, int strandIndex, int pointIndex) const {
    std::shared_ptr<IPolygonMeshSA> mesh;
    // Only vertex colours of an existing strand fetch the mesh, and they return zero without one.
    // Everything else passes a null mesh on. The local shared pointer keeps the mesh alive during
    // the forwarded call.
    if (type == StrandChannelType::VertexColor && strandIndex < GetStrandCount()) {
        mesh = GetDistributionMeshSA();
        if (!QV_VERIFY_AS(mesh != nullptr, "IsBeingEdited( GetDistributionMesh() )")) return {};
    }
    return GetPointData3(type, channelIndex, strandIndex, pointIndex, mesh.get());
}

bool HairBase::SetStrandIdsVector(std::vector<StrandId>& result, const StrandId* ids, int count) {
    // A negative count gives an empty result. `ids` must not point into `result`, whose contents
    // are overwritten.
    result.assign(ids, ids + std::max(count, 0));
    return true;
}

}  // namespace Quorvel::Plugins::Plumara
