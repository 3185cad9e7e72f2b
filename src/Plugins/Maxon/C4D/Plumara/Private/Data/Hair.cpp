/*
 * Gives hair its own handle on a distribution mesh, a displacement map that can be made from a
 * shader, and a record of strands that are absent here but present in the render. Opening a mesh
 * goes through ReplaceHandle, which installs the new handle before it ends the former one.
 * RetainDistributionMesh and ReleaseDistributionMesh count further references on top of the hair's
 * own. SetLeftOutOfShare names strands by id, and KeepShare later deletes them and notes where
 * they stood.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"

#include <algorithm>
#include <atomic>

#include "NativeTools/Log.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/TextureMapSA.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// An adapter that holds a reference to its handle.
class RetainedMesh final : public PolygonMeshC4D {
public:
    // This Retain pairs with EndEditing in the destructor, so the mesh stays open while the
    // adapter lives, even if the hair has moved on to another one. The handle must not be null.
    explicit RetainedMesh(HostTriangleMeshAccessHandle handle) : PolygonMeshC4D(handle) { handle->Retain(); }
    // A copy would end the same reference a second time.
    RetainedMesh(const RetainedMesh&) = delete;

    ~RetainedMesh() override {
        HostTriangleMeshAccessHandle handle = GetHandle();
        EndEditing(handle);
    }
};

}  // namespace

Hair::~Hair() {
    ReplaceHandle(nullptr);
}

void Hair::CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry, bool copyTopology,
                                bool copySelection, bool copyChannels) {
    // Casting to a reference throws std::bad_cast when the source is not a Hair.
    const auto& other = dynamic_cast<const Hair&>(source);
    if (&other == this) return;

    if (!copyTopology) {
        // With the topology these come along, and without resizing arrays that are about to be replaced.
        UsesStrandTopology(other.UsesStrandTopology());
        UsesPerStrandTransformations(other.UsesPerStrandTransformations());
        KeepsSurfaceDependency(other.KeepsSurfaceDependency());
        KeepsGuideDependency(other.KeepsGuideDependency());
        UsesTopologyOrientation(other.UsesTopologyOrientation());
        SetUseStrandIds(other.HasStrandIds());
    }
    UsesVertexLookupTable(other.UsesVertexLookupTable());
    if (copyGeometry) textureCoordinates_ = other.textureCoordinates_;
    // The map is shared with the source, not cloned.
    ShareDisplacementMap(other.displacementMapOwner_);
    SetDisplacementTextureChannel(other.GetDisplacementTextureChannel());
    SetInvertDisplacementMap(other.IsDisplacementMapInverted());
    dirty_ = other.dirty_;
    if (copyTopology) {
        // Both lists are held as pointers to const data and are replaced rather than edited, so
        // two hairs can share them.
        leftOutOfShare_ = other.leftOutOfShare_;
        strandsOfRenderAlone_ = other.strandsOfRenderAlone_;
    }

    const bool usesGlobalPointCount = other.UsesGlobalPerStrandPointCount();
    CommonHair::CopyFrom__deprecated(source, copyGeometry, copyTopology, copySelection, copyChannels);
    // Set after the base copy, so that the source's setting holds whatever that copy did to it.
    UsesGlobalPerStrandPointCount(usesGlobalPointCount);
}

void Hair::Clear() {
    CommonHair::Clear();
    // Passing null opens an empty mesh in place of the old one, so the hair still has a handle
    // afterwards.
    if (IsBeingEdited(GetDistributionMesh())) SetDistributionMesh(nullptr);
    dirty_ = 0;
    leftOutOfShare_.reset();
    strandsOfRenderAlone_.reset();
}

const std::vector<StrandId>& Hair::GetLeftOutOfShare() const {
    static const std::vector<StrandId> none;
    return leftOutOfShare_ ? *leftOutOfShare_ : none;
}

void Hair::SetLeftOutOfShare(std::vector<StrandId> ids) {
    if (ids.empty()) return leftOutOfShare_.reset();
    // KeepShare finds ids by binary search, which needs them sorted.
    std::ranges::sort(ids);
    leftOutOfShare_ = std::make_shared<const std::vector<StrandId>>(std::move(ids));
}

const Quorvel::Plumara::AbsentStrands& Hair::GetStrandsOfRenderAlone() const {
    static const Quorvel::Plumara::AbsentStrands none;
    return strandsOfRenderAlone_ ? *strandsOfRenderAlone_ : none;
}

void Hair::SetStrandsOfRenderAlone(std::shared_ptr<const Quorvel::Plumara::AbsentStrands> strands) {
    if (strands && strands->empty()) strands.reset();
    strandsOfRenderAlone_ = std::move(strands);
}

void Hair::SetStrandsOfRenderAlone(Quorvel::Plumara::AbsentStrands strands) {
    SetStrandsOfRenderAlone(std::make_shared<const Quorvel::Plumara::AbsentStrands>(std::move(strands)));
}

// A slot is the number of present strands that stand before an absent one. Take ids 10, 11, 12, 13
// with 11 and 13 left out, and id 50 already absent at slot 2. The deleted indices are 1 and 3,
// and the new order is 11 at slot 1, 50 at slot 1 and 13 at slot 2, among the kept strands 10 and
// 12.
void Hair::KeepShare() {
    const std::vector<StrandId>& leftOut = GetLeftOutOfShare();
    if (leftOut.empty()) return;
    std::vector<int> deleted;
    const Span<const StrandId> ids = ReadStrandIds();
    for (int strand = 0; strand < std::ssize(ids); ++strand)
        if (std::ranges::binary_search(leftOut, ids[strand])) deleted.push_back(strand);
    // The strands left out stand among those kept as in the render; those that were absent before keep their places.
    std::vector<Quorvel::Plumara::AbsentStrand> inOrder;
    // Refers into the current record, so that record must not be replaced until the loops are
    // done. The merge relies on its entries being in slot order.
    const std::vector<Quorvel::Plumara::AbsentStrand>& before = GetStrandsOfRenderAlone().inOrder;
    auto old = before.begin();
    for (int k = 0; k < std::ssize(deleted); ++k) {
        // An absent strand at slot s stands before present strand s, so on a tie it goes first.
        // Its slot drops by the number of deleted strands below it.
        for (; old != before.end() && old->slot <= deleted[k]; ++old)
            inOrder.push_back(
                {old->slot - static_cast<int>(std::ranges::lower_bound(deleted, old->slot) - deleted.begin()),
                 old->id});
        inOrder.push_back({deleted[k] - k, ids[deleted[k]]});
    }
    // These stand after the last deleted strand, so they move down by the full number of
    // deletions.
    for (; old != before.end(); ++old) inOrder.push_back({old->slot - static_cast<int>(deleted.size()), old->id});
    SetStrandsOfRenderAlone(Quorvel::Plumara::AbsentStrands::FromOrder(std::move(inOrder)));
    leftOutOfShare_.reset();
    // Comes last, because the ids and indices used above describe the strands as they were before
    // the deletion.
    if (!deleted.empty()) DeleteStrandsByIndices(deleted);
}

void Hair::SetDirty() {
    // One counter serves all hair, so two calls get different stamps until it wraps. Clear uses 0
    // for its own state, so the loop skips it: after 4294967295 comes 1.
    static std::atomic<std::uint32_t> lastStamp = 0;
    do dirty_ = ++lastStamp;
    while (dirty_ == 0);
}

void Hair::ReplaceHandle(HostTriangleMeshAccessHandle handle) {
    // Read first, since the next call overwrites it. It is ended last, when the hair no longer
    // refers to it.
    HostTriangleMeshAccessHandle former = GetDistributionMesh();
    CommonHair::SetDistributionMesh(handle);
    // The count belonged to the former handle, and the new one starts without further references.
    retainedMeshReferences_ = 0;
    EndEditing(former);
}

void Hair::OpenMesh(const PolygonObjectWrapper& mesh) {
    // The new access is built before the former handle is ended, so the mesh may come from the
    // hair's current handle.
    ReplaceHandle(new TriangleMeshAccess(mesh, /*readOnly=*/true));
}

void Hair::SetDistributionMesh(const HostTriangleMeshAccessHandle& mesh) {
    if (IsBeingEdited(mesh)) {
        // The hair opens its own access to the same mesh instead of keeping the caller's handle.
        OpenMesh(mesh->GetMesh());
    } else {
        OpenMesh(PolygonObjectWrapper());
    }
}

void Hair::SetMesh(const PolygonObject* polygon, const BaseObject* source) {
    PolygonObjectWrapper mesh;
    mesh.Make(polygon, source);
    OpenMesh(mesh);
}

std::shared_ptr<Geometry::IPolygonMeshSA> Hair::GetDistributionMeshSA() const {
    return IsBeingEdited(GetDistributionMesh()) ? std::make_shared<RetainedMesh>(GetDistributionMesh()) : nullptr;
}

bool Hair::RetainDistributionMesh() {
    if (!IsBeingEdited(GetDistributionMesh())) return false;
    GetDistributionMesh()->Retain();
    // Counted so that ReleaseDistributionMesh can tell these references from the hair's own.
    ++retainedMeshReferences_;
    return true;
}

bool Hair::ReleaseDistributionMesh() {
    HostTriangleMeshAccessHandle handle = GetDistributionMesh();
    if (!IsBeingEdited(handle)) return false;
    // Counted references go first. After two retains, two releases bring the count from 2 to 0 and
    // leave the mesh in place; the third takes the handle away from the hair.
    if (retainedMeshReferences_ > 0) {
        --retainedMeshReferences_;
        EndEditing(handle);
        return true;
    }
    // Once the hair's own reference is gone, the handle may die with whoever holds the others.
    CommonHair::SetDistributionMesh(nullptr);
    EndEditing(handle);
    return true;
}

void Hair::SetDisplacementMapShader(std::shared_ptr<const BaseShaderWrapper> shader) {
    // A null shader removes the map.
    ShareDisplacementMap(shader ? std::make_shared<TextureMapSA>(std::move(shader)) : nullptr);
}

BaseShader* Hair::GetDisplacementMapShader() const {
    // The map may be of another kind or missing, and the cast gives null for both.
    const auto* map = dynamic_cast<const TextureMapSA*>(GetDisplacementMap());
    return map && map->GetShaderWrapper() ? map->GetShaderWrapper()->GetShader() : nullptr;
}

bool Hair::LoadFromFile(const wchar_t* path, const HairComponentSelection& components, bool assumeMirroredInZ) {
    return HairBaseSA::LoadFromFile(path, components, assumeMirroredInZ);
}

void Hair::guides_SetVertexDataCount(unsigned count, bool) {
    // Zero is refused and logged, and the channels stay as they were.
    if (count == 0) {
        QV_LOG_ERROR("VertexDataCount: Can't have fewer than GVDATA_USER channels!");
        return;
    }
    SetStrandChannelCount(PerVertex, static_cast<int>(count));
}

void Hair::guides_SetRootDataCount(unsigned count, bool) {
    if (count == 0) {
        QV_LOG_ERROR("RootDataCount: Can't have fewer than GRDATA_USER channels!");
        return;
    }
    SetStrandChannelCount(PerStrand, static_cast<int>(count));
}

void Hair::guides_SetVertexChanName(unsigned channelIndex, const wchar_t* name) {
    SetChannelName(PerVertex, channelIndex, name);
}

void Hair::guides_SetRootChannelName(unsigned channelIndex, const wchar_t* name) {
    SetChannelName(PerStrand, channelIndex, name);
}

void Hair::SetChannelName(StrandDataType type, unsigned channelIndex, const wchar_t* name) {
    // A null name is stored as an empty one.
    const Quorvel::Plumara::StrandChannelName cutName(name ? name : L"");
    SetStrandChannelNames(type, static_cast<int>(channelIndex), 1, &cutName);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
