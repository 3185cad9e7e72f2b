// The hair object as a node: its parameters, its messages and the roles of its operators.

#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"

#include <utility>

#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/DefaultMaterials.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The host's drop-down list.
constexpr int CycleGui = 200000180;

// Turns a role's link into the operator that it points at in `doc`. Callers read null as a role
// that no operator fills.
PlOperator* Resolve(const BaseLink& role, const BaseDocument* doc) {
    return PlOperator::FromObject(GetBaseLinkLink(doc, &role));
}

// Each entry's value is the operator's own type id, so the value that the user picks is the
// command that `AddChosenOperator` calls. The description must be loaded first, since the menu
// goes into its `OperatorsGroup`.
void CreateAddOperatorMenu(Description& description) {
    const DescID id = DescLevel(HairObject::OperatorChoice, DTYPE_LONG);
    // The host can ask for one parameter alone; the menu is then built only if it is that one. No
    // single id means that the whole description is wanted.
    if (const DescID* wanted = description.GetSingleDescID(); wanted && *wanted != id) return;

    BaseContainer names, icons;
    for (const int type : GetPlumaraOperatorsList()) {
        // Separators only divide the operator list: they have no type to take a name or an icon
        // from.
        if (type == OperatorListSeparator) continue;
        names.SetString(type, GetObjectName(type));
        icons.SetInt32(type, type);
    }

    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_LONG);
    settings.SetString(DESC_NAME, {});
    settings.SetInt32(DESC_CUSTOMGUI, CycleGui);
    settings.SetInt32(DESC_ANIMATE, DESC_ANIMATE_OFF);
    settings.SetInt32(DESC_SCALEH, 1);
    settings.SetContainer(DESC_CYCLE, std::move(names));
    settings.SetContainer(DESC_CYCLEICONS, std::move(icons));
    description.SetParameter(id, std::move(settings), HairObject::OperatorsGroup);
}

}  // namespace

// The node

bool HairObject::Init(GeListNode* node) {
    BaseContainer& data = *node->GetDataInstance();
    data.SetLink(LockTag, nullptr);
    data.SetLink(LockTarget, nullptr);
    data.SetMatrix(GroundingMatrix, {});
    data.SetInt32(StackMode, ToBits(OperatorStack::Mode::Strands));
    data.SetBool(DebugStack, false);
    data.SetBool(DebugRelock, false);
    return true;
}

// Objects that the hair object has hidden are shown again while the node can still tell its
// document; after this nothing would bring them back.
void HairObject::Free(GeListNode* node) {
    dependencies_.ShowAll(node->GetDocument());
    interfaceHairData_ = {};
    renderHair_.reset();
    renderMesh_ = {};
}

// Carries over what a copy can't work out for itself. The operators' roles are not among it:
// `CheckIfOperatorsChanged` updates them from the object when the copy executes.
bool HairObject::CopyTo(NodeData* destination, GeListNode*, GeListNode*, COPYFLAGS flags, AliasTrans* trans) {
    if (flags == COPYFLAGS::NONE) return true;
    auto& copy = static_cast<HairObject&>(*destination);
    copy.isRendering_ = isRendering_;
    copy.isInternalRender_ = isInternalRender_;
    copy.interfaceHairData_ = interfaceHairData_;
    copy.renderHairAsked_ = renderHairAsked_;
    copy.renderHairWanted_ = renderHairWanted_;
    copy.renderMeshAsked_ = renderMeshAsked_;
    copy.renderMeshWanted_ = renderMeshWanted_;
    // The hair is shared with the copy, not duplicated. Its stamp has to go with it:
    // `GetRenderHair` hands the hair out only while the stamp equals that of the output's hair,
    // and otherwise reports it as pending.
    copy.renderHair_ = renderHair_;
    copy.renderHairShareStamp_ = renderHairShareStamp_;
    copy.renderMesh_ = renderMesh_;
    copy.dependencies_.CopyHiddenFrom(dependencies_, trans);
    // Only the same node in the same document, as an undo keeps it, watches that document's undo steps.
    if (HasAny(flags, COPYFLAGS::PRIVATE_UNDO)) {
        copy.isHeldLeftWatched_ = isHeldLeftWatched_;
        copy.isHeldTargetEdited_ = isHeldTargetEdited_;
        copy.heldBeforePutBacks_ = heldBeforePutBacks_;
        copy.timeChanges_ = timeChanges_;
        // `Execute` takes an empty `seenTime_` as no change of time, so without this the first
        // pass after an undo could miss one.
        copy.seenTime_ = seenTime_;
        copy.heldLeftTimeChanges_ = heldLeftTimeChanges_;
        copy.releasedTimeChanges_ = releasedTimeChanges_;
        copy.heldLeftUp_ = heldLeftUp_;
        copy.releasedUp_ = releasedUp_;
        copy.evaluatedParts_ = evaluatedParts_;
        copy.keyedParts_ = keyedParts_;
    }
    return true;
}

bool HairObject::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!description->LoadDescription(PluginId::HairObject)) return false;
    flags |= DESCFLAGS_DESC::LOADED;
    CreateAddOperatorMenu(*description);
    C4DGUIHideAttributes(description, {DebugGroup, DebugStack, DebugRelock}, true);
    return ObjectData::GetDDescription(node, description, flags);
}

bool HairObject::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                              const BaseContainer* settings) {
    const int parameter = id[0].id;
    // `CheckIfOperatorsChanged` writes the stack mode at each evaluation, so it is shown but can't
    // be edited. Both ends of the report range are included.
    if (parameter == StackMode || (parameter >= FirstDebugReport && parameter <= LastDebugReport)) return false;
    return ObjectData::GetDEnabling(node, id, value, flags, settings);
}

bool HairObject::Message(GeListNode* node, int type, void* data) {
    // The cases below cast `data` and read through it unchecked, so a message without data goes
    // straight to the base class.
    if (!data) return ObjectData::Message(node, type, data);
    switch (type) {
        case MSG_DESCRIPTION_COMMAND: PressButton(static_cast<DescriptionCommand*>(data)->id[0].id); break;
        // Setting `DebugRelock` acts as a button: the lock target is forgotten whether the new
        // value is on or off.
        case MSG_DESCRIPTION_POSTSETPARAMETER:
            if (const DescID* id = static_cast<DescriptionPostSetValue*>(data)->descid;
                id && (*id)[0].id == DebugRelock)
                ForgetLockTarget();
            break;
        case MSG_RETRIEVEPRIVATEDATA:
            // An answered request ends here; the other cases go on to the base class as well.
            if (AnswerRequest(static_cast<RetrievePrivateData*>(data))) return true;
            break;
        case MSG_NOTIFY_EVENT:
            // Only an undo step of the held target itself counts. The test for a null node keeps
            // an event without one from matching when no target is held.
            if (const auto* event = static_cast<const NotifyEventData*>(data);
                event->event == NOTIFY_EVENT::UNDO && event->node && event->node == GetHeldTarget())
                isHeldTargetEdited_ = true;
            break;
        case MSG_GETEVALUATIONFAILURE: *static_cast<String*>(data) = GetComputeFailure(); break;
        case MSG_MULTI_RENDERNOTIFICATION:
            // Sent at both ends of a render. At the end `start` is false, and `GetPurpose` then
            // gives `Viewport` whatever `isInternalRender_` holds.
            isRendering_ = static_cast<RenderNotificationData*>(data)->start;
            isInternalRender_ = !static_cast<RenderNotificationData*>(data)->external;
            break;
    }
    return ObjectData::Message(node, type, data);
}

void HairObject::PressButton(int id) {
    switch (id) {
        case Relock: ForgetLockTarget(); break;
        case AddOperator: AddChosenOperator(); break;
        case AddHairMaterial: AddDefaultHairMaterial(Get()->GetDocument(), GetObject()); break;
        case AddPolyHairMaterial: AddDefaultPolyHairMaterial(Get()->GetDocument(), GetObject()); break;
    }
}

void HairObject::AddChosenOperator() {
    const int type = Get()->GetDataInstance()->GetInt32(OperatorChoice);
    BaseDocument* doc = Get()->GetDocument();
    // The menu's value is passed on as a command id, so one that is no Plumara type, such as the 0
    // of a menu never used, must stop here.
    if (!IsPlumara(type) || !doc) return;
    // A new operator goes after the selected one; the button adds to this stack whatever else is selected.
    BaseObject* selected = doc->GetActiveObject();
    if (!IsPlumara(selected) || PlOperator::GetHairObject(selected) != GetObject()) doc->SetActiveObject(GetObject());
    // The command gets nothing but the type; the selection made above tells it which stack to add
    // to.
    CallCommand(type);
}

// The first role that resolves gives the box: generator, then strands, then guides. A stack with
// strands but no generator takes that of its strands operator. With none of the three, `center`
// and `radius` stay as the caller set them.
void HairObject::GetDimension(BaseObject* op, Vector* center, Vector* radius) {
    const OperatorStack::Roles& roles = stack_.GetRoles();
    for (const BaseLink& role : {roles.currentGenerator, roles.currentStrands, roles.currentGuides})
        if (PlOperator* last = Resolve(role, op->GetDocument())) return last->GetDimension(op, center, radius);
}

// Roles

BaseObject* HairObject::GetSelectedOperator(const BaseDocument* doc) const {
    return GetBaseLinkLink<BaseObject>(doc, &stack_.GetRoles().selected);
}

PlOperator* HairObject::GetSelectedOperatorData(const BaseDocument* doc) const {
    return Resolve(stack_.GetRoles().selected, doc);
}

PlOperator* HairObject::GetCurrentGuidesOperator(const BaseDocument* doc) const {
    return Resolve(stack_.GetRoles().currentGuides, doc);
}

PlOperator* HairObject::GetCurrentStrandsOperator(const BaseDocument* doc) const {
    return Resolve(stack_.GetRoles().currentStrands, doc);
}

PlOperator* HairObject::GetCurrentGeneratorOperator(const BaseDocument* doc) const {
    return Resolve(stack_.GetRoles().currentGenerator, doc);
}

PlOperator* HairObject::GetCurrentEditingGuidesOperator(const BaseDocument* doc) const {
    return Resolve(stack_.GetRoles().editingGuides, doc);
}

PlOperator* HairObject::GetCurrentEditingHairOperator(const BaseDocument* doc) const {
    return Resolve(stack_.GetRoles().editingHair, doc);
}

// Asking changes state: the current guides operator arms one drawing of the editing guides, even
// where the answer is no. If one operator has both roles, this returns false, and
// `ShouldDrawViewportEditingGuides` then returns true once, so its guides are not drawn twice.
bool HairObject::ShouldDrawViewportGuides(const PlOperator* op, const BaseDocument* doc) {
    if (!op || op != GetCurrentGuidesOperator(doc)) return false;
    drawEditingGuidesArmed_ = true;
    return op != GetCurrentEditingGuidesOperator(doc);
}

// The same handshake as for the guides, with a flag of its own, so that drawing one kind doesn't
// use up the turn of the other.
bool HairObject::ShouldDrawViewportHair(const PlOperator* op, const BaseDocument* doc) {
    if (!op || op != GetCurrentStrandsOperator(doc)) return false;
    drawEditingHairArmed_ = true;
    return op != GetCurrentEditingHairOperator(doc);
}

bool HairObject::ShouldDrawViewportEditingGuides(const PlOperator* op, const BaseDocument* doc) {
    // The exchange comes last, so that only the editing operator uses up the flag. A second call
    // returns false until the current guides operator has asked again.
    return op && op == GetCurrentEditingGuidesOperator(doc) && std::exchange(drawEditingGuidesArmed_, false);
}

bool HairObject::ShouldDrawViewportEditingHair(const PlOperator* op, const BaseDocument* doc) {
    return op && op == GetCurrentEditingHairOperator(doc) && std::exchange(drawEditingHairArmed_, false);
}

bool RegisterHairObject() {
    // The host calls `AddToExecution` only for objects with `OBJECT_CALL_ADDEXECUTION`; without it
    // `Execute` would get no turn, and the roles would not be updated. `OBJECT_ISSPLINE` is what
    // makes it ask for `GetContour`.
    constexpr int Flags = OBJECT_GENERATOR | OBJECT_ISSPLINE | OBJECT_CALL_ADDEXECUTION | PLUGINFLAG_HIDEPLUGINMENU;
    return RegisterObjectPlugin(
        PluginId::HairObject, GeLoadString(StringId::HairObject), Flags,
        [] { return std::make_unique<GuardedObject<HairObject>>(); }, "OHairObject", AutoIcon("PlumaraLogo"));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
