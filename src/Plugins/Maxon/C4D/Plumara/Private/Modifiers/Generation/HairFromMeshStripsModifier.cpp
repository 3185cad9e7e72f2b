/*
 * Grows hair on the mesh strips named in the node's object list. `PrepareGeneratorMeshes` turns
 * the listed objects into records and hands the enabled ones to the generator, which then finds
 * their strips and root boundaries, plants the roots and writes the strands that `Compute`
 * publishes. Three flags hold the state: `stripsValid_` for the converted meshes, `rootsValid_`
 * for the planting and `isOutputValid_` for the result, and dropping an earlier one drops those
 * after it. Settings of single strips lie in parallel arrays on the node, found through each
 * object's strip id. Meshes, parameters, boundaries and overrides must reach the generator in that
 * order, since the overrides are keyed by the strips that the boundary search finds.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"

#include <algorithm>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Plugins/PriorityList.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/HostMesh.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Nodes/Notifications.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/HostMeshWriter.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GeneratorSupport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/LinkParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

using M = HairFromMeshStripsModifier;
using Generator = M::Generator;

// The single link that `SetDParameter` keeps in step with the object list: setting either one
// copies it to the other.
constexpr int InputMeshId = ToParameterId(PlugId::InputMesh);

// Makes a button for each of the three values of both distribution parameters. Ids run on from the
// first button by value, so value 2 of the strip distribution gets `FirstStripDistributionButton +
// 2`, an id that `IsParameterEnabled` also counts on.
std::vector<ButtonDescription> GetButtons() {
    constexpr const char* Icons[] = {"HairFromMeshStripsVertexDistribution", "HairFromMeshStripsUniformDistribution",
                                     "HairFromMeshStripsRandomDistribution"};
    std::vector<ButtonDescription> buttons;
    for (const auto& [parameter, firstButton] : {std::pair{M::Distribution, M::FirstDistributionButton},
                                                 std::pair{M::StripDistribution, M::FirstStripDistributionButton}})
        for (int value = 0; value < 3; ++value)
            buttons.push_back({parameter, firstButton + value, value, -1, Icons[value]});
    return buttons;
}

// A strip key holds the strip id of its object in the upper 32 bits and tells the strips of one
// mesh apart in the lower 32. The key 0x0000000700000002 gives id 7. The step through 32 unsigned
// bits also brings back -1, the id given to an object that has none.
int StripIdOf(std::uint64_t stripKey) {
    return int(std::uint32_t(stripKey >> 32));
}

// A lower half of zero marks the first strip of a mesh, the one whose boundary is stored and whose
// display is kept.
bool IsFirstStripOfItsMesh(std::uint64_t stripKey) {
    return std::uint32_t(stripKey) == 0;
}

/// The element of each id of the id array.
std::map<int, int> IndexIds(const std::vector<int>& ids) {
    std::map<int, int> elements;
    // The first of two equal ids wins: {5, 7, 5} gives 5 at element 0 and 7 at element 1, and the
    // third element is never reached.
    for (int element = 0; element < int(ids.size()); ++element) elements.try_emplace(ids[element], element);
    return elements;
}

}  // namespace

// The levels given to `Invalidates` come back through `Invalidate`: `StripsLevel` has the objects
// checked for conversion again, and `Roots` has the roots planted again. Values that only shape
// strands on planted roots, such as the volume, name neither.
const ModifierTable& HairFromMeshStripsModifier::Table() {
    using enum Parameter;
    static const ModifierTable table({
        .name = "HairFromMeshStrips",
        .plugs = {PlugId::InputMesh, PlugId::OutputStrands},
        .parameters =
            {
                // Watched by `GetDependencies`, which also tells whether the strips' caches are followed.
                Row::ObjectList(Strips, Row::Objects::DistributionMeshes).Invalidates(StripsLevel),
                Row::Value(Distribution, int(Generator::Random)).Invalidates(Roots),
                Row::Value(InheritTextureCoordinates, true),
                Row::Value(Seed, 1).Invalidates(Roots),
                Row::Value(HairsPerStrip, 100).Invalidates(Roots),
                Row::Value(ViewportFraction, 0.1).Invalidates(Roots),
                Row::Value(PointsPerStrand, 5).Invalidates(Roots),
                Row::Value(MaterialIdsAsStrandGroups, false).Invalidates(Roots),
                Row::Value(AddStripIdChannel, false).Invalidates(Roots),
                Row::Value(RotateOperation, 0).Invalidates(Row::Nothing),
                Row::Value(Volume, double(Generator::DefaultVolumeValue)),
                Row::Value(VolumeNormalBias, double(Generator::DefaultVolumeNormalBiasValue)),
                Row::Ramp(VolumeRamp),
                Row::Value(HighlightSelectedOnly, false).Invalidates(Row::Nothing),
                Row::Value(LastStripId, 0).Invalidates(Row::Nothing),
                // The members hold the defaults of the elements.
                Row::Value(StripHairCount, 100).Invalidates(Roots),
                Row::Value(StripDistribution, int(Generator::Random)).Invalidates(Roots),
                Row::Value(StripVolume, 0.0).Invalidates(Roots),
                Row::Value(StripStrandGroup, 0).Invalidates(Roots),
                Row::Value(StripDirection, 0).Invalidates(Row::Nothing),
                Row::Value(StripId, 0).Invalidates(Row::Nothing),
                Row::Value(StripHairCounts).Invalidates(Roots),
                Row::Value(StripDistributions).Invalidates(Roots),
                Row::Value(StripVolumes).Invalidates(Roots),
                Row::Value(StripStrandGroups).Invalidates(Roots),
            },
        .buttons = GetButtons(),
        .strandsNoun = "strands",
    });
    return table;
}

HairFromMeshStripsModifier::HairFromMeshStripsModifier()
    : TableModifier(Table()), settings_({Strips, StripId, StripIds, LastStripId, StripIdName}) {}

// Invalidation

void HairFromMeshStripsModifier::InvalidateOperator(int flags) {
    // Changed data or caches of a listed object may mean another mesh, so the objects are checked
    // again. For any other flag the converted meshes stay and only the roots are planted anew.
    if (flags & (Invalidation::DependencyData | Invalidation::DependencyCache))
        InvalidateMeshStrips();
    else
        InvalidateRoots();
}

// Makes the next `PrepareGeneratorMeshes` run `ConvertStrips`. That is cheaper than it sounds,
// because objects with an unchanged fingerprint keep their meshes there. The roots go too, as they
// stand on these meshes.
void HairFromMeshStripsModifier::InvalidateMeshStrips() {
    stripsValid_ = false;
    InvalidateRoots();
}

// With `rootsValid_` down, the next `Compute` reads the strip overrides again and empties the hair
// before the generator fills it. A change of an override that skips this call would not show.
void HairFromMeshStripsModifier::InvalidateRoots() {
    rootsValid_ = false;
    generator_.Invalidate(true, true);
    InvalidateOutput();
}

// The levels are nested: strips include roots, and roots include the output. The last branch
// leaves `rootsValid_` set, so `Compute` keeps the overrides and the hair that it has and lets the
// generator bring them up to date.
void HairFromMeshStripsModifier::Invalidate(int level) {
    if (level == StripsLevel) return InvalidateMeshStrips();
    if (level == Roots) return InvalidateRoots();
    generator_.Invalidate(true, false);
    InvalidateOutput();
}

// The host's callbacks

bool HairFromMeshStripsModifier::Init(GeListNode* node) {
    if (!TableModifier::Init(node)) return false;
    // While the flag is up, `OnParameterSet` ignores changes of `StripDirections`, so filling the
    // arrays is not taken for a change made from outside.
    isSavingArrays_ = true;
    // Each row pairs the parameter shown for the selected strips with the array that stores it for
    // all of them. Element i of every array belongs to the id at element i of `StripIds`, so the
    // arrays must keep the same order.
    settings_.Initialize(node, {{StripHairCount, StripHairCounts, IntegerArrayData::TypeId},
                                {StripDistribution, StripDistributions, IntegerArrayData::TypeId},
                                {StripVolume, StripVolumes, FloatArrayData::TypeId},
                                {StripStrandGroup, StripStrandGroups, IntegerArrayData::TypeId},
                                {StripDirection, StripDirections, IntegerArrayData::TypeId},
                                {StripId, StripIds, IntegerArrayData::TypeId}});
    isSavingArrays_ = false;
    return true;
}

bool HairFromMeshStripsModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                        COPYFLAGS flags, AliasTrans* trans) {
    if (!TableModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // A copy made without flags gets only what the base class copies.
    if (flags == COPYFLAGS::NONE) return true;
    auto& copy = static_cast<HairFromMeshStripsModifier&>(*destination);
    // The enabled flags are handed on so that the copy's first `PrepareGeneratorMeshes` has
    // something to compare with, and the tracked objects so that they are not taken for new ones
    // in the list. The converted records are not handed on here.
    copy.enabledStrips_ = enabledStrips_;
    copy.selectedStrips_ = selectedStrips_;
    copy.trackedObjects_ = trackedObjects_;
    return true;
}

bool HairFromMeshStripsModifier::Message(GeListNode* node, int type, void* data) {
    if (!node) return false;
    BaseDocument* doc = node->GetDocument();
    // Only the list's messages carry a change of the list.
    const bool isInExMessage = type == MSG_DESCRIPTION_INEX_DELETED || type == MSG_DESCRIPTION_INEX_ADDED ||
                               type == MSG_DESCRIPTION_INEX_SELCHANGED;
    const auto* change = isInExMessage ? static_cast<const DescriptionInExChange*>(data) : nullptr;
    const bool isListChange = change && GetDescriptionId(change->id) == Strips;
    switch (type) {
        case MSG_DESCRIPTION_INITUNDO:
            // The strip ids are looked up from the listed objects themselves, so a change of the
            // list records a small undo step for each of them besides the node's own. Entries
            // whose object is not found in the document are passed over.
            if (const auto* undo = static_cast<const DescriptionInitUndo*>(data);
                undo && undo->doc && GetDescriptionId(undo->descid) == Strips) {
                GeData holder;
                const InExcludeData* list = GetObjectList(Strips, holder);
                for (int index = 0; list && index < list->GetObjectCount(); ++index)
                    if (BaseList2D* object = list->ObjectFromIndex(undo->doc, index))
                        undo->doc->AddUndo(UNDOTYPE::CHANGE_SMALL, object);
            }
            break;
        case MSG_DESCRIPTION_COMMAND:
            if (const auto* command = static_cast<const DescriptionCommand*>(data)) {
                if (GetDescriptionId(command->id) == ResetButton) ResetSelectedStripsOverride();
                if (GetDescriptionId(command->id) == RotateButton) RotateSelectedStrips();
            }
            break;
        case MSG_DESCRIPTION_POSTSETPARAMETER:
            if (const std::optional<int> id = GetChangedParameter(data)) OnParameterSet(*id);
            break;
        case MSG_MENUPREPARE:
            // Fills the new node's list from the objects that are active, leaving out those that
            // cannot serve as distribution meshes. The list is set even when nothing fits, and
            // setting it as a parameter also brings the input link into step through
            // `SetDParameter`.
            if (doc) {
                InExcludeData list;
                for (BaseList2D* object : doc->GetActiveObjects())
                    if (ValidateDistributionMeshObjectType(object)) list.InsertObject(object, IN_EXCLUDE_ENABLED);
                node->SetParameter(DescID(Strips), GeData(InExcludeData::TypeId, list), DESCFLAGS_SET::FORCESET);
            }
            break;
        case MSG_NOTIFY_EVENT:
            // `ConvertStrips` subscribes to these events for each listed object. When one is
            // deleted, the node joins the same undo step, because `Execute` will drop the entry
            // from the list and undoing the deletion has to bring it back.
            if (const auto* event = static_cast<const NotifyEventData*>(data);
                event && event->doc && event->event == NOTIFY_EVENT::UNDO && event->undoType == UNDOTYPE::DELETEOBJ)
                event->doc->AddUndo(UNDOTYPE::CHANGE, node);
            break;
        case MSG_DESCRIPTION_INEX_DELETED:
            if (isListChange && change->object) {
                // The object is only noted here. Its settings are dropped in
                // `ForgetRemovedStrips`, once the list has been set and shows whether the object
                // is really gone or was merely taken out and put back.
                pendingRemovals_.emplace_back(change->object);
                InvalidateMeshStrips();
            }
            break;
        case MSG_DESCRIPTION_INEX_ADDED:
            if (isListChange && change->object) {
                // An object tracked since the last conversion already has its settings; only a
                // newcomer needs the arrays checked at once. The meshes are looked at again either
                // way.
                if (std::ranges::count(trackedObjects_, BaseLink(change->object)) == 0) settings_.Validate(node, doc);
                InvalidateMeshStrips();
            }
            break;
        case MSG_DESCRIPTION_INEX_SELCHANGED:
            // A new selection grows no other hair, so nothing is invalidated. Only the interface
            // is refreshed, as the enabling of the strip parameters and the label of the rotate
            // button depend on the selection.
            if (isListChange) PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::RefreshAttributes, -1);
            break;
        default: break;
    }
    return TableModifier::Message(node, type, data);
}

void HairFromMeshStripsModifier::OnParameterSet(int id) {
    // A direction set from outside must win over what the generator remembers, so both its strips
    // and its remembered directions are dropped and the stored boundaries are read again. The
    // node's own saves come through here too, and the flag keeps them from undoing the work just
    // done.
    if (id == StripDirections && !isSavingArrays_) {
        generator_.InvalidateMeshStrips();
        generator_.CleanupBoundaryDirections();
        InvalidateRoots();
    }
    if (id == Strips) ForgetRemovedStrips();
    if (id == InputMeshId) InvalidateMeshStrips();
}

void HairFromMeshStripsModifier::ForgetRemovedStrips() {
    GeData holder;
    const InExcludeData* list = GetObjectList(Strips, holder);
    // The pending list is emptied before the loop, so each removal is handled once even when this
    // runs again from `PrepareGeneratorMeshes`. Objects that have left the document are skipped,
    // since there is nothing left to detach from.
    for (const BaseLink& link : std::exchange(pendingRemovals_, {})) {
        BaseList2D* object = link.GetLink(Get()->GetDocument());
        // An object that came back meanwhile keeps its settings.
        if (!object || (list && list->GetObjectIndex(object) != NOTOK)) continue;
        settings_.Forget(Get(), object);
        RemoveEventNotification(Get(), object, NOTIFY_EVENT::UNDO);
    }
}

bool HairFromMeshStripsModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!TableModifier::GetDDescription(node, description, flags)) return false;
    C4DGUISetInExcludeListSize(description, Strips, StripListSize);
    C4DGUISetInExcludeListSelectable(description, Strips);
    // The reset button is enabled exactly when an enabled strip is selected, so its state doubles
    // as that test and the label says what the rotate button will act on.
    const bool anySelected = IsParameterEnabled(ResetButton);
    C4DGUISetParameterLabel(description, RotateButton, anySelected ? "Rotate Selected Strands" : "Rotate All Strands");
    C4DGUIHideAttributes(description, {StripId, StripDirection, LastStripId}, true);
    return true;
}

bool HairFromMeshStripsModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value,
                                               DESCFLAGS_GET& flags) {
    // The strip settings get the first say, since a parameter such as `StripHairCount` stands for
    // elements of an array. The get flag tells whether they answered; if not, the table's ordinary
    // handling follows.
    settings_.GetDParameter(node, id, value, flags);
    if ((flags & DESCFLAGS_GET::PARAM_GET) != DESCFLAGS_GET::NONE) return true;
    return TableModifier::GetDParameter(node, id, value, flags);
}

bool HairFromMeshStripsModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value,
                                               DESCFLAGS_SET& flags) {
    if (!node) return false;
    settings_.SetDParameter(node, id, value, flags);
    if ((flags & DESCFLAGS_SET::PARAM_SET) != DESCFLAGS_SET::NONE) return true;
    const int parameter = GetDescriptionId(id);
    // Either parameter may be set first, by the user or by a connection, and the other follows
    // before the value itself is stored.
    if (parameter == Strips) CopyInExcludeListToBaseLink(node, value, InputMeshId);
    if (parameter == InputMeshId) CopyBaseLinkToInExcludeList(node, value, Strips);
    // The field takes -1 and up, but 0 and 1 grow strands of two points: it holds them there, as it shows them.
    if (parameter == PointsPerStrand && value.GetType() == DA_LONG) {
        node->GetDataInstance()->SetInt32(PointsPerStrand, Generator::HoldPointsPerStrand(value.GetInt32()));
        // Marks the held value as stored. Going on to the base class instead would write the value
        // as it came, without the limit.
        flags |= DESCFLAGS_SET::PARAM_SET;
        return true;
    }
    return TableModifier::SetDParameter(node, id, value, flags);
}

bool HairFromMeshStripsModifier::IsParameterEnabled(int id) const {
    // Ids outside 2000 to 3010 belong to no parameter that this node disables, so they pass
    // without a look at the list.
    if (id < 2000 || id > 3010) return true;
    switch (id) {
        case StripHairCount:
        case StripDistribution:
        case StripVolume:
        case StripStrandGroup:
        case ResetButton:
        case FirstStripDistributionButton:
        case FirstStripDistributionButton + 1:
        case FirstStripDistributionButton + 2: {
            // The parameters of single strips need a target: at least one entry that is both
            // switched on and selected. A missing or empty list therefore disables them.
            GeData holder;
            const InExcludeData* list = GetObjectList(Strips, holder);
            for (int index = 0; list && index < list->GetObjectCount(); ++index)
                if ((list->GetFlags(index) & IN_EXCLUDE_ENABLED) && ObjectListSettings::IsSelected(*list, index))
                    return true;
            return false;
        }
        case LastStripId:
        case StripDirection:
        case StripId: return false;
        default: return true;
    }
}

void HairFromMeshStripsModifier::GetDependencies(AtomArray& objects, bool& followCaches) {
    GetDependenciesFromIxExcludeList(Get(), Strips, IN_EXCLUDE_ENABLED, objects);
    BaseObject* op = GetObject();
    const HairObject* hairObject = GetHairObjectData(op);
    const BaseObject* hairNode = GetHairObject(op);
    // Caches are followed while rendering, while only selected strips are highlighted, or while
    // this modifier and its hair object are enabled and the modifier is selected, which is when
    // `Draw` shows the strips. At other times the caches of the listed objects are left out of the
    // watch.
    followCaches = (hairObject && hairObject->IsRendering()) || GetBool(HighlightSelectedOnly) ||
                   (IsEnabled(op) && IsSelected(op) && hairNode && IsEnabled(const_cast<BaseObject*>(hairNode)));
}

bool HairFromMeshStripsModifier::AddToExecution(BaseObject* op, PriorityList* list) {
    if (!op || !list) return false;
    // Expressions run before the generators build their caches, so `Execute` has cleared the list
    // of vanished objects by the time hair is computed.
    list->Add(op, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS::EXPRESSION);
    return true;
}

EXECUTIONRESULT HairFromMeshStripsModifier::Execute(BaseObject* op, BaseDocument* doc, BaseThread*, int,
                                                    EXECUTIONFLAGS) {
    GeData holder;
    InExcludeData* list = op ? GetNodeInExcludeData(op, Strips, holder) : nullptr;
    if (!list) return EXECUTIONRESULT::OK;
    bool deleted = false;
    // Runs from the end because a deletion moves the later entries down. If entry 1 of three is
    // gone, entry 2 becomes entry 1, but it has already been checked.
    for (int index = list->GetObjectCount() - 1; index >= 0; --index)
        if (!list->ObjectFromIndex(doc, index)) deleted |= list->DeleteObject(index);
    // The list is written back only after a deletion. Writing it in every pass would change the
    // node and invalidate its strips each time.
    if (deleted) {
        SetNodeInExcludeData(op, Strips, list);
        InvalidateMeshStrips();
    }
    return EXECUTIONRESULT::OK;
}

// Strips

std::uint64_t HairFromMeshStripsModifier::GetFingerprint(const BaseObject& object) {
    // A deformer changes neither the object nor its cache, only the deformed copy.
    const BaseObject& state = GetEvaluatedState(object);
    // The upper half holds the object's own change count and the lower half that of its evaluated
    // state. Bit 31 tells whether that state is a separate deformed copy: without it, an object at
    // count 5 would look the same with no deformer as with a copy that is also at 5. Moving the
    // object is not counted, since `HandMeshesToGenerator` compares the transforms itself. The
    // result is fit only for testing equality.
    return (std::uint64_t(object.GetDirty(DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE)) << 32) ^
           state.GetDirty(DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE) ^ (std::uint64_t(&state != &object) << 31);
}

bool HairFromMeshStripsModifier::PrepareGeneratorMeshes(BaseDocument* doc) {
    GeData holder;
    if (!GetObjectList(Strips, holder)) return false;
    // Removed objects lose their settings before the rest are validated, and the list is fetched
    // again afterwards rather than used as it stood before these calls.
    ForgetRemovedStrips();
    settings_.Validate(Get(), doc);
    const InExcludeData* list = GetObjectList(Strips, holder);

    // The conversion runs only when the strips are invalid. Switching a strip on or off or
    // selecting it needs no new mesh, so those states are read on every call below.
    const bool meshesChanged = !stripsValid_ && ConvertStrips(*list, doc);
    stripsValid_ = true;
    ReadStripStates(*list, doc);
    // The former flags have to be copied before `MarkEnabledStrips` overwrites them. The pointers
    // that it returns point into `records_` and hold only until the next conversion replaces that
    // vector.
    const std::vector<bool> formerEnabled = enabledStrips_;
    const std::vector<const StripRecord*> enabled = MarkEnabledStrips();
    HandMeshesToGenerator(enabled, meshesChanged || formerEnabled != enabledStrips_, doc);
    return true;
}

bool HairFromMeshStripsModifier::ConvertStrips(const InExcludeData& list, BaseDocument* doc) {
    const std::map<int, int> elements = IndexIds(settings_.ReadIds(Get()));
    const int count = list.GetObjectCount();
    // The old records are kept aside as a source of meshes that can be used again. The new vector
    // has one record for each list entry, and an entry without an object keeps an empty one, so a
    // record's index is its index in the list.
    std::vector<StripRecord> former = std::exchange(records_, std::vector<StripRecord>(count));
    trackedObjects_.clear();
    // A different length counts as a change by itself, because the loop below sees only the
    // entries that are there and would miss one that was removed.
    bool meshesChanged = former.size() != records_.size();
    for (int index = 0; index < count; ++index) {
        auto* object = dynamic_cast<BaseObject*>(list.ObjectFromIndex(doc, index));
        if (!object) continue;
        StripRecord& record = records_[index];
        AddEventNotification(Get(), object, NOTIFY_EVENT::UNDO);
        trackedObjects_.emplace_back(object);
        record.object.SetLink(object);
        record.fingerprint = GetFingerprint(*object);

        // An object that has not changed since it was converted keeps its mesh.
        const auto same = std::ranges::find_if(former, [&](const StripRecord& other) {
            // Matching by object rather than by index lets a reordered list keep its meshes. The
            // wrapper is required because a record without one has no finished conversion to
            // reuse.
            return other.wrapper && other.object == record.object && other.fingerprint == record.fingerprint;
        });
        if (same != former.end()) {
            // The wrapper and the mesh are shared with the former record, not built again, so they
            // must not be changed in place after conversion.
            record.wrapper = same->wrapper;
            record.mesh = same->mesh;
            record.hasPolygons = same->hasPolygons;
        } else {
            ConvertStrip(record, *object, doc);
            meshesChanged = true;
        }
        // The element is looked up even for a reused mesh, since the arrays may have been
        // rearranged while the object stayed the same.
        FindStripElement(record, *object, elements);
    }
    return meshesChanged;
}

void HairFromMeshStripsModifier::ConvertStrip(StripRecord& record, BaseObject& object, BaseDocument* doc) {
    ++conversionCount_;
    const std::unique_ptr<PolygonObject> polygon = PolygonObject::Alloc(0, 0);
    MakePolygon(doc, &object, polygon.get());
    // A strip whose mesh is refused keeps no wrapper, and so is converted again in the next compute rather than
    // taken for one without polygons.
    auto wrapper = std::make_shared<PolygonObjectWrapper>();
    wrapper->Make(polygon.get(), &object);
    record.wrapper = std::move(wrapper);
    auto mesh = std::make_shared<Geometry::PolygonMesh>();
    // All three tests must hold, in this order: the object has polygons, they convert, and faces
    // remain. `ReadStripStates` never enables a record that fails, which is why the enabled
    // records can be counted on to have a mesh.
    record.hasPolygons = polygon->GetPolygonCount() > 0 &&
                         GetCommonValue(*record.wrapper, *mesh, true, true, true, true, false) &&
                         mesh->GetFaceCount() > 0;
    // The faces are the polygons, whose materials the selections of a built mesh name.
    if (record.hasPolygons) mesh->GetFaceMaterialIds() = ReadMaterialSelections(*polygon);
    record.mesh = std::move(mesh);
}

void HairFromMeshStripsModifier::FindStripElement(StripRecord& record, const BaseObject& object,
                                                  const std::map<int, int>& elements) const {
    record.stripId = settings_.GetObjectId(&object);
    // An object without an id can still grow hair: the generator gets it as -1. `FindRecord` does
    // not match it, so it has no display and counts as unselected when strips are rotated.
    if (!record.stripId) return;
    const auto element = elements.find(*record.stripId);
    record.arrayIndex = element == elements.end() ? -1 : element->second;
    if (record.arrayIndex < 0)
        PlPrintf("HairFromMeshStripsModifier:: Array element for Strip Id [%d] not found", *record.stripId);
}

void HairFromMeshStripsModifier::ReadStripStates(const InExcludeData& list, const BaseDocument* doc) {
    const int count = list.GetObjectCount();
    // Bounded by both lengths, because the records follow the list as it was at the last
    // conversion and the list may have changed since.
    for (int index = 0; index < count && index < int(records_.size()); ++index) {
        StripRecord& record = records_[index];
        // An object that has left the scene since its conversion counts as switched off until its entry goes.
        record.enabled =
            record.hasPolygons && record.object.GetLink(doc) && (list.GetFlags(index) & IN_EXCLUDE_ENABLED);
        record.selected = record.enabled && ObjectListSettings::IsSelected(list, index);
    }
}

std::vector<const HairFromMeshStripsModifier::StripRecord*> HairFromMeshStripsModifier::MarkEnabledStrips() {
    // Every strip is placed in the space of the hair object, which is locked to the input link: the first enabled
    // strip, and so, but for one without polygons, the first that grows hair.
    referenceFrame_ = Matrix();
    enabledStrips_.assign(records_.size(), false);
    selectedStrips_.assign(records_.size(), false);
    std::vector<const StripRecord*> enabled;
    for (size_t index = 0; index < records_.size(); ++index) {
        const StripRecord& record = records_[index];
        enabledStrips_[index] = record.enabled;
        selectedStrips_[index] = record.selected;
        if (!record.enabled) continue;
        // The frame is taken once, at the first enabled strip. With none enabled it stays the
        // identity set above. The two flag vectors keep the list's indices while the returned
        // vector is packed: on, off, on gives {true, false, true} and pointers to records 0 and 2.
        if (enabled.empty()) referenceFrame_ = GetHairObjectMatrix();
        enabled.push_back(&record);
    }
    return enabled;
}

void HairFromMeshStripsModifier::HandMeshesToGenerator(const std::vector<const StripRecord*>& enabled,
                                                       bool meshesChanged, const BaseDocument* doc) {
    std::vector<int> meshIds;
    for (const StripRecord* record : enabled) meshIds.push_back(record->stripId.value_or(-1));
    // The meshes are copied to the generator only when they or the set of enabled strips changed; otherwise only
    // their transforms are brought up to date.
    const bool areOtherStrips = meshIds != generatorMeshIds_;
    meshesChanged |= areOtherStrips;
    if (meshesChanged) {
        generator_.stripHostMeshes_.clear();
        for (const StripRecord* record : enabled)
            generator_.stripHostMeshes_.push_back({*record->mesh, record->stripId.value_or(-1)});
        generatorMeshIds_ = std::move(meshIds);
    }
    // Brings each strip from world space into that of the hair object: a strip at x = 12 under a
    // hair object at x = 10, neither turned nor scaled, is handed over at x = 2.
    const Matrix toReference = referenceFrame_.GetInverse();
    bool transformsChanged = false;
    // Place m means the same strip in both lists: either the generator's list was just rebuilt
    // from `enabled`, or the ids matched one by one. The link can be followed without a test
    // because `ReadStripStates` enabled only records whose object is in the document, earlier in
    // the same call.
    for (size_t m = 0; m < enabled.size(); ++m) {
        const BaseObject* object = enabled[m]->object.GetLink(doc)->As<BaseObject>();
        const Geometry::Xform3f transform = GetCommonValue(toReference * object->GetMg());
        Generator::StripHostMesh& host = generator_.stripHostMeshes_[m];
        transformsChanged |= !(host.transform == transform);
        host.transform = transform;
    }
    // The strips' rings and lines were made with the former meshes and transforms.
    if (meshesChanged || transformsChanged) generator_.InvalidateMeshStrips();
    // The generator remembers each strip's growth direction by its place in its list, in the hair object's space, for
    // a strip whose mesh changed. Other strips in those places, or strips that were moved or turned, grow from their
    // stored root boundaries instead.
    if (areOtherStrips || transformsChanged) generator_.CleanupBoundaryDirections();
}

void HairFromMeshStripsModifier::SetGeneratorParameters() {
    using G = Generator;
    generator_.SetParameterValue(G::Distribution, GetInt(Distribution));
    generator_.SetParameterValue(G::HairsPerStripCount, GetInt(HairsPerStrip));
    generator_.SetParameterValue(G::PointsPerStrandCount, GetInt(PointsPerStrand));
    generator_.SetParameterValue(G::Volume, GetFloat(Volume));
    generator_.SetParameterValue(G::VolumeNormalBias, GetFloat(VolumeNormalBias));
    generator_.SetParameterValue(G::RandomSeed, GetInt(Seed));
    generator_.SetParameterValue(G::InheritTextureCoordinatesFromStrips, GetBool(InheritTextureCoordinates));
    generator_.SetParameterValue(G::AddStripIdChannel, GetBool(AddStripIdChannel));
    // A render grows every hair, while the viewport grows the set share, 0.1 by default.
    generator_.SetHairsPerStripFraction(IsUsingRenderCount() ? 1.0f : GetFloat(ViewportFraction));
    UpdateStrandGroupSwitch();
    generator_.volumeFunction_ = GetRamp(VolumeRamp);
    // Lowered before the boundaries are restored, so that when `Compute` tests it, it tells only
    // of changes made by the generator from here on, and restored values are not saved back
    // needlessly.
    generator_.stripBoundaryIndicesChanged_ = false;
    RestoreBoundaries();
}

void HairFromMeshStripsModifier::RestoreBoundaries() {
    const std::vector<int> ids = settings_.ReadIds(Get());
    const std::vector<int> stored = ReadIntegers(Get(), StripDirections);
    const std::map<int, int> elements = IndexIds(ids);
    // Each mesh gives as many strips as at its last detection, and a new one is taken to give one.
    std::vector<std::int32_t>& boundaries = generator_.stripBoundaryIndices_;
    boundaries.clear();
    for (const int id : generatorMeshIds_) {
        const auto element = elements.find(id);
        const bool isStored = element != elements.end() && element->second < int(stored.size());
        boundaries.push_back(isStored ? stored[element->second] : -1);
        const auto strips = stripCounts_.find(id);
        const int laterStrips = strips == stripCounts_.end() ? 0 : std::max(strips->second - 1, 0);
        boundaries.insert(boundaries.end(), laterStrips, -1);
    }
}

const HairFromMeshStripsModifier::StripRecord* HairFromMeshStripsModifier::FindRecord(std::uint64_t stripKey) const {
    const int id = StripIdOf(stripKey);
    const auto found =
        std::ranges::find_if(records_, [&](const StripRecord& r) { return r.enabled && r.stripId == id; });
    return found == records_.end() ? nullptr : &*found;
}

void HairFromMeshStripsModifier::SetStripOverrides() {
    // Needs `meshBoundaryVertices_` as the last boundary search left it. All strips of one mesh
    // read the same array element but get an override each, under their own keys.
    generator_.hairsPerStripOverrides_.clear();
    generator_.distributionOverrides_.clear();
    generator_.volumeOverrides_.clear();
    generator_.strandGroupOverrides_.clear();

    // Each array is read once; an element that holds its default overrides nothing.
    const std::map<int, int> elements = IndexIds(settings_.ReadIds(Get()));
    const std::vector<int> counts = ReadIntegers(Get(), StripHairCounts);
    const std::vector<int> distributions = ReadIntegers(Get(), StripDistributions);
    const std::vector<float> volumes = ReadFloats(Get(), StripVolumes);
    const std::vector<int> groups = ReadIntegers(Get(), StripStrandGroups);
    const int defaultCount = settings_.GetDefault(StripHairCount).GetInt32();
    const int defaultDistribution = settings_.GetDefault(StripDistribution).GetInt32();
    const float defaultVolume = float(settings_.GetDefault(StripVolume).GetFloat());
    const int defaultGroup = settings_.GetDefault(StripStrandGroup).GetInt32();
    const bool useMaterialIds = GetBool(MaterialIdsAsStrandGroups);

    for (const Generator::MeshBoundaryVertices& strip : generator_.meshBoundaryVertices_) {
        const auto found = elements.find(StripIdOf(strip.stripKey));
        if (found == elements.end()) continue;
        const size_t e = size_t(found->second);
        const std::uint64_t key = strip.stripKey;
        // With a default of 100, a stored 40 becomes an override of 40, a stored 100 adds nothing
        // and follows the node's own count, and a stored -3 becomes 0. Elements past the end of a
        // shorter array are left to the node's values too.
        if (e < counts.size() && counts[e] != defaultCount)
            generator_.hairsPerStripOverrides_[key] = std::uint32_t(std::max(counts[e], 0));
        if (e < distributions.size() && distributions[e] != defaultDistribution)
            generator_.distributionOverrides_[key] =
                Generator::DistributionMethod(std::clamp(distributions[e], 0, int(Generator::Random)));
        // The default was narrowed to float above, so both sides have the same precision and an
        // untouched element compares equal.
        if (e < volumes.size() && volumes[e] != defaultVolume) generator_.volumeOverrides_[key] = volumes[e];
        // Material ids take the place of the strips' own groups, so stored groups are passed over
        // while that switch is on.
        if (!useMaterialIds && e < groups.size() && groups[e] != defaultGroup)
            generator_.strandGroupOverrides_[key] = std::uint32_t(std::max(groups[e], 0));
    }
    UpdateStrandGroupSwitch();
}

// Called with the parameters, while the overrides are still those of the last planting, and again
// once `SetStripOverrides` has filled in new ones. Leaving out the second call would keep the
// answer for the old overrides.
void HairFromMeshStripsModifier::UpdateStrandGroupSwitch() {
    // The overrides last until the roots are planted again, and so does their need of groups.
    generator_.SetUsingMaterialIdsAsStrandGroups(GetBool(MaterialIdsAsStrandGroups) ||
                                                 !generator_.strandGroupOverrides_.empty());
}

// The counterpart of `RestoreBoundaries`: it goes through the flat list and stores the boundary of
// each mesh's first strip in the element of its id. Further strips have no element of their own,
// so their boundaries are not stored.
void HairFromMeshStripsModifier::SaveGeneratedBoundaries() {
    const std::map<int, int> elements = IndexIds(settings_.ReadIds(Get()));
    std::vector<int> stored = ReadIntegers(Get(), StripDirections);
    const std::vector<std::int32_t>& boundaries = generator_.stripBoundaryIndices_;
    const auto& strips = generator_.meshBoundaryVertices_;
    bool changed = false;
    for (size_t s = 0; s < strips.size() && s < boundaries.size(); ++s) {
        if (!IsFirstStripOfItsMesh(strips[s].stripKey)) continue;
        const auto found = elements.find(StripIdOf(strips[s].stripKey));
        if (found == elements.end() || found->second >= int(stored.size())) continue;
        // Writes the new boundary and compares it with the one it replaces in a single step. If no
        // element differs, the node's array is left untouched and no parameter change is sent.
        changed |= std::exchange(stored[found->second], boundaries[s]) != boundaries[s];
    }
    if (!changed) return;
    isSavingArrays_ = true;
    SetNodeIntegerArray(Get(), StripDirections, stored);
    isSavingArrays_ = false;
}

void HairFromMeshStripsModifier::UpdateStripDisplays() {
    // All displays go first, so a strip that the generator no longer finds does not keep lines
    // from an earlier mesh.
    for (StripRecord& record : records_) record.display.reset();
    const auto& strips = generator_.meshBoundaryVertices_;
    for (size_t s = 0; s < strips.size() && s < generator_.stripData_.size(); ++s) {
        // One display for each object: that of its first strip.
        if (!IsFirstStripOfItsMesh(strips[s].stripKey)) continue;
        // The cast only takes back the const that `FindRecord` adds; the record lies in this
        // object's own vector.
        auto* record = const_cast<StripRecord*>(FindRecord(strips[s].stripKey));
        const Generator::StripData& data = generator_.stripData_[s];
        if (record) record->display = std::make_shared<StripDisplay>(data.centerLine, data.rootBoundaryPositions);
    }
}

// The records own the displays. The pointers last until the displays are rebuilt or the records
// are replaced.
std::vector<const StripDisplay*> HairFromMeshStripsModifier::GetStripDisplays() const {
    std::vector<const StripDisplay*> displays;
    for (const StripRecord& record : records_)
        if (record.enabled && record.display) displays.push_back(record.display.get());
    return displays;
}

void HairFromMeshStripsModifier::ResetSelectedStripsOverride() {
    settings_.ResetSelected(Get(), Get()->GetDocument());
    // The overrides are read only when roots are planted, so the reset values would not reach the
    // hair without this.
    InvalidateRoots();
}

void HairFromMeshStripsModifier::RotateSelectedStrips() {
    BaseDocument* doc = Get()->GetDocument();
    // Follows the same order as `Compute`, so that the boundaries being rotated are those of the
    // present meshes. If either step fails, the stored directions stay as they are.
    if (!PrepareGeneratorMeshes(doc)) return;
    SetGeneratorParameters();
    if (!generator_.ValidateBoundaryVertices(Geometry::Xform3f::Identity())) return;

    std::vector<bool> selected;
    for (const Generator::MeshBoundaryVertices& strip : generator_.meshBoundaryVertices_) {
        const StripRecord* record = FindRecord(strip.stripKey);
        // There is one bit for each strip that was found, not for each object, so all strips of a
        // selected mesh are marked. A strip without an enabled record counts as unselected.
        selected.push_back(record && record->selected);
    }
    const bool anySelected = std::ranges::any_of(selected, [](bool bit) { return bit; });
    generator_.SelectStrips(&selected);
    const auto operation = Generator::RotateOperationType(std::clamp(GetInt(RotateOperation), 0, 11));
    generator_.RotateStripOrientations(anySelected, operation);
    // The rotation lasts only because it is stored: the next compute reads the boundaries from the
    // node again. As the save does not invalidate anything by itself, the roots are dropped
    // explicitly.
    SaveGeneratedBoundaries();
    InvalidateRoots();
}

bool HairFromMeshStripsModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread*,
                                         BaseObject* cacheObject) {
    // False here means that the present output still stands and nothing was computed.
    if (isOutputValid_) return false;
    GeData holder;
    HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    if (!output) {
        PlPrintf("HairFromMeshStrips:: Output strands is null");
        return false;
    }
    if (!PrepareGeneratorMeshes(doc)) return false;
    Hair& hair = output->GetHair();
    // Shared by the exits that leave a finished result, empty or not. Exits that skip it leave
    // `isOutputValid_` down, so the next call tries again.
    const auto publish = [&] {
        hair.SetDirty();
        isOutputValid_ = true;
        SetOutputStrandsData(output, true);
        SetStrandCache(cacheObject, mod, output, true);
    };

    // With no strip enabled, an empty result is a proper one: it is published so that hair from
    // before does not linger.
    if (generator_.stripHostMeshes_.empty()) {
        hair.Clear();
        publish();
        return true;
    }
    hair.SetTextureCoordinateChannelCount(1);
    SetGeneratorParameters();
    const Geometry::Xform3f identity = Geometry::Xform3f::Identity();
    // No usable boundaries means no hair and no lines to draw. The empty hair is still published,
    // which also keeps the search from being repeated until something is invalidated.
    if (!generator_.ValidateBoundaryVertices(identity)) {
        hair.Clear();
        for (StripRecord& record : records_) record.display.reset();
        publish();
        return false;
    }
    // The layout of the stored boundaries is known only once the strips are found: a mesh may give several.
    std::map<int, int> counts;
    for (const Generator::MeshBoundaryVertices& strip : generator_.meshBoundaryVertices_)
        ++counts[StripIdOf(strip.stripKey)];
    // The boundaries restored above were laid out by the counts of the last search. If a new mesh
    // turns out to have three strips, its single entry has to become three, or the boundaries of
    // every mesh after it would be read from the wrong places. The search is then run again with
    // the right layout.
    if (counts != stripCounts_) {
        stripCounts_ = std::move(counts);
        RestoreBoundaries();
        generator_.stripData_.clear();
        if (!generator_.ValidateBoundaryVertices(identity)) return false;
    }
    // Overrides are read and the hair emptied only for a new planting. When just the shape of the
    // strands changed, the hair goes to the generator as it is.
    if (!rootsValid_) {
        SetStripOverrides();
        hair.Clear();
        rootsValid_ = true;
    }
    if (!generator_.Validate(hair, identity)) return false;
    // Behind an operator that needs every strand, the viewport's share is taken after it.
    hair.SetLeftOutOfShare(IsGrowingEveryStrandForShare() ? generator_.GetIdsLeftOutOfShare(GetFloat(ViewportFraction))
                                                          : std::vector<StrandId>());
    // A share grown alone keeps the ids of the render's other hairs free for the strands that operators add.
    hair.SetStrandsOfRenderAlone(
        IsUsingRenderCount() || !(GetFloat(ViewportFraction) < 1)
            ? Quorvel::Plumara::AbsentStrands()
            : Quorvel::Plumara::FindAbsentStrands(generator_.GetRenderIds(), hair.ReadStrandIds()));
    UpdateStripDisplays();
    // The generator may have settled on boundaries by itself, as for a new strip that had -1.
    // Storing them makes later computes and the saved scene start from the same ones.
    if (generator_.stripBoundaryIndicesChanged_) SaveGeneratedBoundaries();
    publish();
    return true;
}

// Drawing

DRAWRESULT HairFromMeshStripsModifier::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) {
    const DRAWRESULT result = PlModifier::Draw(op, pass, view, help);
    if (pass != DRAWPASS::OBJECT || !view || !op || !IsEnabled(op) || !IsSelected(op) || !IsInStack()) return result;
    const BaseDocument* doc = op->GetDocument();
    BaseObject* hairObject = GetHairObject(op);
    const bool selectedOnly = GetBool(HighlightSelectedOnly);
    GeData holder;
    const InExcludeData* list = GetObjectList(Strips, holder);
    for (const StripRecord& record : records_) {
        if (!record.enabled) continue;
        const auto* object = record.object.GetLink(doc) ? record.object.GetLink(doc)->As<BaseObject>() : nullptr;
        // A strip that was deleted since its conversion is skipped.
        if (!object) continue;
        // The selection is read from the list as it is now, not from the record, because selecting
        // a strip triggers no compute that would refresh the record.
        const int index = list ? list->GetObjectIndex(object) : NOTOK;
        const bool selected = index != NOTOK && ObjectListSettings::IsSelected(*list, index);
        if (hairObject && IsEnabled(hairObject) && (selected || !selectedOnly) && record.wrapper &&
            record.wrapper->GetPolygon()) {
            // The polygons are in the object's own space and take its matrix. The display's lines
            // were made in the space of the hair object, so they are drawn with the reference
            // frame instead.
            view->SetMatrix_Matrix(nullptr, object->GetMg());
            view->DrawPolygonObject(record.wrapper->GetPolygon(), selected ? Vector(1, 1, 0) : Vector(0, 1, 1), true);
        }
        if (record.display) {
            view->SetMatrix_Matrix(nullptr, referenceFrame_);
            record.display->Draw(view, referenceFrame_, selected);
        }
    }
    return result;
}

bool RegisterHairFromMeshStripsModifier() {
    return RegisterModifier<HairFromMeshStripsModifier>(
        {PluginId::HairFromMeshStripsModifier, StringId::HairFromMeshStripsModifier, "OHairFromMeshStripsModifier",
         "PlumaraHairFromMeshStrips", true});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
