// Copies, counts and reports.

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"

#include <limits>

#include "Plumara/Private/Editing/Delta/BitVectors.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// The list has an entry for each channel even when nothing was renamed, so its size tells nothing.
bool HasNewName(const std::vector<Delta::NewChannelName>& names) {
    return std::ranges::any_of(names, &Delta::NewChannelName::isChanged);
}

/// Stored counts may be anything.
int ClampCount(std::int64_t count) {
    // Clamps while still in 64 bits, before the cast could wrap: -3 becomes 0 and 3000000000
    // becomes 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

// Counts capacity rather than size, and not what the elements themselves own on the heap. The fold
// needs at least one list.
template <class... T>
std::size_t GetReservedBytes(const std::vector<T>&... lists) {
    return ((lists.capacity() * sizeof(T)) + ...);
}

// Maps each id to a place in the list, not to an address, so the table survives a reallocation but
// is stale once records are removed or reordered. With ids 7, 9, 7 the entry for 7 ends up as 2.
template <class Record, class GetId>
void IndexRecords(const std::vector<Record>& records, std::unordered_map<StrandId, int>& indices, GetId getId) {
    indices.clear();
    indices.reserve(records.size());
    for (int index = 0; index < std::ssize(records); ++index) indices[std::invoke(getId, records[index])] = index;
}

}  // namespace

GuidesDelta& GuidesDelta::operator=(const GuidesDelta& other) {
    CopyChanges(other, All);
    return *this;
}

// Kinds outside the mask are left as this delta had them, not cleared. The assignment operator and
// the copy constructor both come through here with every kind.
void GuidesDelta::CopyChanges(const GuidesDelta& other, Changes changes) {
    if (&other == this) return;
    const auto copy = [&](auto... members) { ((this->*members = other.*members), ...); };
    using Self = GuidesDelta;

    copy(&Self::inputGuideCount_, &Self::inputVertexCount_, &Self::inputRootChannelCount_,
         &Self::inputVertexChannelCount_, &Self::isMultiResolution_, &Self::usesTopologyOrientation_);
    copy(&Self::deltaModified_, &Self::capturedRootPositions_, &Self::capturedStrandGroups_,
         &Self::capturedShapeChangePoints_);
    copy(&Self::selectionChanged_, &Self::selectedStrands_, &Self::hiddenChanged_, &Self::hiddenStrands_,
         &Self::frozenChanged_, &Self::frozenStrands_);

    // The id counts cover a prefix of the created roots, so the three members are only right
    // together.
    if (changes & CreatedGuides) copy(&Self::createdRoots_, &Self::createdIdCounts_, &Self::countedRootCount_);
    if (changes & CreatedVertices) copy(&Self::createdVertices_);
    if (changes & CreatedRootChannels) copy(&Self::createdRootChannels_);
    if (changes & CreatedVertexChannels) copy(&Self::createdVertexChannels_);
    if (changes & DeletedRootChannels) copy(&Self::deletedRootChannels_);
    if (changes & DeletedVertexChannels) copy(&Self::deletedVertexChannels_);
    if (changes & RenamedRootChannels) copy(&Self::newRootChannelNames_);
    if (changes & RenamedVertexChannels) copy(&Self::newVertexChannelNames_);
    if (changes & VertexData) copy(&Self::vertexDataChanges_);
    if (changes & StrandData) copy(&Self::strandDataChanges_);
    if (changes & RootModifications) copy(&Self::rootModifications_);
    if (changes & StrandRotations) copy(&Self::strandRotationAngleDeltas_);
    if (changes & StrandGroups) copy(&Self::strandGroupChanges_);
    if (changes & DeletedStrands) {
        copy(&Self::deletedStrands_, &Self::deletions_);
        // The list was just copied, so the other delta's search fits it and need not be built
        // again. Its answers for strands are not taken over.
        deletionDependencies_.ShareInterpolator(other.deletionDependencies_);
    }
    if (changes & ShapeChanges) {
        copy(&Self::guideShapeChanges_);
        guideShapeChangeDependencies_.ShareInterpolator(other.guideShapeChangeDependencies_);
    }
    // The lookup tables are not copied but rebuilt from the lists, after all of those are in
    // place.
    if (changes & (RootModifications | VertexData | ShapeChanges | DeletedStrands)) UpdateLUTs();
}

// The counts come last because InitToGuides also rebuilds the lookup tables, which must see the
// lists already emptied.
void GuidesDelta::Initialize(const IHair& guides) {
    CopySelectionData(guides);
    createdVertices_.clear();
    FreeGMove();
    FreeVData();
    InitToGuides(guides);
}

void GuidesDelta::InitToGuides(const IHair& guides) {
    inputGuideCount_ = guides.GetStrandCount();
    inputVertexCount_ = guides.GetVertexCount();
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        SetInputChannelCount(type, guides.GetStrandChannelCount(type));
    }
    // Guides of another class do not tell their orientation, and the flag then keeps its earlier
    // value.
    if (const auto* hair = dynamic_cast<const HairBaseSA*>(&guides)) {
        usesTopologyOrientation_ = hair->HasTopologyOrientation();
    }
    UpdateLUTs();
}

// With 5 input channels, 2 of them deleted and 1 created, the output has 4.
int GuidesDelta::ChannelTables::GetOutputCount() const {
    return inputCount - TrueCount(deleted) + static_cast<int>(created.size());
}

// The result refers to the members themselves, so writing through it edits this delta, even where
// the struct is const. It must not outlive the delta.
GuidesDelta::ChannelTables GuidesDelta::GetChannelTables(IHair::StrandDataType type) {
    if (type == IHair::PerStrand) {
        return {inputRootChannelCount_, deletedRootChannels_, createdRootChannels_, newRootChannelNames_};
    }
    return {inputVertexChannelCount_, deletedVertexChannels_, createdVertexChannels_, newVertexChannelNames_};
}

void GuidesDelta::SetInputChannelCount(IHair::StrandDataType type, int count) {
    const ChannelTables channels = GetChannelTables(type);
    // A negative count becomes 0 here, as the resize below would take it for a huge size.
    channels.inputCount = std::clamp(count, 0, MaximumChannelCount);
    // Must come before the output count is taken, which subtracts every flag that is set. Going
    // from 5 channels to 3 with channel 4 deleted, a stale flag would give 2 instead of 3.
    channels.deleted.resize(channels.inputCount);
    // Created channels keep their new names.
    channels.newNames.resize(std::max(channels.inputCount, channels.GetOutputCount()));
}

void GuidesDelta::UpdateLUTs() {
    IndexRecords(vertexDataChanges_, vertexDataChangeIndices_, &VertexDataChange::strandId);
    IndexShapesAndRoots();
}

// Can be const because both tables are mutable. The vertex data table is not, which is why
// UpdateLUTs handles it separately.
void GuidesDelta::IndexShapesAndRoots() const {
    IndexRecords(rootModifications_, rootModificationIndices_, &RootModification::strandId);
    IndexRecords(guideShapeChanges_, guideShapeChangeIndices_, [](const auto& change) { return change.data.strandId; });
}

// Empties only the tables; the records stay in their lists, and UpdateLUTs makes them findable
// again.
void GuidesDelta::ClearLUTs() {
    rootModificationIndices_.clear();
    vertexDataChangeIndices_.clear();
    guideShapeChangeIndices_.clear();
}

void GuidesDelta::ClearAllOps() {
    createdRoots_.clear();
    createdIdCounts_.clear();
    // Counts a prefix of the created roots, so it has to return to 0 along with them.
    countedRootCount_ = 0;
    createdVertices_.clear();
    deletedStrands_.clear();
    strandDataChanges_.clear();
    FreeGMove();
    FreeVData();
    ClearLUTs();
}

void GuidesDelta::FreeGMove() {
    guideShapeChanges_.clear();
    guideShapeChangeIndices_.clear();
    OnShapeChangesModified();
}

void GuidesDelta::FreeVData() {
    vertexDataChanges_.clear();
    vertexDataChangeIndices_.clear();
}

// Has to follow a change to the list of shape changes: the cached dependencies hold indices into
// it, which would otherwise point at other records or past the end.
void GuidesDelta::OnShapeChangesModified() {
    OnDeltaModified();
    guideShapeChangeDependencies_.Invalidate();
}

// Signed 64-bit arithmetic keeps a surplus of deletions negative instead of wrapping. 10 guides
// less 3 deleted plus 2 created give 9, while 2 less 5 gives -3, which fails the assertion and is
// clamped to 0.
int GuidesDelta::GetOutputGuideCount() const {
    const std::int64_t result =
        std::int64_t{inputGuideCount_} - std::ssize(deletedStrands_) + std::ssize(createdRoots_);
    QV_ASSERT(result >= 0);
    return ClampCount(result);
}

int GuidesDelta::GetOutputVertexCount() const {
    return ClampCount(std::int64_t{inputVertexCount_} + std::ssize(createdVertices_));
}

// Compares exactly, case included, and looks only at the created channels, not at input channels
// or the list of new names.
bool GuidesDelta::DoesCreatePerRootChannel(std::wstring_view name) const {
    return std::ranges::any_of(createdRootChannels_,
                               [&](const CreatedChannel& channel) { return channel.GetName().View() == name; });
}

std::vector<MeshSurfacePosition> GuidesDelta::GetGuideShapeChangesSurfacePositions(
    std::vector<bool>* emptyFlags) const {
    return Delta::GetMeshSurfacePositions(guideShapeChanges_, emptyFlags);
}

// The two lists need not match entry by entry. Of three changes, where 1 is empty and 2 is off the
// mesh, the indices gain 0 and 2 but only one point is returned; without a mesh there are no
// points at all.
std::vector<Vector3f> GuidesDelta::GetNonEmptyGuideChangeObjectSpaceRootPositions(const IPolygonMeshSA* mesh,
                                                                                  std::vector<int>& indices) const {
    std::vector<Vector3f> points;
    for (int index = 0; index < std::ssize(guideShapeChanges_); ++index) {
        const auto& [position, change] = guideShapeChanges_[index];
        if (IsEmpty(change)) continue;
        indices.push_back(index);
        if (mesh && Delta::IsOnMesh(position, *mesh)) points.push_back(Delta::GetPointOnMesh(position, *mesh));
    }
    return points;
}

// Record lists count as held when they are not empty. The deletion flags and new names are sized
// by the channel count, so those are searched for an entry that is really set.
GuidesDelta::Changes GuidesDelta::GetChanges() const {
    const auto when = [](bool isHeld, Changes kind) { return isHeld ? kind : NoChanges; };
    return when(!createdRoots_.empty(), CreatedGuides) | when(!createdVertices_.empty(), CreatedVertices) |
           when(!deletedStrands_.empty(), DeletedStrands) | when(!guideShapeChanges_.empty(), ShapeChanges) |
           when(!rootModifications_.empty(), RootModifications) |
           when(!strandRotationAngleDeltas_.empty(), StrandRotations) | when(!vertexDataChanges_.empty(), VertexData) |
           when(!strandDataChanges_.empty(), StrandData) | when(!createdRootChannels_.empty(), CreatedRootChannels) |
           when(!createdVertexChannels_.empty(), CreatedVertexChannels) |
           when(TrueCount(deletedRootChannels_) > 0, DeletedRootChannels) |
           when(TrueCount(deletedVertexChannels_) > 0, DeletedVertexChannels) |
           when(HasNewName(newRootChannelNames_), RenamedRootChannels) |
           when(HasNewName(newVertexChannelNames_), RenamedVertexChannels);
}

// Never 0, as AlwaysPart is set even for an empty delta. Deletions together with vertex data give
// 0x1 | 0x2 | 0x8 = 0xB.
std::uint32_t GuidesDelta::PartsChanged() const {
    std::uint32_t parts = AlwaysPart;
    if (ChangesTopology()) parts |= TopologyPart;
    if (!guideShapeChanges_.empty()) parts |= PositionsPart;
    if (!vertexDataChanges_.empty() || !strandDataChanges_.empty()) parts |= ChannelDataPart;
    return parts;
}

bool GuidesDelta::ChangesTopology() const {
    return !deletedStrands_.empty() || !createdRoots_.empty() || !createdVertices_.empty();
}

std::size_t GuidesDelta::GetMemoryUsage() const {
    // Rough costs per entry for the node-based containers, whose real overhead cannot be asked
    // for; the vectors are measured by capacity instead. The flag lists pack eight channels into a
    // byte.
    constexpr std::size_t SetEntryBytes = 12, MapEntryBytes = 32, StrandDataBytes = 72, BitsPerByte = 8;
    const std::size_t setEntries =
        selectedStrands_.size() + hiddenStrands_.size() + frozenStrands_.size() + deletedStrands_.size();
    const std::size_t mapEntries = rootModificationIndices_.size() + guideShapeChangeIndices_.size() +
                                   vertexDataChangeIndices_.size() + strandRotationAngleDeltas_.size() +
                                   strandGroupChanges_.size();
    return setEntries * SetEntryBytes + mapEntries * MapEntryBytes + strandDataChanges_.size() * StrandDataBytes +
           (deletedRootChannels_.capacity() + deletedVertexChannels_.capacity()) / BitsPerByte +
           GetReservedBytes(createdVertices_, createdRoots_, rootModifications_, guideShapeChanges_, vertexDataChanges_,
                            createdRootChannels_, createdVertexChannels_, newRootChannelNames_, newVertexChannelNames_,
                            capturedRootPositions_, capturedStrandGroups_, legacyRootDataValues_, deletions_);
}

std::vector<StrandId> GuidesDelta::GetCreatedStrandIds() const {
    // One set of counts runs through all the calls, so the roots have to be visited from the
    // first, in the order of the list. Entry i of the result belongs to created root i.
    CreatedRoot::IdCounts counts;
    std::vector<StrandId> ids;
    for (const CreatedRoot& root : createdRoots_) ids.push_back(root.GetStrandId(counts));
    return ids;
}

bool GuidesDelta::GetSelectionAsSet(const std::vector<bool>& selection, const IHair& hair, StrandIdSet& result,
                                    bool skipHidden, bool skipFrozen) {
    // Hidden and frozen strands are gathered into one set, so a strand in either is left out.
    StrandIdSet excluded;
    if (skipHidden) hair.GetHiddenStrandIdSet(excluded, false);
    if (skipFrozen) hair.GetFrozenStrandIdSet(excluded, false);

    result.clear();
    bool isComplete = true;
    for (int strand = 0; strand < std::ssize(selection); ++strand) {
        if (!selection[strand]) continue;
        StrandId id = strand;
        // The index serves as the id unless the guides have ids of their own, and it is replaced
        // before the exclusion is tested. With ids 10, 11, 12, strands 0 and 2 flagged and 12
        // hidden, the result is {10} and the return value false.
        if ((hair.HasStrandIds() && !hair.GetStrandIds(strand, 1, &id)) || excluded.contains(id)) {
            isComplete = false;
        } else {
            result.insert(id);
        }
    }
    return isComplete;
}

void GuidesDelta::GetSelectionAsSet(const std::vector<bool>& selection, StrandIdSet& result) {
    result.clear();
    for (StrandId index = 0; index < selection.size(); ++index) {
        if (selection[index]) result.insert(index);
    }
}

// The reverse direction: the flags cover every strand of the guides, and ids that no strand bears
// any more are passed over.
void GuidesDelta::GetSelectionAsElementSelection(const StrandIdSet& strandIds, const IHair& hair,
                                                 std::vector<bool>& result) {
    result.assign(hair.GetStrandCount(), false);
    for (const StrandId id : strandIds) {
        if (const int strand = FindStrandByKey(hair, id); strand >= 0) result[strand] = true;
    }
}

}  // namespace Quorvel::Plumara
