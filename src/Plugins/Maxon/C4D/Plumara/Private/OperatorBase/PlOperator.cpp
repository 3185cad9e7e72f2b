/*
 * Keeps an operator's plug values in its object's container and passes strands down the stack
 * through a tag on the hair object's cache. A setter writes a plug and, when asked, makes it the
 * output, which resets the kept bounds. The tag records the writer's stack position with the
 * strands, and an operator compares it with its own to learn whether it has new input.
 * InitializePlugs has to run before plugs are used, because the accessors refuse undeclared ones.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

#include <algorithm>

#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairCacheTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

HairCacheTag* RequireCacheTag(BaseObject* cacheObject, bool create) {
    HairCacheTag* tag = PlOperator::GetCacheTag(cacheObject, create);
    if (!tag) PlPrintf("Strand Cache tag not found");
    return tag;
}

// The guides live in `holder`, so the returned pointer is good only while the caller keeps that
// holder unchanged. Null strands leave the holder as it was.
GuidesData* CopyAsGuides(const HairData* strands, GeData& holder) {
    if (!strands) return nullptr;
    holder = GeData::Default(GuidesData::TypeId);
    GuidesData* guides = holder.GetCustom<GuidesData>();
    if (guides) guides->SetValue(strands->GetHair());
    return guides;
}

}  // namespace

// The stack

PlOperator* PlOperator::FromObject(const BaseList2D* object) {
    return IsPlumara(object) ? object->GetNodeData<PlOperator>() : nullptr;
}

BaseObject* PlOperator::GetHairObject(BaseObject* op) {
    while (op && !op->IsInstanceOf(PluginId::HairObject)) op = op->GetUp();
    return op;
}

HairObject* PlOperator::GetHairObjectData(BaseObject* op) {
    const BaseObject* hairObject = GetHairObject(op);
    return hairObject ? hairObject->GetNodeData<HairObject>() : nullptr;
}

bool PlOperator::IsEnabled(BaseObject* op) {
    const HairObject* hairObject = GetHairObjectData(op);
    if (!hairObject) return false;
    // The mode depends on what is running: an object that is off in the editor but on for
    // rendering is disabled in the viewport and enabled during a render. Only MODE_OFF disables,
    // so an undefined mode passes.
    const int mode = hairObject->IsRendering() ? op->GetRenderMode() : op->GetEditorMode();
    return mode != MODE_OFF && op->GetDeformMode();
}

int PlOperator::GetOrderInParent(const GeListNode* node) {
    int position = 0;
    // Walks back from the node itself and skips siblings that are no operators. In a row of
    // operator, null object, operator, the last one gets position 2. Counting from 1 keeps
    // positions apart from the -1 for none.
    for (; node; node = node->GetPred())
        if (IsPlumara(node)) ++position;
    return position == 0 ? -1 : position;
}

bool PlOperator::IsDebugStackEnabled() const {
    const BaseObject* hairObject = GetHairObject(GetObject());
    return hairObject && GetNodeBool(hairObject, HairObject::DebugStack);
}

// Plugs

namespace {

/// Gives the plug an empty value.
void EmptyPlug(BaseContainer& container, PlugId plug) {
    // The mesh link sits in the container itself, while the other plugs share a sub-container
    // under ID_USERDATA that is made when it is missing.
    BaseContainer& home = plug == PlugId::InputMesh ? container : container.GetOrMakeContainer(ID_USERDATA);
    home.SetData(ToParameterId(plug), GeData::Default(GetPlugDataType(plug)));
}

}  // namespace

void PlOperator::InitializePlugs(BaseContainer* container, const std::vector<PlugId>& plugs) {
    plugs_ = plugs;
    if (!container) return;
    for (const PlugId plug : plugs) {
        const int id = ToParameterId(plug);
        if (!IsPlugParameter(id)) {
            PlPrintf("PlOperator::InitializePlugs() Invalid plug data type %d", id);
            continue;
        }
        EmptyPlug(*container, plug);
    }
}

bool PlOperator::HasPlug(PlugId plug) const {
    return std::ranges::count(plugs_, plug) != 0;
}

bool PlOperator::CheckPlug(PlugId plug, const char* function) const {
    if (HasPlug(plug)) return true;
    PlPrintf("PlOperator::%s: Invalid plug", function);
    return false;
}

HairData* PlOperator::GetStrandsData(PlugId plug, GeData& holder) const {
    return CheckPlug(plug, __func__) ? GetNodeHairData(Get(), ToParameterId(plug), holder) : nullptr;
}

HairData* PlOperator::GetHairData(PlugId plug, GeData& holder) const {
    return CheckPlug(plug, __func__) ? GetNodeHairData(Get(), ToParameterId(plug), holder) : nullptr;
}

GuidesData* PlOperator::GetGuidesData(PlugId plug, GeData& holder) const {
    return CheckPlug(plug, __func__) ? GetNodeGuidesData(Get(), ToParameterId(plug), holder) : nullptr;
}

GuidesData* PlOperator::GetStrandsDataAsGuides(PlugId plug, GeData& holder) const {
    // Only the source strands die with this local holder; the guides go into the caller's.
    GeData strandsHolder;
    const HairData* strands = GetStrandsData(plug, strandsHolder);
    return strands && strands->HoldsGuides() ? CopyAsGuides(strands, holder) : nullptr;
}

void PlOperator::SetOutput(PlugId plug, int dataType) {
    splineHairState_ = {plug, dataType, true};
    // A guides output leaves the state for meshes where it was. After hair in OutputHair and then
    // guides in OutputGuides, curves follow the guides while meshes still come from OutputHair.
    if (dataType == HairData::TypeId) meshHairState_ = splineHairState_;
    boundingBox_.reset();
}

bool PlOperator::StoreHair(PlugId plug, HairData* data, bool asOutput) {
    // The mark goes on before the write so that the stored value carries it: true for the two
    // baked plugs, false for the others.
    if (data) data->SetKeepWithScene(IsPlugStorable(plug));
    if (!SetNodeHairData(Get(), ToParameterId(plug), data)) return false;
    if (asOutput) SetOutput(plug, HairData::TypeId);
    return true;
}

bool PlOperator::SetStrandsData(PlugId plug, HairData* data, bool asOutput) {
    if (!CheckPlug(plug, __func__) || !StoreHair(plug, data, asOutput)) return false;
    // A strands plug may carry either kind, so the flag is read from the data. It changes whether
    // or not the value becomes the output.
    outputHoldsGuides_ = data && data->HoldsGuides();
    return true;
}

bool PlOperator::SetHairData(PlugId plug, HairData* data, bool asOutput) {
    if (!CheckPlug(plug, __func__) || !StoreHair(plug, data, asOutput)) return false;
    outputHoldsGuides_ = false;
    return true;
}

bool PlOperator::SetGuidesData(PlugId plug, GuidesData* data, bool asOutput) {
    if (!CheckPlug(plug, __func__)) return false;
    if (data) data->SetKeepWithScene(IsPlugStorable(plug));
    if (!SetNodeGuidesData(Get(), ToParameterId(plug), data)) return false;
    if (asOutput) SetOutput(plug, GuidesData::TypeId);
    outputHoldsGuides_ = true;
    return true;
}

BaseList2D* PlOperator::GetInputMesh(const BaseDocument* doc) const {
    if (!CheckPlug(PlugId::InputMesh, __func__)) return nullptr;
    GeData holder;
    return GetNodeLink(Get(), ToParameterId(PlugId::InputMesh), holder, doc);
}

bool PlOperator::SetInputMesh(const BaseList2D* node) {
    if (!CheckPlug(PlugId::InputMesh, __func__) || (node && !ValidateInputObjectType(node))) return false;
    SetNodeLink(Get(), ToParameterId(PlugId::InputMesh), node);
    return true;
}

BaseObject* PlOperator::GetInputObject() const {
    // Asks HasPlug instead of CheckPlug because an operator without a mesh plug is normal here and
    // should print nothing.
    if (!HasPlug(PlugId::InputMesh) || !IsEnabled(GetObject())) return nullptr;
    return GetDistributionObjectFromLink(GetInputMesh(Get()->GetDocument()));
}

bool PlOperator::ValidateInputObjectType(const C4DAtom* node) const {
    return ValidateDistributionMeshObjectType(node);
}

// The strand cache

HairCacheTag* PlOperator::GetCacheTag(BaseObject* cacheObject, bool create) {
    if (!cacheObject) return nullptr;
    const BaseTag* tag =
        create ? GetOrMakeTag(cacheObject, PluginId::HairCacheTag) : cacheObject->GetTag(PluginId::HairCacheTag);
    return tag ? tag->GetNodeData<HairCacheTag>() : nullptr;
}

bool PlOperator::SetStrandCache(BaseObject* cacheObject, const BaseObject* op, const HairData* data, bool create) {
    HairCacheTag* tag = RequireCacheTag(cacheObject, create);
    // The position goes in with the strands because CheckStrandCache later measures other
    // operators against it. `op` must not be null.
    return tag && tag->SetStrands(data, op->GetName(), GetOrderInParent(op));
}

bool PlOperator::CheckStrandCache(BaseObject* cacheObject, const BaseObject* op) {
    const HairCacheTag* tag = GetCacheTag(cacheObject, false);
    // No tag means that nothing has been written yet, so the input counts as new. With strands
    // from position 2, the operator at 3 gets true, and those at 1 and 2 get false.
    return !tag || tag->CheckCache(GetOrderInParent(op));
}

HairData* PlOperator::GetStrandCache(BaseObject* cacheObject, GeData& holder) {
    const HairCacheTag* tag = GetCacheTag(cacheObject, false);
    return tag ? tag->GetStrands(holder, HairCacheTag::AnyWriter) : nullptr;
}

GuidesData* PlOperator::GetStrandCacheAsGuides(BaseObject* cacheObject, GeData& holder) {
    GeData strandsHolder;
    return CopyAsGuides(GetStrandCache(cacheObject, strandsHolder), holder);
}

bool PlOperator::IsStrandCacheClosed(BaseObject* cacheObject) {
    const HairCacheTag* tag = GetCacheTag(cacheObject, false);
    return tag && tag->IsCacheClosed();
}

void PlOperator::SetStrandCacheClosed(BaseObject* cacheObject, bool closed) {
    if (HairCacheTag* tag = RequireCacheTag(cacheObject, false)) tag->SetCacheClosed(closed);
}

// Invalidation

void PlOperator::InvalidateOperator(int flags) {
    isComputed_ = false;
    BaseObject* op = GetObject();
    op->SetDirty(DIRTYFLAGS::DATA);

    // Without the ReopenCache bit only this operator is marked; the hair object and its cache stay
    // untouched.
    BaseObject* hairObject = flags & Invalidation::ReopenCache ? GetHairObject(op) : nullptr;
    if (!hairObject) return;
    hairObject->SetDirty(DIRTYFLAGS::DATA);

    // A cache that an earlier operator has closed stays closed: this one lies behind the converter.
    BaseObject* cache = hairObject->GetCache();
    // With strands last written at position 2, the operators at 1 and 2 had a part in them and
    // reopen the cache, while one at 4 leaves it closed.
    if (IsStrandCacheClosed(cache) && !CheckStrandCache(cache, op)) SetStrandCacheClosed(cache, false);
}

const HairData* PlOperator::GetOutput(GeData& holder) const {
    // The first declared plug in this order decides, even when it is empty; the others are not
    // tried after it.
    if (HasPlug(PlugId::OutputStrands)) return GetStrandsData(PlugId::OutputStrands, holder);
    if (HasPlug(PlugId::OutputHair)) return GetHairData(PlugId::OutputHair, holder);
    return HasPlug(PlugId::OutputGuides) ? GetGuidesData(PlugId::OutputGuides, holder) : nullptr;
}

bool PlOperator::InvalidateCache() {
    BaseObject* op = GetObject();
    BaseObject* hairObject = GetHairObject(op);
    BaseObject* cache = hairObject ? hairObject->GetCache() : nullptr;
    if (!cache) return false;

    if (HairCacheTag* tag = RequireCacheTag(cache, false)) {
        GeData holder;
        // Writing under this operator's position makes the strands count as new input for the
        // operators after it. A disabled operator hands over null instead of its output.
        tag->SetStrands(IsEnabled(op) ? GetOutput(holder) : nullptr, op->GetName(), GetOrderInParent(op));
        tag->SetCacheClosed(false);
    }
    hairObject->SetDirty(DIRTYFLAGS::DATA);
    return true;
}

// The host's callbacks

bool PlOperator::CopyTo(NodeData* destination, GeListNode*, GeListNode* destinationNode, COPYFLAGS flags, AliasTrans*) {
    if (flags == COPYFLAGS::NONE) return true;
    // An undo snapshot comes back into a node that computes afresh. The strands that the node computed would only keep
    // a whole groom alive for every step of the history; what is saved with the scene stays.
    if (HasAny(flags, COPYFLAGS::PRIVATE_UNDO) && destinationNode) {
        // Walks the source's list because the copy gets its own only below. With InputHair,
        // OutputHair, BakedHair and InputMesh declared, the first two are emptied.
        for (const PlugId plug : plugs_)
            if (plug != PlugId::InputMesh && !IsPlugStorable(plug))
                EmptyPlug(*static_cast<BaseList2D*>(destinationNode)->GetDataInstance(), plug);
    }
    auto& copy = static_cast<PlOperator&>(*destination);
    // isComputed_ and boundingBox_ are not handed on, so a newly made copy starts as not computed
    // and measures its own bounds.
    copy.plugs_ = plugs_;
    copy.meshHairState_ = meshHairState_;
    copy.splineHairState_ = splineHairState_;
    copy.outputHoldsGuides_ = outputHoldsGuides_;
    return true;
}

void PlOperator::GetDimension(BaseObject*, Vector* center, Vector* radius) {
    // The box is kept until SetOutput resets it, the zero box for missing hair included. The
    // spline state is used because it follows guides outputs as well as hair.
    if (!boundingBox_) {
        GeData holder;
        const Hair* hair = splineHairState_.GetHair(Get(), holder);
        if (hair) hair->ValidateBoundingBox(nullptr);
        boundingBox_ = hair ? hair->GetBoundingBox() : Geometry::Box3f({}, {});
    }
    GetHostBoundingBox(*boundingBox_, center, radius);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
