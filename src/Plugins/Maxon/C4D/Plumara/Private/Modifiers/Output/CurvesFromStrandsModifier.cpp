/*
 * Copies strands into host splines and keeps the active renderer's settings in step with them.
 * Execute notices a change of render engine and has SetupRenderer choose where the curves live;
 * Compute then fills the hidden child, or leaves the curves to the hair object's own cache. The
 * child, CopyObjectToCache and ExportCurves draw on the same strandBuilder_. Root colours go
 * through CacheStrandColors into shaderUser_, are kept until a flag or the strands' stamp asks for
 * new ones, and reach the hair material in UpdateRenderProperties.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/LineObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/PriorityList.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/DefaultMaterials.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/MaterialChannelSampler.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plugins/Maxon/C4D/Scene/Renderers.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The document's colour for objects that have no material of their own.
constexpr int DocumentObjectColor = 2112;
/// The material channel whose colour the roots take.
constexpr int ColorChannel = 0;

// The name alone would also match a visible spline that an artist called "Curves". The hidden bit,
// which each fill sets again, tells the child apart.
bool IsInternalSpline(const BaseObject& object) {
    return object.IsInstanceOf(Ospline) && object.GetNBit(NBIT::OHIDE) &&
           object.GetName() == CurvesFromStrandsModifier::InternalSplineName;
}

/// The material of the last texture tag of the object behind the hair's distribution mesh; null for none.
BaseMaterial* FindDistributionMaterial(const Hair& hair, const BaseDocument* doc) {
    const HostTriangleMeshAccessHandle mesh = hair.GetDistributionMesh();
    BaseList2D* source = mesh ? mesh->GetMesh().GetSourceLink().GetLink(doc) : nullptr;
    const auto* object = source ? source->As<BaseObject>() : nullptr;
    if (!object || !object->IsInstanceOf(Opoint)) return nullptr;
    // The walk runs from the last tag backwards and ends at the first texture tag it meets,
    // whatever material that one yields; earlier texture tags are not consulted.
    for (const BaseTag* tag = object->GetLastTag(); tag; tag = tag->GetPred()) {
        if (tag->GetType() != Ttexture) continue;
        GeData holder;
        return GetNodeLinkMaterial(tag, TEXTURETAG_MATERIAL, holder, doc);
    }
    return nullptr;
}

}  // namespace

const ModifierTable& CurvesFromStrandsModifier::Table() {
    // Built at the first call and shared by all instances. The two colour rows name the Colors
    // level, which makes Invalidate drop the cached colours as well.
    static const ModifierTable table({
        .name = "CurvesFromStrandsModifier",
        .plugs = {PlugId::InputStrands},
        .parameters =
            {
                Row::Value(SplineType, int(SPLINETYPE::LINEAR)),
                Row::Value(InternalSplines, true),
                Row::Value(RootColorSource, NoColor).Invalidates(Colors),
                Row::EmptyMap(ColorMap).Invalidates(Colors),
            },
        .strandsNoun = "strands",
    });
    return table;
}

// The hidden child

SplineObject* CurvesFromStrandsModifier::GetInternalSplineObject(BaseObject* mod, BaseDocument* doc, bool create) {
    if (!mod) return nullptr;
    for (BaseObject& child : mod->Children())
        if (IsInternalSpline(child)) return child.As<SplineObject>();
    // Callers that only look a child up stop here: Execute, and Compute while the curves are the
    // hair object's own, must not bring one into being.
    if (!create || !doc) return nullptr;

    // Two linear points are only a start; FillInternalSplineObject replaces them with the strands.
    std::unique_ptr<SplineObject> spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    if (!spline) return nullptr;
    spline->SetName(InternalSplineName);
    return static_cast<SplineObject*>(InsertObjectHidden(doc, std::move(spline), mod, nullptr));
}

SPLINETYPE CurvesFromStrandsModifier::GetSplineType() {
    const int type = GetInt(SplineType);
    // The stored number is checked before the cast; the test relies on the host's types forming
    // one unbroken run from LINEAR to BEZIER.
    return type >= int(SPLINETYPE::LINEAR) && type <= int(SPLINETYPE::BEZIER) ? SPLINETYPE(type) : SPLINETYPE::LINEAR;
}

// Invalidation

void CurvesFromStrandsModifier::InvalidateOperator(int flags) {
    // Colours sampled from a material depend on more than the strands and this node's rows, so any
    // invalidation drops them. Those of the other sources survive it.
    if (GetInt(RootColorSource) == MaterialColor) areColorsCached_ = false;
    ObjectFromStrandsModifierBase::InvalidateOperator(flags);
}

void CurvesFromStrandsModifier::Invalidate(int level) {
    // Without this, the next compute would find the stamp of unchanged strands equal to the stored
    // one and keep the old colours.
    if (level == Colors) areColorsCached_ = false;
    InvalidateOperator(Invalidation::Full);
}

void CurvesFromStrandsModifier::GetDependencies(AtomArray& objects, bool& hide) {
    hide = false;
    if (GetInt(RootColorSource) != MaterialColor) return;
    // CacheMaterialColors fills this link, so nothing is listed until colours have been taken from
    // a material.
    if (BaseList2D* material = colorMaterial_.GetLink(Get()->GetDocument())) objects.push_back(material);
}

// The host's callbacks

bool CurvesFromStrandsModifier::Read(GeListNode* node, HyperFile* file, int level) {
    isLoaded_ = true;
    return ObjectFromStrandsModifierBase::Read(node, file, level);
}

bool CurvesFromStrandsModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                       COPYFLAGS flags, AliasTrans* trans) {
    if (!ObjectFromStrandsModifierBase::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // A copy without flags gets only what the base copies. Otherwise the engine goes along too, so
    // that the copy's first Execute does not take the same engine for a change. The colour flag is
    // not copied, so the copy makes its own colours at its first compute.
    if (flags == COPYFLAGS::NONE) return true;
    auto* copy = static_cast<CurvesFromStrandsModifier*>(destination);
    copy->renderEngine_ = renderEngine_;
    shaderUser_.CopyTo(copy->shaderUser_);
    return true;
}

bool CurvesFromStrandsModifier::Message(GeListNode* node, int type, void* data) {
    switch (type) {
        case MSG_DESCRIPTION_COMMAND:
            if (const auto* command = static_cast<const DescriptionCommand*>(data)) {
                if (command->id[0].id == Export) ExportCurves(node->GetDocument());
                if (command->id[0].id == Recompute) InvalidateOperator(Invalidation::Full);
            }
            break;
        // Only the flag is dropped here: the operator is not invalidated, and the colours are made
        // again when the next compute comes.
        case MSG_MULTI_RENDERNOTIFICATION: areColorsCached_ = false; break;
        case MSG_MENUPREPARE:
            // Execute reacts only to an engine that differs from renderEngine_, which starts at 0,
            // so a new modifier in a document whose engine is 0 gets its setup from here.
            if (auto* doc = static_cast<BaseDocument*>(data)) SetupRenderer(doc);
            break;
    }
    return ObjectFromStrandsModifierBase::Message(node, type, data);
}

bool CurvesFromStrandsModifier::IsParameterEnabled(int id) const {
    // Compute returns before it reaches the colours when the curves are not the child's, so the
    // colour rows have no effect then.
    if (id == RootColorSource) return IsInternal();
    if (id == ColorMap) return IsInternal() && GetInt(RootColorSource) == MapColor;
    return true;
}

bool CurvesFromStrandsModifier::AddToExecution(BaseObject* op, PriorityList* list) {
    list->Add(op, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS::EXPRESSION);
    return true;
}

EXECUTIONRESULT CurvesFromStrandsModifier::Execute(BaseObject* op, BaseDocument* doc, BaseThread*, int,
                                                   EXECUTIONFLAGS) {
    // Comes before the check of the render settings, so that the child follows the switches even
    // in a document without active ones.
    FollowEnabledState(op, doc);
    const RenderData* settings = doc ? doc->GetActiveRenderData() : nullptr;
    if (!settings) return EXECUTIONRESULT::OK;
    if (const int engine = settings->GetDataInstance()->GetInt32(RDATA_RENDERENGINE); engine != renderEngine_) {
        // The order matters: SetupRenderer may change InternalSplines, by which
        // UpdateRenderProperties finds the node that it writes to.
        SetupRenderer(doc);
        UpdateRenderProperties(doc);
        renderEngine_ = engine;
    }
    return EXECUTIONRESULT::OK;
}

void CurvesFromStrandsModifier::FollowEnabledState(BaseObject* op, BaseDocument* doc) const {
    SplineObject* child = GetInternalSplineObject(op, doc, false);
    if (!child) return;
    const BaseObject* hairObject = GetHairObject(op);
    const bool isOn = hairObject && hairObject->GetDeformMode() && IsEnabled(op);
    // Execute comes here at every pass, so the mode is written only when it differs.
    if (child->GetDeformMode() != isOn) child->SetDeformMode(isOn);
}

// The output

bool CurvesFromStrandsModifier::IsObjectCacheCompatible(const BaseObject* op) const {
    return op && (op->IsInstanceOf(Ospline) || op->IsInstanceOf(Oline));
}

bool CurvesFromStrandsModifier::CopyObjectToCache(BaseObject*, BaseDocument*, BaseObject* op, BaseThread*) {
    // The strands belong in the child here, which Compute fills, so there is nothing to copy and
    // that counts as success.
    if (IsInternal()) return true;
    if (auto* spline = op->As<SplineObject>()) return strandBuilder_.CopyAsSpline(spline);
    if (auto* line = op->As<LineObject>()) {
        // The hair object's curves take the polylines at every pass; the spline serves only the child, which a
        // compute fills, and is made again for it.
        const bool isCopied = strandBuilder_.CopyAsLine(line);
        strandBuilder_.ReleaseSpline();
        return isCopied;
    }
    // An object of neither type is let through here; Compute turns it down with
    // IsObjectCacheCompatible.
    return true;
}

bool CurvesFromStrandsModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                                        BaseObject* cacheObject) {
    // The base copies the strands into the hair object's curves. A child that was made before may be listed by other
    // objects, which take the strands from it: it keeps them, but is not rendered.
    if (!IsInternal()) {
        SplineObject* child = GetInternalSplineObject(mod, doc, false);
        // A missing child is no failure, but one that exists and cannot be filled is.
        return (!child || FillInternalSplineObject(*child)) && IsObjectCacheCompatible(op);
    }

    SplineObject* child = GetInternalSplineObject(mod, doc, true);
    if (!child || !FillInternalSplineObject(*child)) return false;
    CopyHairMaterialTag(*child);

    colorMaterial_ = BaseLink();
    GeData holder;
    const HairData* input = TakeInput(cacheObject, holder);
    // The colours are those of the strands that they were made for: new strands need theirs.
    const std::uint32_t stamp = input ? input->GetHair().GetDirty() : 0;
    // Colours made at stamp 7 are kept while the flag holds and the strands still report 7; at 8
    // they are made again. Missing input counts as stamp 0.
    if (!areColorsCached_ || stamp != colorStrandsStamp_) {
        CacheStrandColors(doc, thread, input);
        areColorsCached_ = true;
        colorStrandsStamp_ = stamp;
    }
    UpdateRenderProperties(doc);
    return true;
}

bool CurvesFromStrandsModifier::FillInternalSplineObject(SplineObject& child) {
    // The child is filled in place, never made anew, so that what links it keeps it.
    if (!strandBuilder_.CopyAsSpline(&child)) return false;
    child.SetEditorMode(MODE_OFF);
    child.SetRenderMode(IsInternal() ? MODE_UNDEF : MODE_OFF);
    // IsInternalSpline looks for this bit. Without it the next lookup would miss the child, and a
    // compute would make a second one.
    child.ChangeNBit(NBIT::OHIDE, NBITCONTROL::SET);
    return true;
}

void CurvesFromStrandsModifier::CopyHairMaterialTag(BaseObject& child) const {
    // Starts at the modifier's parent and goes up, and the nearest tag wins. When no object above
    // has one, the child keeps whatever tag it already has.
    for (const BaseObject* object = GetObject()->GetUp(); object; object = object->GetUp()) {
        const BaseTag* tag = object->GetTag(Thairmaterial);
        if (!tag) continue;
        BaseTag* own = child.GetTag(Thairmaterial);
        // An existing tag is overwritten in place, so that repeated computes do not pile up tags
        // on the child.
        if (!own) own = child.MakeTag(Thairmaterial, child.GetLastTag());
        if (own) tag->CopyTo(own);
        return;
    }
}

// The roots' colours

void CurvesFromStrandsModifier::CacheStrandColors(BaseDocument* doc, BaseThread* thread, const HairData* input) {
    constexpr int ShaderType = PluginId::StrandRootShader;
    C4DMapUser& map = GetMapUser(ColorMap);
    const int source = GetInt(RootColorSource);
    // Tested before the input, since this source needs no strands: the shader user is updated with
    // a null hair.
    if (source == NoColor) return shaderUser_.Update(Get(), nullptr, ShaderType, map);
    if (!input) return PlPrintf("CurvesFromStrandsModifier:: Input strands is null");

    if (source == MapColor) {
        map.Update(Get(), doc, thread);
        return shaderUser_.Update(Get(), &input->GetHair(), ShaderType, map);
    }
    CacheMaterialColors(doc, input->GetHair());
}

void CurvesFromStrandsModifier::CacheMaterialColors(BaseDocument* doc, const Hair& hair) {
    constexpr int ShaderType = PluginId::StrandRootShader;
    BaseMaterial* material = FindDistributionMaterial(hair, doc);
    // Stored before the sampling is tried, so that GetDependencies lists the material even when
    // its channel cannot be sampled.
    colorMaterial_ = BaseLink(material);
    if (material) {
        const MaterialChannelSampler sampler(doc, material, ColorChannel);
        if (sampler.IsInitialized()) {
            // The exchange reads and clears the flag in one step, so the map is prepared once for
            // each load and not at each sampling.
            if (std::exchange(isLoaded_, false)) GetMapUser(ColorMap).Update(Get(), doc, nullptr);
            return shaderUser_.Update(Get(), &hair, ShaderType, sampler);
        }
    }
    // Reached without a material as well as with one that gives no sampler: the roots then take
    // the document's object colour.
    shaderUser_.Update(Get(), &hair, ShaderType, GetNodeVector(doc, DocumentObjectColor));
}

// The renderers

void CurvesFromStrandsModifier::SetupRenderer(BaseDocument* doc) {
    // Any renderer other than these two, Octane included, gets the hidden child.
    const bool isInternal = !IsRedshiftRendererActive(doc) && !IsArnoldRendererActive(doc);
    if (isInternal != IsInternal()) Get()->SetParameter(InternalSplines, isInternal);

    BaseObject* hairObject = GetHairObject(GetObject());
    // A modifier that is not yet under a hair object looks for one through the document's active
    // object instead.
    if (!hairObject && doc) hairObject = GetHairObject(doc->GetActiveObject());
    if (!hairObject) return;
    // Added only when the hair object has no such tag, so that a material already assigned to it
    // stays.
    if (isInternal && !hairObject->GetTag(Thairmaterial))
        AddDefaultHairMaterial(doc ? doc : hairObject->GetDocument(), hairObject);
    if (IsOctaneRendererActive(doc)) AddOctaneHairSupport(hairObject);
    if (IsArnoldRendererActive(doc)) GetArnoldParametersTag(hairObject, true);
}

BaseList2D* CurvesFromStrandsModifier::GetRenderPropertiesNode(BaseDocument* doc) const {
    BaseObject* hairObject = GetHairObject(GetObject());
    if (!hairObject) return nullptr;
    if (IsArnoldRendererActive(doc)) return GetArnoldParametersTag(hairObject, true);
    // With curves outside the child and no Arnold, as under Redshift, this gives null, and
    // UpdateRenderProperties then does nothing.
    const BaseTag* tag = IsInternal() ? hairObject->GetTag(Thairmaterial) : nullptr;
    GeData holder;
    return tag ? GetNodeLinkMaterial(tag, HAIRMATERIAL_TAG_LINK, holder, doc) : nullptr;
}

void CurvesFromStrandsModifier::UpdateRenderProperties(BaseDocument* doc) {
    BaseList2D* node = GetRenderPropertiesNode(doc);
    BaseObject* hairObject = GetHairObject(GetObject());
    if (!node || !hairObject) return;
    for (BaseObject& child : hairObject->Children())
        if (PlModifier* modifier = PlModifier::FromObject(&child))
            modifier->UpdateRenderPropertiesFromAttributes(doc, node, IsEnabled(&child));
    // The node may also be Arnold's tag, which is no hair material and does not take the roots'
    // shader.
    if (node->IsInstanceOf(Mhair)) shaderUser_.SetHairMaterialShader(Get(), doc, node, HAIRMATERIAL_COLOR_SHADER);
}

// The export

bool CurvesFromStrandsModifier::ExportCurves(BaseDocument* doc) {
    const BaseObject* hairObject = GetHairObject(GetObject());
    const HairObject* hairObjectData = GetHairObjectData(GetObject());
    if (!doc || !hairObject || !hairObjectData) return false;
    std::unique_ptr<SplineObject> spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    if (!spline || !strandBuilder_.CopyAsSpline(spline.get())) return false;
    // At the top of the document an object's local and global matrices are the same, so the hair
    // object's global matrix keeps the curves in place.
    spline->SetMg(hairObject->GetMg());
    spline->SetName(hairObject->GetName() + " as Curves");
    hairObjectData->CopyTagsTo(spline.get(), {Tphong, Ttexture, Tuvw});

    doc->StartUndo();
    BaseObject* inserted = doc->InsertObject(std::move(spline));
    // The host expects the undo step for a new object after its insertion. The spline's pointer
    // was moved away above, so the inserted object is used from here on.
    doc->AddUndo(UNDOTYPE::NEWOBJ, inserted);
    doc->EndUndo();
    doc->SetActiveObject(inserted);
    return true;
}

bool RegisterCurvesFromStrandsModifier() {
    return RegisterModifier<CurvesFromStrandsModifier>(
        {PluginId::CurvesFromStrandsModifier, StringId::CurvesFromStrandsModifier, "OCurvesFromStrandsModifier",
         "PlumaraCurvesFromStrands", true});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
